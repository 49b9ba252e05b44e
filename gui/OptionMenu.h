// The menu of an enumerated parameter 0..15: it shows the selected entry. The model keeps the
// decoded choice; a picked entry reaches it as a parameter value through the plug-in.
#pragma once

#include <memory>

#include "platform/toolkit/COptionMenu.h"
#include "platform/toolkit/COptionMenuScheme.h"

namespace Gui {

class OptionMenu : public COptionMenu {
public:
    static constexpr CColor kFontColor{0, 0, 60};
    static constexpr CColor kBackColor{232, 231, 231};
    static constexpr CColor kListBack{245, 245, 245};
    static constexpr CColor kListSelection{235, 235, 235};
    static constexpr CColor kListHighlightText{0, 0, 60};

    // The entries are those of the parameter's list; tag is the parameter 0..15.
    OptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background);
    ~OptionMenu() override;

    // x names an entry (truncated); it becomes the selected one. Values naming no entry change
    // nothing. Any thread.
    void setValue(float x) override;
    // Selects the entry for a parameter value 0..1 (the list's decoding). Any thread.
    void setFromParameter(float v);

    // The pop-up colours that the route boxes' menus share.
    static void applyListColours(COptionMenuScheme& scheme);

private:
    std::unique_ptr<COptionMenuScheme> listScheme;
};

}  // namespace Gui
