/*
 * Draws one route's box and turns presses in it into writes to the route's fields. A press is
 * converted to local pixels and sorted by region: the rows below the graph open the source list,
 * the strip on its left the destination list, and the graph itself starts a drag or handles a
 * right press. These paths go through write() and, where the line changes, renew the response
 * table that drawing reads for a curved line. Each holds a SynthModel::Edit while it touches
 * fields and must drop it before drawing, which takes its own.
 */
#include "gui/ModMatrix.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "gui/EditHistory.h"
#include "gui/OptionMenu.h"
#include "model/Routes.h"
#include "model/SynthModel.h"
#include "platform/toolkit/CBitmap.h"
#include "platform/toolkit/CFrame.h"
#include "platform/toolkit/COffscreenContext.h"
#include "platform/toolkit/COptionMenu.h"
#include "platform/toolkit/PointerInput.h"

namespace Gui {

namespace {

constexpr int kLeftStripEdge = 17;  // c = lx - 17: below 0 the left strip
constexpr int kGuideColumn = 82;    // the middle source value
constexpr int kGuideTop = 2;
constexpr int kGuideBottom = 129;
constexpr int kPanGuideRow = 65;  // the middle amount
constexpr CRect kLeftLetter{23, 30, 35, 39};
constexpr CRect kRightLetter{23, 93, 35, 102};
constexpr int kHandleRadius = 2;
constexpr int kEndHandleColumn = 146;  // centre of the end handle
constexpr int kMidHandleOffset = 18;   // centre column of the middle handle: midX + 18
constexpr CRect kSourceLabel{21, 133, 100, 142};
constexpr int kDestLeft = 2;
constexpr int kDestRight = 16;
constexpr int kDestTop = 17;
constexpr int kDestCell = 9;  // rows per character of the destination label
constexpr CRect kReadoutA{105, 133, 124, 142};
constexpr CRect kReadoutB{125, 133, 142, 142};
constexpr int kMiddleHit = 4;    // strictly closer than this to the middle point
constexpr int kEndHit = 6;       // strictly closer than this to a line end
constexpr int kEndColumn = 128;  // c of the line's right end
constexpr int kMenuDrop = 2;     // the pop-up opens this far below the press
// Mask for the buttons and modifiers alone, so that a plain left press compares equal to kLButton
// and one with Shift does not.
constexpr long kHeldState = kAnyButton | kAnyModifier;

// The pop-up lists: a title, then the codes' texts, so that a code is its entry's position - 1.
constexpr std::string_view kSourceTitle = "---SOURCE---";
constexpr std::string_view kDestinationTitle = "---DESTINATION---";
// Indexed by source code, so the order must match the codes: entry 1 is LFO 1, entry 8 VELOCITY. A
// missing text would leave an empty label at the end, not a compile error.
constexpr std::array<std::string_view, kNumModSources> kSourceLabels = {
    "OFF", "LFO 1", "LFO 2", "MASTER-LFO1", "MASTER-LFO2", "EG 1", "EG 2", "NOTE", "VELOCITY"};
constexpr std::array<std::string_view, kNumModDestinations> kDestinationLabels = {"OFF",
                                                                                  "TONE VOLUME",
                                                                                  "TONE PAN",
                                                                                  "TONE PITCH",
                                                                                  "TONE PAN START",
                                                                                  "FILTER1 CUTOFF",
                                                                                  "FILTER2 CUTOFF",
                                                                                  "FILTER1 RES.",
                                                                                  "FILTER2 RES."};
constexpr std::string_view kErrorLabel = "ERROR !";

// The sources whose line may have a middle point; drawing and both kinds of press ask here before
// they use one.
bool isStaticSource(int source) {
    return source == code(ModSource::Note) || source == code(ModSource::Velocity);
}

CRect handleRect(int cx, int cy) {
    return {cx - kHandleRadius, cy - kHandleRadius, cx + kHandleRadius, cy + kHandleRadius};
}

}  // namespace

// The clamp keeps later field accesses on an existing route. The corner is kept as the offsets
// because mouse positions arrive in editor pixels: with left 200, a press at x 218 is local column
// 18, the graph's left edge.
ModMatrix::ModMatrix(SynthModel& model, int route, CBitmap* background, CControlListener* listener,
                     int left, int top)
    : CControl(CRect(left, top, left + kWidth, top + kHeight), listener, kFirstTag + route,
               background),
      model(model), route(std::clamp(route, 0, kNumRoutes - 1)), menuListener(listener),
      offsetX(left), offsetY(top) {
    OptionMenu::applyListColours(listScheme);
}

ModMatrix::~ModMatrix() = default;

// A code outside the table, negative ones included, gives the error text, so a program with an odd
// value can still be drawn.
std::string_view ModMatrix::sourceLabel(int source) {
    return source >= 0 && source < static_cast<int>(kSourceLabels.size())
               ? kSourceLabels[static_cast<std::size_t>(source)]
               : kErrorLabel;
}

std::string_view ModMatrix::destinationLabel(int destination) {
    return destination >= 0 && destination < static_cast<int>(kDestinationLabels.size())
               ? kDestinationLabels[static_cast<std::size_t>(destination)]
               : kErrorLabel;
}

// Takes no Edit of its own. The drawing, drag, press and menu code keeps one alive around its
// calls, so that fields used together belong to the same state.
int ModMatrix::field(int r) const { return model.readModRow(static_cast<ModRow>(r), route); }

void ModMatrix::write(int r, int value) { model.writeModRow(static_cast<ModRow>(r), route, value); }

// A range test that relies on the LFO codes being consecutive; a source inserted between them
// would count as bipolar.
bool ModMatrix::isBipolarSource() const {
    const int s = field(row(ModRow::Source));
    return s >= code(ModSource::Lfo1) && s <= code(ModSource::MasterLfo2);
}

// An invalid route stays stored as it is; here the result picks the colours of the line and its
// end handles. VELOCITY to TONE PAN START, for example, is drawn grey, while MASTER-LFO1 to the
// same destination is valid.
bool ModMatrix::isRouteValid() const {
    const int s = field(row(ModRow::Source));
    const int d = field(row(ModRow::Destination));
    if (s == code(ModSource::Off) || d == code(ModDestination::Off)) return false;
    if (d == code(ModDestination::TonePanStart)) {
        return s == code(ModSource::MasterLfo1) || s == code(ModSource::MasterLfo2);
    }
    return true;
}

void ModMatrix::draw(CDrawContext* context) { drawWithReadout(context, false, 0, 0); }

// Paints the box into an offscreen image and copies it over at the end, so half-drawn states don't
// show. The numbers a and b are printed as given and not read from the model.
void ModMatrix::drawWithReadout(CDrawContext* context, bool showReadout, int a, int b) {
    if (context == nullptr) return;
    const bool hasPicture = background != nullptr && background->isLoaded();
    // Without a loaded picture the image starts as plain white of the box's size.
    COffscreenContext image =
        hasPicture ? COffscreenContext(context->getFrame(), *background)
                   : COffscreenContext(context->getFrame(), kWidth, kHeight, kWhiteCColor);
    CDrawContext& dc = image;

    // Lives to the end of the method, so labels, line, handles and the response table all come
    // from one state of the program.
    const SynthModel::Edit edit = model.edit();
    const int source = field(row(ModRow::Source));
    const int destination = field(row(ModRow::Destination));
    // Fields outside their ranges are kept in the program but drawn at the nearest limit.
    const int start = std::clamp(field(row(ModRow::StartAmount)), 0, kMaxAmount);
    const int end = std::clamp(field(row(ModRow::EndAmount)), 0, kMaxAmount);
    const int midX = std::clamp(field(row(ModRow::MidX)), 0, kMaxAmount);
    const int midY = std::clamp(field(row(ModRow::MidY)), 0, kMaxAmount);
    // Not clamped like the others: a value outside 1..kMaxMidMultiplicity turns the bend off
    // below, which gives a straight line without a middle handle.
    const int midCopies = field(row(ModRow::MidMultiplicity));
    const bool valid = isRouteValid();
    const bool pan = destination == code(ModDestination::TonePan) ||
                     destination == code(ModDestination::TonePanStart);

    // Guides.
    dc.setFrameColor(kGuide);
    if (isBipolarSource()) {
        dc.drawLine(CPoint(kGuideColumn, kGuideTop), CPoint(kGuideColumn, kGuideBottom));
    }
    dc.setFontColor(kBlackCColor);
    if (pan) {
        dc.drawLine(CPoint(kGraphLeft, kPanGuideRow), CPoint(kGraphRight, kPanGuideRow));
        dc.setFont(kNormalFontVerySmall);
        dc.setFontColor(kPanText);
        dc.drawString("L", kLeftLetter, false, kLeftText);
        dc.drawString("R", kRightLetter, false, kLeftText);
    }

    // The transfer line, bent through the middle point for note and velocity.
    dc.setFrameColor(valid ? kValidLine : kInvalidLine);
    // Rows grow downwards, so amounts are subtracted from the bottom row: a start of 100 lies at
    // row 128 - 100 = 28.
    dc.moveTo(CPoint(kGraphLeft, kGraphBottom - start));
    const bool bent = isStaticSource(source) && midCopies >= 1 && midCopies <= kMaxMidMultiplicity;
    // At the highest multiplicity the line runs through the middle point itself, as two straight
    // pieces.
    if (bent && midCopies == kMaxMidMultiplicity) {
        dc.lineTo(CPoint(midX + kGraphLeft, kGraphBottom - midY));
        dc.lineTo(CPoint(kGraphRight, kGraphBottom - end));
    } else if (bent) {
        // At lower multiplicities the stored table is drawn, one column per source value, with its
        // values scaled by kMaxAmount and cut to whole rows. The curve is only as fresh as the
        // last renderModResponse for this route.
        for (int i = 0; i < kResponseSize; ++i) {
            const double amount = model.readModResponse(route, i) * kMaxAmount;
            dc.lineTo(CPoint(kGraphLeft + i, kGraphBottom - static_cast<int>(amount)));
        }
    } else {
        dc.lineTo(CPoint(kGraphRight, kGraphBottom - end));
    }
    if (bent) {
        // The source is known to be note or velocity here, so the destination alone decides the
        // colour.
        dc.setFrameColor(destination != code(ModDestination::Off) ? kLiveHandle : kDeadHandle);
        dc.drawEllipse(handleRect(midX + kMidHandleOffset, kGraphBottom - midY));
    }

    // The two end handles.
    dc.setFrameColor(valid ? kLiveHandle : kDeadHandle);
    dc.drawEllipse(handleRect(kGraphLeft, kGraphBottom - start));
    dc.drawEllipse(handleRect(kEndHandleColumn, kGraphBottom - end));

    // Labels: the source along the bottom, the destination downwards, a character a cell.
    dc.setFont(kNormalFontSmall);
    dc.drawString(sourceLabel(source), kSourceLabel, false, kLeftText);
    const std::string_view dest = destinationLabel(destination);
    // A space draws nothing but keeps its cell. In TONE VOLUME the V is character 5, so its top is
    // 17 + 5 * 9 = 62. The longest texts have 14 characters and end at row 143, inside the box's
    // 149 rows.
    for (std::size_t j = 0; j < dest.size(); ++j) {
        if (dest[j] == ' ') continue;
        const int top = kDestTop + kDestCell * static_cast<int>(j);
        // The cell is lower than the font's line: the capitals are centred, whole.
        dc.drawCapitals(dest.substr(j, 1), CRect(kDestLeft, top, kDestRight, top + kDestCell),
                        kCenterText);
    }

    if (showReadout) {
        char text[32];
        dc.setFont(kNormalFontVerySmall);
        std::snprintf(text, sizeof text, "%d,", a);
        dc.drawString(text, kReadoutA, false, kRightText);
        std::snprintf(text, sizeof text, "%d", b);
        dc.drawString(text, kReadoutB, false, kRightText);
    }

    // Marks the box clean only after the finished image has reached the screen.
    image.copyFrom(context, size);
    setDirty(false);
}

// Runs a whole gesture before it returns: a menu stays open and a drag polls the pointer inside
// this call. A buttons value of -1 means that the caller didn't pass the state, so it is asked
// from the context.
void ModMatrix::mouse(CDrawContext* context, CPoint& where, long buttons) {
    if (!getMouseEnabled() || context == nullptr) return;
    if (buttons == -1) buttons = context->getMouseButtons();
    const long held = buttons & kHeldState;
    const int lx = where.x - offsetX;
    const int ly = where.y - offsetY;
    const int c = lx - kLeftStripEdge;
    // Stays alive until the method returns, so one scope spans all steps of a drag, a menu pick or
    // a right press.
    EditScope scope(history);
    if (held == kLButton) {
        // Local column 17 gives c = 0 and belongs to neither menu, so a press there goes on to the
        // handle tests.
        if (c > 0 && ly > kGraphBottom) {
            runMenu(context, Menu::Source, where);
        } else if (c < 0 && ly < kGraphBottom) {
            runMenu(context, Menu::Destination, where);
        } else {
            std::optional<Drag> drag;
            {
                // The inner block ends this Edit before the drag begins; otherwise it would be
                // held through the polling loop and while dragStep takes its own.
                const SynthModel::Edit edit = model.edit();
                const int midX = field(row(ModRow::MidX));
                const int midY = field(row(ModRow::MidY));
                // Tested before the ends, so a middle point lying near an end can still be taken.
                // With MidX 64, local columns 78 to 84 hit.
                if (isStaticSource(field(row(ModRow::Source))) && std::abs(c - midX) < kMiddleHit &&
                    std::abs(kGraphBottom - midY - ly) < kMiddleHit) {
                    drag = Drag::Middle;
                } else if (std::abs(c) < kEndHit) {
                    drag = Drag::Start;
                } else if (std::abs(c - kEndColumn) < kEndHit) {
                    drag = Drag::End;
                }
            }
            if (drag) {
                // The step runs at the press and at every move while the left button is held.
                CPoint at = where;
                dragStep(context, *drag, at);
                for (;;) {
                    context->doIdleStuff();
                    if ((context->getMouseButtons() & kLButton) == 0) break;
                    CPoint now;
                    context->getMouseLocation(now);
                    // A pointer at rest causes no new write, rendering or drawing.
                    if (now == at) continue;
                    at = now;
                    dragStep(context, *drag, at);
                }
            }
        }
    } else if (held == kRButton && ly <= kGraphBottom) {
        rightPress(lx, ly);
    }
    // Shows the result of a menu pick or right press, neither of which draws, and takes the drag's
    // numbers off the box.
    draw(context);
}

// Writes one pointer position into the fields, then draws with the readout. The position may lie
// outside the box during a drag; the clamps hold the amount and the middle column at their limits.
void ModMatrix::dragStep(CDrawContext* context, Drag drag, const CPoint& where) {
    SynthModel::Edit edit = model.edit();
    const int lx = where.x - offsetX;
    const int ly = where.y - offsetY;
    // Row 28 gives 100, the inverse of the drawing; rows below the graph give 0.
    const int amount = std::clamp(kGraphBottom - ly, 0, kMaxAmount);
    switch (drag) {
    case Drag::Middle: {
        const int midX = std::clamp(lx - kGraphLeft, kMinMidX, kMaxMidX);
        write(row(ModRow::MidX), midX);
        edit.renderModResponse(route);
        write(row(ModRow::MidY), amount);
        edit.renderModResponse(route);
        edit.unlock();  // drawing takes the lock itself
        drawWithReadout(context, true, midX, amount);
        break;
    }
    case Drag::Start:
        write(row(ModRow::StartAmount), amount);
        edit.renderModResponse(route);
        // For an LFO the other end mirrors this one, so the two amounts add up to kMaxAmount: a
        // start of 100 makes the end kMaxAmount - 100. Drag::End does the same the other way
        // round.
        if (isBipolarSource()) {
            write(row(ModRow::EndAmount), kMaxAmount - amount);
            edit.renderModResponse(route);
        }
        edit.unlock();  // drawing takes the lock itself
        drawWithReadout(context, true, 0, amount);
        break;
    case Drag::End:
        write(row(ModRow::EndAmount), amount);
        edit.renderModResponse(route);
        if (isBipolarSource()) {
            write(row(ModRow::StartAmount), kMaxAmount - amount);
            edit.renderModResponse(route);
        }
        edit.unlock();  // drawing takes the lock itself
        drawWithReadout(context, true, kEndColumn, amount);
        break;
    }
}

// Changes at most one handle per press and leaves the drawing to mouse. The order of the tests
// matters: the first match wins.
void ModMatrix::rightPress(int lx, int ly) {
    SynthModel::Edit edit = model.edit();
    const int e = lx - kLeftStripEdge;
    const int midX = field(row(ModRow::MidX));
    const int midY = field(row(ModRow::MidY));
    const int copies = field(row(ModRow::MidMultiplicity));
    const bool noteOrVelocity = isStaticSource(field(row(ModRow::Source)));
    // With multiplicity 0 there is no middle point to hit, so a press anywhere in the graph makes
    // one, even on an end handle. The end resets below are then out of reach until the point
    // exists.
    if (noteOrVelocity && copies == 0) {
        // A middle point where the press is.
        write(row(ModRow::MidX), std::clamp(e, kMinMidX, kMaxMidX));
        edit.renderModResponse(route);
        write(row(ModRow::MidY), std::clamp(kMaxAmount - ly, 0, kMaxAmount));
        edit.renderModResponse(route);
        write(row(ModRow::MidMultiplicity), 1);
        edit.renderModResponse(route);
    } else if (noteOrVelocity && std::abs(e - midX) < kMiddleHit &&
               std::abs(kGraphBottom - midY - ly) < kMiddleHit) {
        // Soft, tighter, sharp, gone.
        write(row(ModRow::MidMultiplicity),
              copies >= 1 && copies < kMaxMidMultiplicity ? copies + 1 : 0);
        edit.renderModResponse(route);
    } else if (std::abs(e) < kEndHit) {
        // Only the column counts here too. The start goes to the lowest amount, the end, in the
        // next case, to the highest.
        write(row(ModRow::StartAmount), 0);
        edit.renderModResponse(route);
    } else if (std::abs(e - kEndColumn) < kEndHit) {
        write(row(ModRow::EndAmount), kMaxAmount);
        edit.renderModResponse(route);
    }
}

// The title takes entry 0, so code n stands at entry n + 1: LFO 1, code 1, is entry 2. The
// rectangle has no size, as only the list that opens from it is wanted.
std::unique_ptr<COptionMenu> ModMatrix::makeMenu(Menu which, const CPoint& at) {
    auto menu = std::make_unique<COptionMenu>(CRect(at.x, at.y + kMenuDrop, at.x, at.y + kMenuDrop),
                                              menuListener, getTag(), nullptr, 0);
    menu->setScheme(&listScheme);
    if (which == Menu::Source) {
        menu->addEntry(kSourceTitle);
        for (std::string_view e : kModSourceTexts) menu->addEntry(e);
    } else {
        menu->addEntry(kDestinationTitle);
        for (std::string_view e : kModDestinationTexts) menu->addEntry(e);
    }
    return menu;
}

void ModMatrix::runMenu(CDrawContext* context, Menu which, CPoint& where) {
    CFrame* shown = getFrame();
    if (shown == nullptr) return;
    CPoint at;
    context->getMouseLocation(at);
    // The menu is owned here and the frame gets a bare pointer, so removeView must run before this
    // goes out of scope.
    std::unique_ptr<COptionMenu> menu = makeMenu(which, at);
    menu->setDirty(false);
    shown->addView(menu.get());
    menu->mouse(context, where, kLButton);
    const int picked = menu->getCurrent();
    shown->removeView(menu.get());
    if (picked <= 0) return;  // the title, or nothing picked
    // Taken only after the list has closed, so the model isn't held while the user chooses.
    SynthModel::Edit edit = model.edit();
    if (which == Menu::Source) {
        write(row(ModRow::Source), picked - 1);
        // A newly picked LFO keeps the start and gets its mirrored end, so the line is symmetric
        // at once: a start of 30 makes the end kMaxAmount - 30.
        if (isBipolarSource()) {
            write(row(ModRow::EndAmount), kMaxAmount - field(row(ModRow::StartAmount)));
            edit.renderModResponse(route);
        }
    } else {
        write(row(ModRow::Destination), picked - 1);
    }
}

}  // namespace Gui
