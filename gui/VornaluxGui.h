// The plug-in's editor: one fixed 627 x 612 window with the panel picture and, above it, the
// menus of the enumerated parameters, a knob and a value display for each continuous one, the
// toolbar, the wavetable drawing area, the four route boxes and the help picture. Every control
// and bitmap is made in the constructor and lives until the destructor; a window only shows
// them. The controls follow every parameter change whether or not a window is open; the model,
// not the editor, decodes the enumerated values. The drawing edits of the current program can be
// undone.
#pragma once

#include <array>
#include <memory>

#include "gui/Button.h"
#include "gui/EditHistory.h"
#include "gui/Knob.h"
#include "gui/Layout.h"
#include "gui/ModMatrix.h"
#include "gui/OptionMenu.h"
#include "gui/ParamDisplay.h"
#include "gui/Wavetable.h"
#include "platform/toolkit/AEffGUIEditor.h"
#include "platform/toolkit/CBitmap.h"
#include "platform/toolkit/CSplashScreen.h"

class AudioEffect;
class SynthModel;

class VornaluxGui : public AEffGUIEditor, public CControlListener {
public:
    // Registers itself as the effect's editor (the effect deletes it). The model must outlive
    // every call but the destructor. Needs no display.
    VornaluxGui(AudioEffect* effect, SynthModel& model);
    ~VornaluxGui() override;

    // A new frame in parentWindow (null: off-screen) showing the existing controls; true.
    bool open(void* parentWindow) override;
    void close() override;
    // Brings the controls in line with the model's stored value of parameter index; value itself
    // is not read. Any thread.
    void setParameter(VstInt32 index, float value) override;
    // Redraws the views that show the model's points and routes. User-interface thread.
    void update() override;
    // A control's change goes to the plug-in as a parameter. User-interface thread.
    void valueChanged(CDrawContext* context, CControl* control) override;
    // Ctrl+Z undoes the last drawing edit of the current program; Ctrl+Shift+Z and Ctrl+Y redo
    // it. character is the key's character, modifiers the KeyModifier bits. True when the
    // points or routes changed. User-interface thread.
    bool onKeyDown(VstInt32 character, VstIntPtr virtualKey, float modifiers) override;

    // Modifier bits of a key press as the host passes them.
    enum KeyModifier : int {
        kKeyShift = 1 << 0,
        kKeyAlternate = 1 << 1,
        kKeyCommand = 1 << 2,  // the Ctrl key on Windows and Linux
        kKeyControl = 1 << 3,
    };

    // ---- the controls, for the plug-in's display texts and for tests ----
    Gui::OptionMenu* menu(int param) const;
    Gui::Knob* knob(int param) const;
    Gui::ParamDisplay* display(int param) const;
    Gui::Button* toolButton(int action) const;
    CSplashScreen* helpPicture() const { return helpScreen.get(); }
    Gui::Wavetable* wavetableArea() const { return wavetableView.get(); }
    Gui::ModMatrix* modBox(int route) const;
    Gui::EditHistory& editHistory() { return history; }
    // Bitmap 100..122 (null outside).
    const CBitmap* bitmap(int id) const;

private:
    void makeMenu(int param);
    void makeKnob(int param);
    CBitmap* bitmapFor(int id) const;

    SynthModel& model;
    Gui::EditHistory history;  // undo of the drawing edits
    std::array<std::unique_ptr<CBitmap>, Gui::Layout::kNumBitmaps> bitmaps;
    std::array<std::unique_ptr<Gui::OptionMenu>, kNumEnumParams> menus;
    std::array<std::unique_ptr<Gui::Knob>, kNumParams> knobs;             // 16..51 used
    std::array<std::unique_ptr<Gui::ParamDisplay>, kNumParams> displays;  // 16..51 used
    std::array<std::unique_ptr<Gui::Button>, Gui::kNumToolActions> toolButtons;
    std::unique_ptr<CSplashScreen> helpScreen;
    // The route boxes (tags 52 + route) and the wavetable area (tag 54), drawn from the model's
    // routes and points; update() redraws them.
    std::array<std::unique_ptr<Gui::ModMatrix>, kNumRoutes> modMatrices;
    std::unique_ptr<Gui::Wavetable> wavetableView;
};
