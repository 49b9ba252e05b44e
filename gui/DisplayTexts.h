// The five value-to-text conversions of the value displays under the knobs.
#pragma once

#include "model/Parameters.h"
#include "platform/toolkit/CParamDisplay.h"

namespace Gui {

void levelText(float value, char* text);   // "%03.0f" of value x 127
void panText(float value, char* text);     // C, L, R or 00L..99R
void pitchText(float value, char* text);   // 0 or -36..+36 semitones
void detuneText(float value, char* text);  // 000 or -100..+100
void speedText(float value, char* text);   // Note at the top, else as levelText

// The conversion for a parameter's editor text (the level one for anything else).
StringConvert conversionFor(EditorText kind);

}  // namespace Gui
