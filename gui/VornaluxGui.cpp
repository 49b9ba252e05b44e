/*
 * Builds the editor's controls once, from the model's stored values, and links them to the host. A
 * user's change travels from the control through valueChanged to the effect; a change from outside
 * comes in through setParameter, which reads the model again. Opening puts the existing controls
 * into a new frame. The route boxes and the wavetable write to the model themselves, share one
 * undo history and are redrawn by update().
 */
#include "gui/VornaluxGui.h"

#include <cmath>

#include "gui/DisplayTexts.h"
#include "gui/UndoableButton.h"
#include "model/SynthModel.h"
#include "platform/toolkit/CKnob.h"
#include "platform/vst2/AudioEffect.h"

using namespace Gui::Layout;

VornaluxGui::VornaluxGui(AudioEffect* effect, SynthModel& model)
    : AEffGUIEditor(effect), model(model), history(model) {
    // Must come before the controls, which are handed pointers to these bitmaps.
    for (int i = 0; i < kNumBitmaps; ++i) {
        bitmaps[static_cast<std::size_t>(i)] = std::make_unique<CBitmap>(kFirstBitmap + i);
    }
    const CBitmap* panel = bitmap(kPanelBitmap);
    // Without a loaded panel picture the fixed layout size is used, so the host still gets a
    // usable window.
    const bool sized = panel != nullptr && panel->isLoaded();
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<VstInt16>(sized ? panel->getHeight() : kEditorHeight);
    rect.right = static_cast<VstInt16>(sized ? panel->getWidth() : kEditorWidth);

    // The controls, box by box across the panel.
    const auto param = [](Param p) { return index(p); };
    // Relies on the parameters of the same kind being numbered in a row: Osc1Pan + 2 has to be the
    // third oscillator's pan.
    for (int n = 0; n < 3; ++n) {
        makeMenu(param(Param::Osc1Type) + n);
        makeKnob(param(Param::Osc1Volume) + n);
        makeKnob(param(Param::Osc1Pan) + n);
        makeKnob(param(Param::Osc1Pitch) + n);
        makeKnob(param(Param::Osc1Detune) + n);
    }
    makeMenu(param(Param::Filter1Type));
    makeMenu(param(Param::Filter2Type));
    // Each number between the two ends gets a knob, so a parameter added inside this range needs a
    // place in the knob layout.
    for (int p = param(Param::Filter1Cutoff); p <= param(Param::VolEgRelease); ++p) makeKnob(p);
    makeMenu(param(Param::VolEgVelocityMap));
    for (int p = param(Param::Eg1Attack); p <= param(Param::Eg2Release); ++p) makeKnob(p);
    makeMenu(param(Param::Eg1VelocityMap));
    makeMenu(param(Param::Eg2VelocityMap));
    for (int n = 0; n < 2; ++n) {
        makeMenu(param(Param::Lfo1Type) + n);
        makeKnob(param(Param::Lfo1Speed) + n);
        makeMenu(param(Param::Lfo1VelocityMap) + n);
    }
    for (int n = 0; n < 2; ++n) {
        makeMenu(param(Param::MasterLfo1Type) + n);
        makeKnob(param(Param::MasterLfo1Speed) + n);
    }
    makeKnob(param(Param::MasterVolume));
    for (int k = 0; k < kNumRoutes; ++k) {
        const CRect box = modBoxRect(k);
        auto matrix = std::make_unique<Gui::ModMatrix>(model, k, bitmapFor(kModBoxBitmap), this,
                                                       box.left, box.top);
        matrix->setHistory(&history);
        modMatrices[static_cast<std::size_t>(k)] = std::move(matrix);
    }
    wavetableView = std::make_unique<Gui::Wavetable>(model, bitmapFor(kWavetableBitmap), this,
                                                     kWavetableRect.left, kWavetableRect.top);
    wavetableView->setHistory(&history);
    makeMenu(param(Param::VisibleWavetable));
    // Made after the wavetable view, because each button receives a pointer to it.
    for (int i = 0; i < Gui::kNumToolActions; ++i) {
        toolButtons[static_cast<std::size_t>(i)] = std::make_unique<Gui::UndoableButton>(
            model, buttonRect(i), this, i, bitmapFor(kFirstButtonBitmap + i), wavetableView.get(),
            &history);
    }
    makeMenu(param(Param::InterpolationType));
    helpScreen = std::make_unique<CSplashScreen>(
        kHelpClickArea, nullptr, kHelpTag, bitmapFor(kHelpBitmap), kHelpPictureArea, CPoint(0, 0));

    setKnobMode(kLinearMode);
}

