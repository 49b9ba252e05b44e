// One modulation route box: the route's source and destination as labels, each chosen from a
// pop-up list, and its transfer line from the start to the end amount, bent through a middle
// point for the note and velocity sources. The box writes the route's fields straight into the
// current program and re-renders the route's response table.
#pragma once

#include <memory>
#include <string_view>

#include "gui/Layout.h"
#include "platform/toolkit/CColor.h"
#include "platform/toolkit/CControl.h"
#include "platform/toolkit/COptionMenuScheme.h"

class SynthModel;
class COptionMenu;

namespace Gui {

class EditHistory;

class ModMatrix : public CControl {
public:
    static constexpr int kWidth = 148;
    static constexpr int kHeight = 149;
    static constexpr long kFirstTag = Layout::kFirstModBoxTag;

    // Graph geometry in local pixels: source value i at column kGraphLeft + i, amount a at row
    // kGraphBottom - a.
    static constexpr int kGraphLeft = 18;
    static constexpr int kGraphRight = 145;
    static constexpr int kGraphBottom = 128;

    static constexpr CColor kGuide{220, 220, 220};
    static constexpr CColor kPanText{64, 64, 64};
    static constexpr CColor kValidLine{100, 122, 155};
    static constexpr CColor kInvalidLine{192, 192, 192};
    static constexpr CColor kLiveHandle{200, 50, 50};
    static constexpr CColor kDeadHandle{36, 36, 36};

    enum class Menu { Source, Destination };

    // route 0..3; left and top: the box's corner in editor pixels. background: bitmap 102 (may
    // be null: white then). listener: told of the pop-up menus, which it ignores.
    ModMatrix(SynthModel& model, int route, CBitmap* background, CControlListener* listener,
              int left, int top);
    ~ModMatrix() override;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

    // The whole box; with showReadout the two numbers a and b of a drag. User-interface thread.
    void drawWithReadout(CDrawContext* context, bool showReadout, int a, int b);
    // The four LFOs, whose lines are kept symmetric about the middle amount.
    bool isBipolarSource() const;
    // A source and a destination, and the pan start only from a master LFO.
    bool isRouteValid() const;

    // The temporary pop-up menu the box opens for a press at the editor pixel at (not attached);
    // tests use it to find the entries' places.
    std::unique_ptr<COptionMenu> makeMenu(Menu which, const CPoint& at);

    int getRoute() const { return route; }
    void setHistory(EditHistory* h) { history = h; }

    // Label texts of the source and destination codes.
    static std::string_view sourceLabel(int source);
    static std::string_view destinationLabel(int destination);

private:
    int field(int row) const;
    void write(int row, int value);
    void runMenu(CDrawContext* context, Menu which, CPoint& where);
    // One drag step at the editor pixel where: middle, start or end.
    enum class Drag { Middle, Start, End };
    void dragStep(CDrawContext* context, Drag drag, const CPoint& where);
    void rightPress(int lx, int ly);

    SynthModel& model;
    int route;
    CControlListener* menuListener;
    int offsetX;
    int offsetY;
    COptionMenuScheme listScheme;
    EditHistory* history = nullptr;
};

}  // namespace Gui
