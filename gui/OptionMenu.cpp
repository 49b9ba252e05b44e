/*
 * Fills a menu from its parameter's list and passes each selection on to the model as a choice
 * number. Both ways of setting it meet in setValue, so the shown entry and the model's choice
 * change together.
 */
#include "gui/OptionMenu.h"

#include <cmath>

#include "model/SynthModel.h"

namespace Gui {

OptionMenu::OptionMenu(SynthModel& model, const CRect& size, CControlListener* listener, long tag,
                       CBitmap* background)
    : COptionMenu(size, listener, tag, background, kCheckStyle), model(model),
      listScheme(std::make_unique<COptionMenuScheme>()) {
    const ChoiceList list = listOf(static_cast<int>(tag));
    for (int i = 0; i < listSize(list); ++i)
        addEntry(listEntry(list, i));
    setHoriAlign(kLeftText);
    setFont(kNormalFontSmall);
    setTxtFace(kNormalFace);
    setFontColor(kFontColor);
    setBackColor(kBackColor);
    setFrameColor(kBackColor);
    applyListColours(*listScheme);
    setScheme(listScheme.get());
}

OptionMenu::~OptionMenu() = default;

void OptionMenu::applyListColours(COptionMenuScheme& scheme) {
    scheme.setColors(kListBack, kListSelection, kBlackCColor, kListHighlightText, kBlackCColor);
    scheme.setFont(kNormalFontSmall);
}

void OptionMenu::setValue(float x) {
    if (!std::isfinite(x)) return;
    const float truncated = std::trunc(x);
    // Tested as a float, since converting one outside the range of int is undefined.
    if (truncated < 0.0f || truncated >= static_cast<float>(getNbEntries())) return;
    const int idx = static_cast<int>(truncated);
    COptionMenu::setValue(x);
    // Separators take up positions but aren't choices: entry 5 with one separator before it is
    // choice 4.
    int separators = 0;
    for (int i = 0; i < idx; ++i)
        separators += isSeparator(i) ? 1 : 0;
    model.writeChoice(static_cast<int>(getTag()), idx - separators);
}

void OptionMenu::setFromParameter(float v) {
    setValue(static_cast<float>(decodeChoice(listOf(static_cast<int>(getTag())), v).position));
}

}  // namespace Gui