VornaluxGui::~VornaluxGui() {
    // The frame goes first: it only shows the controls released below.
    frame.reset();
}

void VornaluxGui::makeMenu(int param) {
    const MenuPlace& place = kMenus[static_cast<std::size_t>(param)];
    menus[static_cast<std::size_t>(param)] =
        std::make_unique<Gui::OptionMenu>(place.rect, this, param, bitmapFor(place.bitmap));
}

// Knob and display share one corner and one starting value. Param must be at least
// kFirstKnobParam, since that is subtracted to find the corner.
void VornaluxGui::makeKnob(int param) {
    const CPoint corner = kKnobCorners[static_cast<std::size_t>(param - kFirstKnobParam)];
    const float value = model.storedParam(param);
    auto knob = std::make_unique<Gui::Knob>(knobRect(corner), this, param, bitmapFor(kKnobBitmap));
    knob->setValue(value);
    auto display = std::make_unique<Gui::ParamDisplay>(displayRect(corner));
    display->setValue(value);
    display->setStringConvert(Gui::conversionFor(paramInfo(param).editorText));
    knobs[static_cast<std::size_t>(param)] = std::move(knob);
    displays[static_cast<std::size_t>(param)] = std::move(display);
}

// Ids outside the loaded range give null, so callers must allow for a missing picture.
CBitmap* VornaluxGui::bitmapFor(int id) const {
    if (id < kFirstBitmap || id >= kFirstBitmap + kNumBitmaps) return nullptr;
    return bitmaps[static_cast<std::size_t>(id - kFirstBitmap)].get();
}

const CBitmap* VornaluxGui::bitmap(int id) const { return bitmapFor(id); }

Gui::OptionMenu* VornaluxGui::menu(int param) const {
    return isEnumParam(param) ? menus[static_cast<std::size_t>(param)].get() : nullptr;
}

// Null also for a menu parameter, whose number is valid but whose slot makeKnob never filled.
Gui::Knob* VornaluxGui::knob(int param) const {
    return isValidParam(param) ? knobs[static_cast<std::size_t>(param)].get() : nullptr;
}

Gui::ParamDisplay* VornaluxGui::display(int param) const {
    return isValidParam(param) ? displays[static_cast<std::size_t>(param)].get() : nullptr;
}

Gui::Button* VornaluxGui::toolButton(int action) const {
    return (action >= 0 && action < Gui::kNumToolActions)
               ? toolButtons[static_cast<std::size_t>(action)].get()
               : nullptr;
}

// The controls outlive the window and keep their values between openings; only the frame is made
// anew. It holds plain pointers to them.
bool VornaluxGui::open(void* parentWindow) {
    postUpdate();
    AEffGUIEditor::open(parentWindow);
    frame = std::make_unique<CFrame>(CRect(0, 0, rect.right, rect.bottom), parentWindow, this);
    frame->setBackground(bitmapFor(kPanelBitmap));
    for (auto& m : menus) frame->addView(m.get());
    for (int p = kFirstKnobParam; p < kNumParams; ++p) {
        frame->addView(knobs[static_cast<std::size_t>(p)].get());
        frame->addView(displays[static_cast<std::size_t>(p)].get());
    }
    for (auto& b : toolButtons) frame->addView(b.get());
    if (wavetableView) frame->addView(wavetableView.get());
    for (auto& box : modMatrices) {
        if (box) frame->addView(box.get());
    }
    // Added last, so that the help picture lies above the other views.
    frame->addView(helpScreen.get());
    return true;
}

