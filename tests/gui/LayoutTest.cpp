/*
 * Compares the editor's controls with literal tables of positions, bitmaps, texts and colours.
 * Parameter numbers tie it together: 0 to 15 are option menus, 16 to 51 are knobs paired with
 * value displays, and the same number serves as lookup index and as the tag of the menu or knob.
 * Apart from the last test, the checks read the controls straight after the fixture has built the
 * editor, so controls and bitmaps must exist before a window is opened. The last test opens the
 * frame and checks which views it holds and in what order.
 */
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "gui/DisplayTexts.h"

namespace {

// param is both the index given to gui->menu() and the tag expected on that menu; bitmap is an id
// for gui->bitmap(), not a position in a list.
struct MenuRow {
    int param;
    CRect rect;
    int bitmap;
    std::vector<std::string> entries;
};

// The "-" rows are entries of their own and take up a position: "sine" is entry 7 here, and the
// list has 13 entries. Adding or removing one shifts the position of all entries after it.
const std::vector<std::string> kOscillators = {
    "off",  "-",   "wavetable 1", "wavetable 2", "wavetable 3", "wavetable 4",   "-",
    "sine", "saw", "square",      "triangle",    "-",           "gaussian noise"};
const std::vector<std::string> kFilters = {"off",       "-",          "6dB lp",  "6dB hp",
                                           "-",         "12dB lp",    "12dB hp", "12dB bp",
                                           "12dB peak", "12dB notch", "-",       "24dB lp"};
const std::vector<std::string> kVelocity = {"vel. off", "0 - 127", "127 - 0"};
const std::vector<std::string> kLfos = {"off", "-", "sine", "saw", "square", "triangle"};

// Rectangles are left, top, right, bottom, and each is exactly as large as its bitmap: menu 0
// spans 150 - 55 = 95 by 234 - 220 = 14, the size of bitmap 103. The bitmap therefore goes with
// the width of the field and not with the entry list, which is why kVelocity appears with both 104
// and 106.
const std::vector<MenuRow> kMenuRows = {
    {0, {55, 220, 150, 234}, 103, kOscillators},
    {1, {55, 300, 150, 314}, 103, kOscillators},
    {2, {55, 380, 150, 394}, 103, kOscillators},
    {3, {357, 220, 460, 234}, 105, kFilters},
    {4, {475, 220, 578, 234}, 105, kFilters},
    {5, {242, 220, 328, 234}, 104, kVelocity},
    {6, {242, 300, 328, 314}, 104, kVelocity},
    {7, {242, 380, 328, 394}, 104, kVelocity},
    {8, {357, 300, 407, 314}, 106, kLfos},
    {9, {474, 300, 524, 314}, 106, kLfos},
    {10, {408, 300, 458, 314}, 106, kVelocity},
    {11, {525, 300, 575, 314}, 106, kVelocity},
    {12, {357, 380, 460, 394}, 105, kLfos},
    {13, {474, 380, 577, 394}, 105, kLfos},
    {14, {593, 6, 620, 20}, 108, {"1", "2", "3", "4"}},
    {15,
     {445, 6, 554, 20},
     107,
     {"none with aliasing", "linear with aliasing", "cubic with aliasing", "none, bandlimited",
      "linear, bandlimited", "cubic, bandlimited"}},
};

// x and y are the knob's top left corner; the display's rectangle is derived from them in the
// test. text is compared with the display's converter and is not called here.
struct KnobRow {
    int param;
    int x, y;
    StringConvert text;
};

// One row for each parameter from 16 to 51. The knob test walks these rows and not the parameter
// range, so a knob without a row would have its place and text go unchecked.
const std::vector<KnobRow> kKnobRows = {
    {16, 10, 240, Gui::levelText},   {17, 10, 320, Gui::levelText},
    {18, 10, 400, Gui::levelText},   {19, 47, 240, Gui::panText},
    {20, 47, 320, Gui::panText},     {21, 47, 400, Gui::panText},
    {22, 84, 240, Gui::pitchText},   {23, 84, 320, Gui::pitchText},
    {24, 84, 400, Gui::pitchText},   {25, 121, 240, Gui::detuneText},
    {26, 121, 320, Gui::detuneText}, {27, 121, 400, Gui::detuneText},
    {28, 394, 240, Gui::levelText},  {29, 512, 240, Gui::levelText},
    {30, 431, 240, Gui::levelText},  {31, 549, 240, Gui::levelText},
    {32, 165, 240, Gui::levelText},  {33, 202, 240, Gui::levelText},
    {34, 239, 240, Gui::levelText},  {35, 276, 240, Gui::levelText},
    {36, 313, 240, Gui::levelText},  {37, 165, 320, Gui::levelText},
    {38, 165, 400, Gui::levelText},  {39, 202, 320, Gui::levelText},
    {40, 202, 400, Gui::levelText},  {41, 239, 320, Gui::levelText},
    {42, 239, 400, Gui::levelText},  {43, 276, 320, Gui::levelText},
    {44, 276, 400, Gui::levelText},  {45, 313, 320, Gui::levelText},
    {46, 313, 400, Gui::levelText},  {47, 413, 320, Gui::speedText},
    {48, 530, 320, Gui::speedText},  {49, 413, 400, Gui::levelText},
    {50, 530, 400, Gui::levelText},  {51, 591, 400, Gui::levelText},
};

struct BitmapRow {
    int id, width, height;
};

using LayoutTest = GuiTest;

TEST_F(LayoutTest, EditorRectangleIsThePanelsSize) {
    ERect* r = nullptr;
    ASSERT_TRUE(gui->getRect(&r));
    EXPECT_EQ(r->top, 0);
    EXPECT_EQ(r->left, 0);
    EXPECT_EQ(r->bottom, 612);
    EXPECT_EQ(r->right, 627);
    // The fixture just constructs the editor with the effect, so registering with the effect and
    // raising the flag must happen during that construction.
    EXPECT_EQ(effect->getEditor(), gui);
    EXPECT_NE(effect->getAeffect()->flags & effFlagsHasEditor, 0);
}

TEST_F(LayoutTest, EveryBitmapIsLoadedAtItsSize) {
    // Bitmap 109 is the strip of knob images: 60 images of 25 rows stacked give its height of
    // 1500.
    std::vector<BitmapRow> rows = {{100, 627, 612}, {101, 616, 187}, {102, 148, 149},
                                   {103, 95, 14},   {104, 86, 14},   {105, 103, 14},
                                   {106, 50, 14},   {107, 109, 14},  {108, 27, 14},
                                   {109, 25, 1500}, {110, 514, 386}};
    // The twelve toolbar bitmaps hold two images of 19 rows each, hence a height of 38.
    for (int id = 111; id <= 122; ++id) rows.push_back({id, 19, 38});
    for (const BitmapRow& row : rows) {
        const CBitmap* b = gui->bitmap(row.id);
        ASSERT_NE(b, nullptr) << row.id;
        EXPECT_TRUE(b->isLoaded()) << row.id;
        EXPECT_EQ(b->getWidth(), row.width) << row.id;
        EXPECT_EQ(b->getHeight(), row.height) << row.id;
    }
    // Ids run from 100 to 122 without a gap; the neighbours on both sides must give null.
    EXPECT_EQ(gui->bitmap(99), nullptr);
    EXPECT_EQ(gui->bitmap(123), nullptr);
}

TEST_F(LayoutTest, MenusSitAtTheirPlacesWithTheirEntries) {
    for (const MenuRow& row : kMenuRows) {
        const Gui::OptionMenu* m = gui->menu(row.param);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getViewSize(), row.rect) << row.param;
        EXPECT_EQ(m->getTag(), row.param);
        // This compares pointers, so menus with the same bitmap id must share one bitmap object.
        EXPECT_EQ(m->getBackground(), gui->bitmap(row.bitmap)) << row.param;
        EXPECT_EQ(m->getListener(), gui);
        // The loop below indexes row.entries by the menu's own count, so a mismatch has to stop
        // the test here before it reads past the vector.
        ASSERT_EQ(m->getNbEntries(), static_cast<int>(row.entries.size())) << row.param;
        for (int i = 0; i < m->getNbEntries(); ++i) {
            EXPECT_EQ(m->getEntry(i), row.entries[static_cast<std::size_t>(i)]) << row.param;
        }
        // Masked because the style may carry other bits as well.
        EXPECT_EQ(m->getStyle() & kCheckStyle, kCheckStyle);
        EXPECT_EQ(m->getHoriAlign(), kLeftText);
        EXPECT_EQ(m->getFont(), kNormalFontSmall);
        EXPECT_EQ(m->getFontColor(), (CColor{0, 0, 60}));
        EXPECT_EQ(m->getBackColor(), (CColor{232, 231, 231}));
        ASSERT_NE(m->getScheme(), nullptr);
        EXPECT_EQ(m->getScheme()->backgroundColor, (CColor{245, 245, 245}));
        EXPECT_EQ(m->getScheme()->selectionColor, (CColor{235, 235, 235}));
        EXPECT_EQ(m->getScheme()->hiTextColor, (CColor{0, 0, 60}));
    }
}

