/*
 * Stores the entries and the selected index, and runs the pop-up list as a modal loop inside the
 * mouse call. The list is a temporary view placed on top of the frame; popupRect and popupItemRect
 * supply its geometry, the scheme its look. Its track method polls buttons, position and Escape
 * between idle turns until it has an entry index or kNoItem. Only a real pick reaches setValue and
 * then the listener.
 */
#include "platform/toolkit/COptionMenu.h"

#include <algorithm>
#include <cmath>

#include "platform/toolkit/CBitmap.h"
#include "platform/toolkit/CDrawContext.h"
#include "platform/toolkit/CFrame.h"
#include "platform/toolkit/COptionMenuScheme.h"
#include "platform/toolkit/PointerInput.h"
#include "platform/toolkit/TextRenderer.h"

namespace {

constexpr int kItemHeight = 16;
constexpr int kSeparatorHeight = 7;
constexpr int kListPadding = 2;  // border and margin above the first and below the last item
constexpr int kExtraWidth = 30;  // check column and right margin beside the widest text
constexpr int kNoItem = -1;

// The pop-up list of a menu while it is open: laid out below the menu, kept inside the frame.
class PopupList : public CView {
public:
    // The places are computed once, as each popupItemRect call measures all the texts again. The
    // entries must therefore stay unchanged while the list is open, because itemRect indexes this
    // snapshot unchecked.
    PopupList(const COptionMenu& menu, COptionMenuScheme& scheme)
        : CView(menu.popupRect()), menu(menu), scheme(scheme) {
        for (int i = 0; i < menu.getNbEntries(); ++i) rects.push_back(menu.popupItemRect(i));
    }

    CRect itemRect(int i) const { return rects[static_cast<std::size_t>(i)]; }

    // The pickable entry under p, or kNoItem.
    int itemAt(const CPoint& p) const {
        for (int i = 0; i < menu.getNbEntries(); ++i) {
            if (itemRect(i).pointInside(p)) return menu.isSeparator(i) ? kNoItem : i;
        }
        return kNoItem;
    }

    void draw(CDrawContext* context) override {
        scheme.drawBackground(context, size);
        const bool checks = (menu.getStyle() & kCheckStyle) != 0;
        for (int i = 0; i < menu.getNbEntries(); ++i) {
            // The states are bits that combine: the checked entry under the pointer gets 1 | 2 =
            // 3.
            int state = COptionMenuScheme::kNormal;
            if (i == hover) state |= COptionMenuScheme::kHighlighted;
            if (checks && i == menu.getCurrent()) state |= COptionMenuScheme::kChecked;
            scheme.drawItem(context, itemRect(i), menu.getEntry(i), state);
        }
        setDirty(false);
    }

    void hoverAt(const CPoint& p) {
        const int item = itemAt(p);
        if (item != hover) {
            hover = item;
            redraw();
        }
    }

    // Waits for the pick: a release over an entry picks it; a release elsewhere leaves the list
    // open for a click; a click outside the list, Escape, or the end of all input (the editor
    // closing) gives it up.
    int track(CDrawContext* context) {
        CPoint p;
        // First phase: the press that opened the menu may still be held, so press, drag and
        // release picks in one gesture.
        while ((context->getMouseButtons() & kAnyButton) != 0) {
            if (context->escapeHeld()) return kNoItem;
            context->getMouseLocation(p);
            hoverAt(p);
            context->doIdleStuff();
        }
        // Buttons also read as up once the frame is closing, so this must come before the release
        // is taken as a pick.
        if (context->escapeHeld() || context->inputEnded()) return kNoItem;
        context->getMouseLocation(p);
        if (itemAt(p) != kNoItem) return itemAt(p);
        // Second phase: the list stays open with no button down and waits for a complete click.
        // The point of release decides, not the point of press; a release on a separator or the
        // border keeps waiting.
        for (;;) {
            if (context->escapeHeld() || context->inputEnded()) return kNoItem;
            context->getMouseLocation(p);
            hoverAt(p);
            if ((context->getMouseButtons() & kAnyButton) != 0) {
                while ((context->getMouseButtons() & kAnyButton) != 0) {
                    if (context->escapeHeld()) return kNoItem;
                    context->getMouseLocation(p);
                    hoverAt(p);
                    context->doIdleStuff();
                }
                if (context->escapeHeld() || context->inputEnded()) return kNoItem;
                context->getMouseLocation(p);
                if (!size.pointInside(p)) return kNoItem;
                if (itemAt(p) != kNoItem) return itemAt(p);
            }
            context->doIdleStuff();
        }
    }

private:
    const COptionMenu& menu;
    COptionMenuScheme& scheme;
    std::vector<CRect> rects;  // the entries' places, top to bottom
    int hover = kNoItem;
};

}  // namespace

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, long tag,
                         CBitmap* background, int style)
    : CParamDisplay(size, background, style) {
    setListener(listener);
    setTag(tag);
}

