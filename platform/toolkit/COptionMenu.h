// A menu of text entries showing the selected one; a left press opens a pop-up list of all
// entries in which the user picks one. An entry "-" is a separator: it takes a place in the list
// but cannot be picked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/CParamDisplay.h"

class COptionMenuScheme;

class COptionMenu : public CParamDisplay {
public:
    COptionMenu(const CRect& size, CControlListener* listener, long tag,
                CBitmap* background = nullptr, int style = 0);

    bool addEntry(std::string_view text);
    int getNbEntries() const { return static_cast<int>(entries.size()); }
    // The entry's text, empty outside 0..n-1.
    std::string_view getEntry(int index) const;
    bool isSeparator(int index) const { return getEntry(index) == "-"; }
    int getCurrent() const { return current.load(std::memory_order_relaxed); }
    bool setCurrent(int index);

    // x as an entry index, truncated; values naming no entry change nothing. Any thread.
    void setValue(float x) override;
    void draw(CDrawContext* context) override;
    // Opens the pop-up list below the menu and waits until an entry is picked or the list is
    // given up; a pick becomes the value and is told to the listener.
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

    // Where the pop-up list opens: below the menu's left edge, moved to stay inside the frame;
    // and the place of one entry in it.
    CRect popupRect() const;
    CRect popupItemRect(int index) const;

    void setScheme(COptionMenuScheme* s) { scheme = s; }
    COptionMenuScheme* getScheme() const { return scheme; }

private:
    std::vector<std::string> entries;
    std::atomic<int> current{0};
    COptionMenuScheme* scheme = nullptr;  // not owned; null draws the toolkit's default list
};
