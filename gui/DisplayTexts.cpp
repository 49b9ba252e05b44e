/*
 * Adapts editorText to the plain function-pointer form the value displays call. Each named
 * function fixes one text kind, and conversionFor picks among them.
 */
#include "gui/DisplayTexts.h"

#include <cstdio>
#include <string>

namespace Gui {

namespace {

// The buffer must hold kMaxDisplayText characters; longer text is cut and still terminated.
void write(EditorText kind, float value, char* text) {
    if (text == nullptr) return;
    std::snprintf(text, kMaxDisplayText, "%s", editorText(kind, value).c_str());
}

}  // namespace

void levelText(float value, char* text) { write(EditorText::Level, value, text); }
void panText(float value, char* text) { write(EditorText::Pan, value, text); }
void pitchText(float value, char* text) { write(EditorText::Semitones, value, text); }
void detuneText(float value, char* text) { write(EditorText::Detune, value, text); }
void speedText(float value, char* text) { write(EditorText::Speed, value, text); }

// Level and Menu leave the switch and share the final return, so the result is never null.
StringConvert conversionFor(EditorText kind) {
    switch (kind) {
    case EditorText::Pan:
        return panText;
    case EditorText::Semitones:
        return pitchText;
    case EditorText::Detune:
        return detuneText;
    case EditorText::Speed:
        return speedText;
    case EditorText::Level:
    case EditorText::Menu:
        break;
    }
    return levelText;
}

}  // namespace Gui
