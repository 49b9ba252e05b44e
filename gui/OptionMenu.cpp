/*
 * Fills a menu with the choices of the parameter named by its tag and keeps its selection on an
 * existing entry. Parameter values are decoded to a position first and then pass the same check as
 * direct ones. The list colours are static, so other menus can use them.
 */
#include "gui/OptionMenu.h"

#include <cmath>

#include "model/Parameters.h"

namespace Gui {

OptionMenu::OptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : COptionMenu(size, listener, tag, background, kCheckStyle),
      listScheme(std::make_unique<COptionMenuScheme>()) {
    const ChoiceList list = listOf(static_cast<int>(tag));
    for (int i = 0; i < listSize(list); ++i) addEntry(listEntry(list, i));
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
    // With 4 entries, 3.9 is accepted as entry 3 and 4.0 refused.
    const float truncated = std::trunc(x);
    if (truncated < 0.0f || truncated >= static_cast<float>(getNbEntries())) return;
    COptionMenu::setValue(x);
}

void OptionMenu::setFromParameter(float v) {
    setValue(static_cast<float>(decodeChoice(listOf(static_cast<int>(getTag())), v).position));
}

}  // namespace Gui