bool COptionMenu::addEntry(std::string_view text) {
    entries.emplace_back(text);
    return true;
}

// The result points into the stored string, so a later addEntry, which may move the strings, can
// leave it dangling.
std::string_view COptionMenu::getEntry(int index) const {
    if (index < 0 || index >= getNbEntries()) return {};
    return entries[static_cast<std::size_t>(index)];
}

bool COptionMenu::setCurrent(int index) {
    if (index < 0 || index >= getNbEntries()) return false;
    setValue(static_cast<float>(index));
    return true;
}

void COptionMenu::setValue(float x) {
    // NaN would pass both range comparisons below, and converting it to int is undefined.
    if (!std::isfinite(x)) return;
    // With three entries, 2.9 selects entry 2 and 3.0 is refused; an empty menu refuses
    // everything.
    const float idx = std::trunc(x);
    if (idx < 0.0f || idx >= static_cast<float>(getNbEntries())) return;
    current.store(static_cast<int>(idx), std::memory_order_relaxed);
    CControl::setValue(x);
    setDirty();
}

CRect COptionMenu::popupRect() const {
    // The same default font as the fallback scheme in mouse, so the measured width fits the text
    // drawn.
    const CFont listFont = scheme != nullptr ? scheme->font : COptionMenuScheme().font;
    int width = size.width();
    int height = 2 * kListPadding;
    for (int i = 0; i < getNbEntries(); ++i) {
        width = std::max(width, measureText(getEntry(i), listFont, kNormalFace) + kExtraWidth);
        height += isSeparator(i) ? kSeparatorHeight : kItemHeight;
    }
    CRect r(size.left, size.bottom, size.left + width, size.bottom + height);
    if (frame != nullptr) {
        const CRect area = frame->getViewSize();
        // Example: text, separator, text gives 4 + 16 + 7 + 16 = 43 pixels. Below a menu ending at
        // 180 in a frame from 0 to 200, the list would reach 223, so it moves up by 23 to
        // 157..200. A list taller than the frame starts at the frame's top and runs over its
        // bottom.
        if (r.bottom > area.bottom) r.offset(0, std::max(area.top, area.bottom - height) - r.top);
        if (r.right > area.right) r.offset(std::max(area.left, area.right - width) - r.left, 0);
    }
    return r;
}

CRect COptionMenu::popupItemRect(int index) const {
    const CRect list = popupRect();
    // Continuing that example, entry 2 starts at 157 + 2 + 16 + 7 = 182 and ends at 198, leaving
    // the bottom padding.
    int top = list.top + kListPadding;
    for (int k = 0; k < index && k < getNbEntries(); ++k) {
        top += isSeparator(k) ? kSeparatorHeight : kItemHeight;
    }
    const int h = isSeparator(index) ? kSeparatorHeight : kItemHeight;
    return {list.left + 1, top, list.right - 1, top + h};
}

void COptionMenu::draw(CDrawContext* context) { drawText(context, getEntry(getCurrent())); }

void COptionMenu::mouse(CDrawContext* context, CPoint& where, long buttons) {
    if (!getMouseEnabled()) return;
    if (buttons == -1) buttons = context->getMouseButtons();
    if ((buttons & kLButton) == 0 || entries.empty() || frame == nullptr) return;
    (void)where;
    // Kept locally because the idle turns in track run other code that could detach this menu and
    // clear its frame; the list must still leave the frame it joined.
    CFrame* shown = frame;
    COptionMenuScheme fallback;
    PopupList list(*this, scheme != nullptr ? *scheme : fallback);
    shown->addView(&list);
    shown->drawView(&list);
    const int picked = list.track(context);
    const CRect covered = list.getViewSize();
    // The frame holds a bare pointer to this stack object, so it has to go before the function
    // returns, and before the redraw, which would otherwise paint the list again.
    shown->removeView(&list);
    shown->redrawRect(covered);
    if (picked == kNoItem) return;
    // The value comes first, so the listener already reads the new entry. Picking the current
    // entry again notifies too.
    setValue(static_cast<float>(picked));
    notifyListener(context);
}
