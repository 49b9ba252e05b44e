#include <array>

#include "DrawingFixture.h"
#include "platform/toolkit/COffscreenContext.h"
#include "platform/toolkit/COptionMenu.h"
#include "platform/toolkit/TextRenderer.h"

namespace {

using Fields = std::array<int, 7>;  // source, destination, start, end, midX, midY, midMult

class RouteBox : public DrawingTest {
protected:
    // Picks entry (or, with entry -1, nothing) from the source or destination list of box k
    // opened by a press at the local pixel (lx, ly).
    void pick(int k, Gui::ModMatrix::Menu which, int lx, int ly, int entry) {
        const CPoint at = box(k, lx, ly);
        std::unique_ptr<COptionMenu> probe = gui->modBox(k)->makeMenu(which, at);
        frame->addView(probe.get());
        const CPoint target =
            entry >= 0 ? centre(probe->popupItemRect(entry)) : CPoint(at.x + 200, 100);
        frame->removeView(probe.get());
        run({{kLButton, at}, {kLButton, target}, {0, target}});
    }
};

TEST_F(RouteBox, StartDragsMoveTheEndForTheLfoSourcesOnly) {
    struct Case {
        int source;
        int end;  // after dragging the start to 100
    };
    for (const Case c : {Case{1, 27}, Case{2, 27}, Case{3, 27}, Case{4, 27}, Case{5, 127},
                         Case{7, 127}, Case{0, 127}}) {
        setRoute(1, {c.source, 1, 0, 127, 64, 64, 0});
        drag(kLButton, box(1, 18, 128), {box(1, 20, 60), box(1, 19, 28)});
        EXPECT_EQ(row(1, ModRow::StartAmount), 100) << c.source;
        EXPECT_EQ(row(1, ModRow::EndAmount), c.end) << c.source;
    }
    // The amount stays within 0..127 above and below the graph.
    setRoute(1, {5, 1, 50, 50, 64, 64, 0});
    drag(kLButton, box(1, 18, 78), {box(1, 18, -40)});
    EXPECT_EQ(row(1, ModRow::StartAmount), 127);
    drag(kLButton, box(1, 18, 1), {box(1, 18, 300)});
    EXPECT_EQ(row(1, ModRow::StartAmount), 0);
}

TEST_F(RouteBox, EndDragsMirrorTheStartForTheLfoSources) {
    setRoute(0, {2, 3, 0, 127, 64, 64, 1});
    drag(kLButton, box(0, 145, 1), {box(0, 140, 64)});
    EXPECT_EQ(row(0, ModRow::EndAmount), 64);
    EXPECT_EQ(row(0, ModRow::StartAmount), 63);
    setRoute(0, {6, 3, 10, 127, 64, 64, 1});
    drag(kLButton, box(0, 145, 1), {box(0, 140, 64)});
    EXPECT_EQ(row(0, ModRow::EndAmount), 64);
    EXPECT_EQ(row(0, ModRow::StartAmount), 10);
    // The response table follows.
    EXPECT_NEAR(model->readModResponse(0, 127), 64.0 / 127, 1e-6);
}

TEST_F(RouteBox, MiddlePointDragsStayInsideTheirRanges) {
    struct Case {
        CPoint to;  // local
        int midX, midY;
    };
    const Case cases[] = {{{50, 100}, 32, 28}, {{0, 200}, 1, 0}, {{300, -50}, 126, 127}};
    for (const Case& c : cases) {
        setRoute(2, {7, 5, 0, 127, 64, 64, 1});
        // The handle of (64, 64) is centred on local (82, 64).
        drag(kLButton, box(2, 81, 65), {box(2, c.to.x, c.to.y)});
        EXPECT_EQ(row(2, ModRow::MidX), c.midX);
        EXPECT_EQ(row(2, ModRow::MidY), c.midY);
        EXPECT_EQ(row(2, ModRow::StartAmount), 0);
        EXPECT_EQ(row(2, ModRow::EndAmount), 127);
    }
    // For another source the same press drags nothing.
    setRoute(2, {5, 5, 0, 127, 64, 64, 1});
    drag(kLButton, box(2, 81, 65), {box(2, 50, 100)});
    EXPECT_EQ(routeOf(2), (Fields{5, 5, 0, 127, 64, 64, 1}));
}

TEST_F(RouteBox, ChoosingASourceFromTheList) {
    struct Case {
        int entry;
        Fields after;
    };
    const Case cases[] = {
        {4, {3, 2, 30, 97, 64, 64, 1}},    // "Master-LFO 1": the end mirrors the start
        {6, {5, 2, 30, 127, 64, 64, 1}},   // "EG 1": no amount changes
        {9, {8, 2, 30, 127, 64, 64, 1}},   // "Velocity"
        {1, {0, 2, 30, 127, 64, 64, 1}},   // "off"
        {0, {6, 2, 30, 127, 64, 64, 1}},   // the title: nothing
        {-1, {6, 2, 30, 127, 64, 64, 1}},  // cancelled: nothing
    };
    for (const Case& c : cases) {
        setRoute(3, {6, 2, 30, 127, 64, 64, 1});
        pick(3, Gui::ModMatrix::Menu::Source, 50, 137, c.entry);
        EXPECT_EQ(routeOf(3), c.after) << c.entry;
    }
    EXPECT_NEAR(model->readModResponse(3, 127), 1.0, 1e-6);
    setRoute(3, {0, 2, 30, 127, 64, 64, 1});
    pick(3, Gui::ModMatrix::Menu::Source, 50, 137, 4);
    EXPECT_NEAR(model->readModResponse(3, 127), 97.0 / 127, 1e-6);
}

TEST_F(RouteBox, ChoosingADestinationFromTheList) {
    for (const int entry : {5, 9, 1, 0, -1}) {
        setRoute(0, {1, 3, 0, 127, 64, 64, 1});
        pick(0, Gui::ModMatrix::Menu::Destination, 8, 40, entry);
        EXPECT_EQ(row(0, ModRow::Destination), entry > 0 ? entry - 1 : 3) << entry;
        EXPECT_EQ(row(0, ModRow::Source), 1);
    }
}

TEST_F(RouteBox, RightPressesOnTheEnds) {
    // Neither resets the other end, also for an LFO source.
    setRoute(1, {1, 1, 50, 77, 64, 64, 1});
    drag(kRButton, box(1, 18, 60));
    EXPECT_EQ(routeOf(1), (Fields{1, 1, 0, 77, 64, 64, 1}));
    drag(kRButton, box(1, 145, 60));
    EXPECT_EQ(routeOf(1), (Fields{1, 1, 0, 127, 64, 64, 1}));
    // Away from the ends, or in the bottom strip, nothing.
    setRoute(1, {1, 1, 50, 77, 64, 64, 1});
    drag(kRButton, box(1, 70, 60));
    drag(kRButton, box(1, 18, 129));
    EXPECT_EQ(routeOf(1), (Fields{1, 1, 50, 77, 64, 64, 1}));
}

TEST_F(RouteBox, RightPressesMakeAndCycleTheMiddlePoint) {
    struct Case {
        CPoint at;  // local
        int midX, midY;
    };
    // Without a middle point a right press anywhere in the graph makes one, also on the ends.
    const Case cases[] = {{{18, 60}, 1, 67}, {{147, 10}, 126, 117}, {{60, 100}, 43, 27}};
    for (const Case& c : cases) {
        setRoute(2, {8, 1, 20, 100, 64, 64, 0});
        drag(kRButton, box(2, c.at.x, c.at.y));
        EXPECT_EQ(routeOf(2), (Fields{8, 1, 20, 100, c.midX, c.midY, 1}));
    }
    // On the point: 1, 2, 3, 0; at 0 the line is straight again and the handle gone.
    setRoute(2, {7, 1, 0, 127, 64, 64, 1});
    for (const int m : {2, 3, 0}) {
        drag(kRButton, box(2, 82, 64));
        EXPECT_EQ(row(2, ModRow::MidMultiplicity), m);
    }
    EXPECT_NEAR(model->readModResponse(2, 64), 64.0 / 127, 1e-6);
    // The straight line from (18, 128) to (145, 1) passes (82, 64); the handle's lowest pixel
    // (82, 66) now shows the picture.
    EXPECT_EQ(boxPixel(2, 82, 64), (CColor{100, 122, 155}));
    EXPECT_NE(boxPixel(2, 82, 66), (CColor{200, 50, 50}));
}

TEST_F(RouteBox, MiddleButtonOrAModifierChangesNothing) {
    setRoute(0, {7, 1, 20, 100, 64, 64, 1});
    for (long buttons : {long{kMButton}, kLButton | kShift, kRButton | kControl, kLButton | kAlt,
                         kLButton | kRButton}) {
        for (const CPoint at : {box(0, 18, 108), box(0, 82, 64), box(0, 50, 137), box(0, 8, 40)}) {
            drag(buttons, at, {box(0, 40, 20)});
            ASSERT_EQ(routeOf(0), (Fields{7, 1, 20, 100, 64, 64, 1})) << buttons;
        }
    }
}

TEST_F(RouteBox, LineAndHandleColoursFollowTheRouteValidity) {
    struct Case {
        Fields route;
        CColor line, handle;
    };
    const CColor grey{192, 192, 192}, blue{100, 122, 155}, red{200, 50, 50}, dark{36, 36, 36};
    const Case cases[] = {
        {{1, 4, 0, 127, 64, 64, 0}, grey, dark},  // pan start from LFO 1
        {{4, 4, 0, 127, 64, 64, 0}, blue, red},   // pan start from Master-LFO 2
        {{5, 0, 0, 127, 64, 64, 0}, grey, dark},  // no destination
        {{0, 3, 0, 127, 64, 64, 0}, grey, dark},  // no source
        {{5, 3, 0, 127, 64, 64, 0}, blue, red},
    };
    for (const Case& c : cases) {
        setRoute(1, c.route);
        gui->modBox(1)->redraw();
        EXPECT_EQ(boxPixel(1, 50, 96), c.line);     // on the diagonal (18 + i, 128 - i)
        EXPECT_EQ(boxPixel(1, 18, 130), c.handle);  // start handle, lowest pixel
        EXPECT_EQ(boxPixel(1, 146, 3), c.handle);   // end handle, lowest pixel
    }
    // A note route without destination: grey line, dark middle handle at (82, 64).
    setRoute(1, {7, 0, 0, 127, 64, 64, 3});
    gui->modBox(1)->redraw();
    EXPECT_EQ(boxPixel(1, 82, 66), dark);
    EXPECT_EQ(boxPixel(1, 50, 96), grey);
    setRoute(1, {7, 1, 0, 127, 64, 64, 3});
    gui->modBox(1)->redraw();
    EXPECT_EQ(boxPixel(1, 82, 66), red);
    // Sharp: straight to the middle point (82, 64) and on to the end.
    EXPECT_EQ(boxPixel(1, 50, 96), blue);
}

TEST_F(RouteBox, GuidesForLfoSourcesAndPanDestinations) {
    const CColor guide{220, 220, 220};
    struct Case {
        int source, destination;
        bool vertical, horizontal;
    };
    const Case cases[] = {
        {1, 1, true, false}, {5, 2, false, true}, {3, 4, true, true}, {7, 5, false, false}};
    for (const Case& c : cases) {
        // A flat line along the bottom keeps the guides clear.
        setRoute(0, {c.source, c.destination, 0, 0, 64, 64, 0});
        gui->modBox(0)->redraw();
        EXPECT_EQ(boxPixel(0, 82, 10) == guide, c.vertical) << c.source << " " << c.destination;
        EXPECT_EQ(boxPixel(0, 82, 129) == guide, c.vertical);
        EXPECT_EQ(boxPixel(0, 30, 65) == guide, c.horizontal);
        EXPECT_EQ(boxPixel(0, 145, 65) == guide, c.horizontal);
    }
}

TEST_F(RouteBox, TextIsGreyWithPanDestinationsAndBlackOtherwise) {
    if (!textRenderingAvailable()) GTEST_SKIP() << "this build draws no text";
    // The darkest red of the pixels that the drawing changed over the box's picture, or 255.
    const Image& picture = gui->bitmap(102)->image();
    const auto darkest = [&](int k, const CRect& r) {
        int least = 255;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const CColor c = boxPixel(k, x, y);
                if (!(c == picture.at(x, y))) least = std::min(least, static_cast<int>(c.red));
            }
        }
        return least;
    };
    const CRect source{21, 133, 100, 142};
    const CRect letterL{23, 30, 35, 39};
    setRoute(0, {8, 2, 0, 0, 64, 64, 0});
    gui->modBox(0)->redraw();
    EXPECT_GE(darkest(0, source), 64);
    EXPECT_LT(darkest(0, source), 160);
    EXPECT_GE(darkest(0, letterL), 64);
    EXPECT_LT(darkest(0, letterL), 160);
    setRoute(0, {8, 1, 0, 0, 64, 64, 0});
    gui->modBox(0)->redraw();
    EXPECT_LT(darkest(0, source), 64);
    EXPECT_EQ(darkest(0, letterL), 255);  // no letters
    // The destination label, one character per 9 rows: "TONE VOLUME" leaves cell 4 empty.
    EXPECT_LT(darkest(0, CRect(2, 17, 16, 26)), 128);
    EXPECT_EQ(darkest(0, CRect(2, 17 + 36, 16, 26 + 36)), 255);
    EXPECT_LT(darkest(0, CRect(2, 17 + 45, 16, 26 + 45)), 128);
}