TEST_F(LayoutTest, KnobsAndDisplaysSitAtTheirPlaces) {
    for (const KnobRow& row : kKnobRows) {
        const Gui::Knob* k = gui->knob(row.param);
        const Gui::ParamDisplay* d = gui->display(row.param);
        ASSERT_NE(k, nullptr);
        ASSERT_NE(d, nullptr);
        // For parameter 16 at (10, 240) the knob covers (10, 240, 35, 265) and its display (9,
        // 275, 39, 289): 30 by 14, starting 10 rows below the knob and reaching 1 pixel further
        // left and 4 further right.
        EXPECT_EQ(k->getViewSize(), CRect(row.x, row.y, row.x + 25, row.y + 25)) << row.param;
        EXPECT_EQ(k->getTag(), row.param);
        EXPECT_EQ(k->getListener(), gui);
        EXPECT_EQ(k->getBackground(), gui->bitmap(109));
        EXPECT_EQ(k->getSubPixmaps(), 60);
        EXPECT_EQ(k->getHeightOfOneImage(), 25);
        EXPECT_EQ(d->getViewSize(), CRect(row.x - 1, row.y + 35, row.x + 29, row.y + 49));
        EXPECT_EQ(d->getStringConvert(), row.text) << row.param;
        // The display reports to nobody and has no tag of its own, so it can't be told apart by
        // tag; gui->display() finds it by parameter number.
        EXPECT_EQ(d->getListener(), nullptr);
        EXPECT_EQ(d->getTag(), 0);
        EXPECT_EQ(d->getBackground(), nullptr);
        EXPECT_EQ(d->getStyle(), k3DOut);
        EXPECT_EQ(d->getFont(), kNormalFontSmaller);
        EXPECT_EQ(d->getFontColor(), (CColor{60, 0, 0}));
        EXPECT_EQ(d->getBackColor(), (CColor{240, 240, 240}));
        EXPECT_EQ(d->getFrameColor(), (CColor{240, 240, 240}));
        EXPECT_EQ(d->getHoriAlign(), kCenterText);
        // Knob and display start at the program's stored value.
        EXPECT_EQ(k->getValue(), model->storedParam(row.param));
        EXPECT_EQ(d->getValue(), model->storedParam(row.param));
    }
    // Parameter 15 is a menu and 52 lies past the last knob, so both ends of the range must give
    // null.
    EXPECT_EQ(gui->knob(15), nullptr);
    EXPECT_EQ(gui->knob(52), nullptr);
}