void VornaluxGui::close() { AEffGUIEditor::close(); }

// The value passed in is ignored: the controls show what the model has stored, which may be a
// decoded or limited form of it. An index that is no parameter moves no control but still asks for
// an update.
void VornaluxGui::setParameter(VstInt32 index, float /*value*/) {
    if (isEnumParam(index)) {
        menus[static_cast<std::size_t>(index)]->setFromParameter(model.storedParam(index));
    } else if (isValidParam(index)) {
        const float stored = model.storedParam(index);
        knobs[static_cast<std::size_t>(index)]->setValue(stored);
        displays[static_cast<std::size_t>(index)]->setValue(stored);
    }
    postUpdate();
}

Gui::ModMatrix* VornaluxGui::modBox(int route) const {
    return (route >= 0 && route < kNumRoutes) ? modMatrices[static_cast<std::size_t>(route)].get()
                                              : nullptr;
}

void VornaluxGui::update() {
    // A program switch or a chunk shows here first: the history of the old points goes.
    history.followProgram();
    for (auto& box : modMatrices) {
        // Boxes that are in no frame are skipped, as there is nothing to draw on while the editor
        // is closed.
        if (box && box->isAttached()) box->redraw();
    }
    if (wavetableView && wavetableView->isAttached()) wavetableView->redraw();
}

// Tags outside the parameter range end here, so controls that are not parameters send nothing to
// the host.
void VornaluxGui::valueChanged(CDrawContext* context, CControl* control) {
    if (control == nullptr) return;
    const long tag = control->getTag();
    if (tag < 0 || tag >= kNumParams) return;
    float value = 0.0f;
    if (isEnumParam(static_cast<int>(tag))) {
        const auto* m = menus[static_cast<std::size_t>(tag)].get();
        // A menu's own value is an entry position, not the 0..1 that the host expects, so the
        // position is encoded first.
        value = encodeChoice(listOf(static_cast<int>(tag)), m->getCurrent());
    } else {
        value = control->getValue();
    }
    // The automated call lets the host record the movement, besides setting the parameter.
    if (effect != nullptr) effect->setParameterAutomated(static_cast<VstInt32>(tag), value);
    control->update(context);
}

// Ctrl or Command with Z undoes, with Shift and Z or with Y redoes. Returns true only if the
// history changed something, so Ctrl+Z with nothing to undo counts as unhandled.
bool VornaluxGui::onKeyDown(VstInt32 character, VstIntPtr /*virtualKey*/, float modifiers) {
    constexpr VstInt32 kCtrlY = 25;  // the control characters some hosts pass with Ctrl held
    constexpr VstInt32 kCtrlZ = 26;
    constexpr float kAllModifiers = 16.0f;
    // Checked before the cast, because converting NaN or a value too large for int is undefined.
    // Anything odd counts as no modifier held.
    const bool sane = std::isfinite(modifiers) && modifiers >= 0.0f && modifiers < kAllModifiers;
    const int held = sane ? static_cast<int>(modifiers) : 0;
    if ((held & (kKeyCommand | kKeyControl)) == 0) return false;
    const bool shift = (held & kKeyShift) != 0;
    const bool z = character == 'z' || character == 'Z' || character == kCtrlZ;
    const bool y = character == 'y' || character == 'Y' || character == kCtrlY;
    bool changed = false;
    if (z && !shift) {
        changed = history.undo();
    } else if ((z && shift) || y) {
        changed = history.redo();
    }
    // Undo and redo change the model behind the views, so the boxes and the wavetable are redrawn
    // here.
    if (changed) update();
    return changed;
}