// Each character of the vertical destination label is drawn whole inside its 9-row cell: it has
// as many pixels there as the same character drawn alone with room around it, and nothing of the
// label lands in the strip outside the cells.
TEST_F(RouteBox, DestinationLettersAreWholeInTheirCells) {
    if (!textRenderingAvailable()) GTEST_SKIP() << "this build draws no text";
    const Image& picture = gui->bitmap(102)->image();
    const CColor strip = picture.at(8, 60);
    // Pixels of one character drawn in a cell as tall as the strip.
    const auto alone = [&](std::string_view letter) {
        COffscreenContext image(nullptr, 20, 40, strip);
        image.setFont(kNormalFontSmall);
        image.setFontColor(kBlackCColor);
        image.drawString(letter, CRect(2, 0, 16, 40), false, kCenterText);
        int count = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 20; ++x) count += image.image().at(x, y) == strip ? 0 : 1;
        }
        return count;
    };
    const auto changed = [&](int k, const CRect& r) {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                count += boxPixel(k, x, y) == picture.at(x, y) ? 0 : 1;
            }
        }
        return count;
    };
    for (int destination = 0; destination <= 9; ++destination) {
        setRoute(0, {5, destination, 0, 127, 64, 64, 0});
        gui->modBox(0)->redraw();
        const std::string_view label = Gui::ModMatrix::destinationLabel(destination);
        for (std::size_t j = 0; j < label.size(); ++j) {
            const int top = 17 + 9 * static_cast<int>(j);
            EXPECT_EQ(changed(0, CRect(2, top, 16, top + 9)), alone(label.substr(j, 1)))
                << label << ", character " << j;
        }
        const int end = 17 + 9 * static_cast<int>(label.size());
        EXPECT_EQ(changed(0, CRect(2, 0, 16, 17)), 0) << label;
        EXPECT_EQ(changed(0, CRect(2, end, 16, 129)), 0) << label;
    }
}

TEST_F(RouteBox, ValidityAndBipolarRules) {
    Gui::ModMatrix& m = *gui->modBox(0);
    for (int s = 0; s <= 8; ++s) {
        for (int d = 0; d <= 8; ++d) {
            setRoute(0, {s, d, 0, 127, 64, 64, 1});
            const bool valid = s != 0 && d != 0 && (d != 4 || s == 3 || s == 4);
            EXPECT_EQ(m.isRouteValid(), valid) << s << " " << d;
            EXPECT_EQ(m.isBipolarSource(), s >= 1 && s <= 4);
        }
    }
}

}  // namespace