TEST_F(LayoutTest, ToolbarAndHelpPictureSitAtTheirPlaces) {
    // Buttons in a group are 18 pixels apart and groups 23, which makes groups of 2, 2, 6 and 2.
    // As a button is 19 wide, neighbours in a group share one pixel column: the first ends at 124
    // and the second starts at 123.
    const int lefts[] = {105, 123, 146, 164, 187, 205, 223, 241, 259, 277, 300, 318};
    for (int i = 0; i < 12; ++i) {
        const Gui::Button* b = gui->toolButton(i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getViewSize(), CRect(lefts[i], 3, lefts[i] + 19, 22));
        // Tags 56 to 67 continue after the help picture's 55, while the action index counts from
        // 0.
        EXPECT_EQ(b->getTag(), 56 + i);
        EXPECT_EQ(b->getBackground(), gui->bitmap(111 + i));
        EXPECT_EQ(b->getHeightOfOneImage(), 19);
        EXPECT_EQ(b->getActionIndex(), i);
    }
    const CSplashScreen* help = gui->helpPicture();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getClickArea(), CRect(585, 220, 630, 387));
    // The display area is 514 by 386, the size of bitmap 110.
    EXPECT_EQ(help->getDisplayArea(), CRect(56, 113, 570, 499));
    EXPECT_EQ(help->getTag(), 55);
    EXPECT_EQ(help->getListener(), nullptr);
    EXPECT_EQ(help->getBackground(), gui->bitmap(110));
}

TEST_F(LayoutTest, OpenFrameShowsTheControlsInTheirStackingOrder) {
    CFrame& frame = openWindow();
    EXPECT_EQ(frame.getViewSize(), CRect(0, 0, 627, 612));
    EXPECT_EQ(frame.getBackground(), gui->bitmap(100));
    EXPECT_EQ(frame.getEditor(), gui);
    // The order in which the frame must hold its views: 16 menus, 36 pairs of knob and display, 12
    // buttons, the wavetable area, 4 modulation boxes and the help picture, 106 in all.
    std::vector<const CView*> expected;
    expected.reserve(16);
    for (int p = 0; p < 16; ++p) expected.push_back(gui->menu(p));
    for (int p = 16; p < 52; ++p) {
        expected.push_back(gui->knob(p));
        expected.push_back(gui->display(p));
    }
    for (int i = 0; i < 12; ++i) expected.push_back(gui->toolButton(i));
    expected.push_back(gui->wavetableArea());
    for (int k = 0; k < 4; ++k) expected.push_back(gui->modBox(k));
    // Last, because later views are drawn over earlier ones and the help picture's display area
    // overlaps many of the controls.
    expected.push_back(gui->helpPicture());
    // Must stop the test on a mismatch, since the loop below uses the frame's count to index
    // expected.
    ASSERT_EQ(frame.getNbViews(), static_cast<int>(expected.size()));
    for (int i = 0; i < frame.getNbViews(); ++i) {
        EXPECT_EQ(frame.getView(i), expected[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(globalKnobMode(), kLinearMode);
}

}  // namespace
