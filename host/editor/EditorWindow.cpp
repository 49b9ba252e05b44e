/*
 * Wraps one Xlib connection and one top-level window of fixed size. The constructor makes the
 * window unmapped, and show() maps it and waits for the server's answer. After that pump() turns a
 * close request or the window's destruction into two flags, which open() combines. A window asked
 * to close still exists, while a destroyed one does not, so resize(), capture() and the destructor
 * look at the destroyed flag alone. The two X error handlers apply to the whole process, not just
 * to this connection.
 */
#include "host/editor/EditorWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "host/core/HostError.h"

namespace Host {

namespace {

constexpr int kMapWaitMs = 5000;  // longest wait for the server to show the window
constexpr int kBitsPerChannel = 8;

// Plug-ins share this process's X error handler: an error from a call on a window that is
// already gone (a closed editor tidying up) must not end the host.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// Xlib ends the process itself if this kind of handler returns, so it prints the reason and exits
// here. std::exit does not unwind the stack: destructors of local objects, such as a running
// session, are not run.
[[noreturn]] int lostDisplay(Display*) {
    std::fprintf(stderr, "vornalux-host: error: lost the connection to the X display\n");
    std::exit(1);
}

// Where a channel's mask puts its bits: shift and width.
struct Channel {
    int shift = 0;
    int bits = 0;
    // Mask 0xFF0000 gives shift 16 and bits 8. A zero mask must return early, as the search for
    // its first set bit would never end; bits stays 0 and the channel reads as 0.
    explicit Channel(unsigned long mask) {
        if (mask == 0) {
            return;
        }
        while (((mask >> shift) & 1ul) == 0) {
            ++shift;
        }
        while (((mask >> (shift + bits)) & 1ul) != 0) {
            ++bits;
        }
    }
    // Brings a channel to 8 bits. Wider ones lose their low bits: 1023 of 10 bits becomes 255.
    // Narrower ones are scaled so that full stays full: of 5 bits, 31 becomes 255 and 16 becomes
    // 131.
    std::uint32_t value(unsigned long pixel) const {
        if (bits == 0) {
            return 0;
        }
        const unsigned long v = (pixel >> shift) & ((1ul << bits) - 1ul);
        return bits >= kBitsPerChannel
                   ? static_cast<std::uint32_t>(v >> (bits - kBitsPerChannel))
                   : static_cast<std::uint32_t>(v * 255ul / ((1ul << bits) - 1ul));
    }
};

int elapsedMs(std::chrono::steady_clock::time_point since) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - since)
                                .count());
}

}  // namespace

EditorWindow::EditorWindow(const char* displayName, int width, int height, const std::string& title)
    : windowWidth(std::clamp(width, 1, kMaxSide)), windowHeight(std::clamp(height, 1, kMaxSide)) {
    XSetErrorHandler(ignoreError);
    XSetIOErrorHandler(lostDisplay);
    display = XOpenDisplay(displayName);
    if (!display) {
        const char* name = displayName ? displayName : std::getenv("DISPLAY");
        throw HostError(std::string("cannot open X display ") + (name ? name : "(none)"));
    }
    const int screen = DefaultScreen(display);
    xWindow =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                            static_cast<unsigned>(windowWidth), static_cast<unsigned>(windowHeight),
                            0, BlackPixel(display, screen), BlackPixel(display, screen));
    // Brings the MapNotify that show() waits for and the DestroyNotify that pump() watches for.
    XSelectInput(display, xWindow, StructureNotifyMask);
    XStoreName(display, xWindow, title.c_str());
    XClassHint hint{};
    std::string name = "vornalux-host";
    // XClassHint takes non-const char pointers, hence the writable string instead of a literal.
    hint.res_name = name.data();
    hint.res_class = name.data();
    XSetClassHint(display, xWindow, &hint);
    deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Atom protocols[] = {deleteAtom};
    // With this protocol registered, the window manager sends a ClientMessage on close instead of
    // cutting the connection.
    XSetWMProtocols(display, xWindow, protocols, 1);
    setFixedSize();
}

EditorWindow::~EditorWindow() {
    if (!destroyed) {
        XDestroyWindow(display, xWindow);
    }
    XCloseDisplay(display);
}

// The window id itself travels as the pointer's value; it points to no memory.
void* EditorWindow::handle() const {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(xWindow));
}

// Equal minimum and maximum sizes ask the window manager not to let the user resize the window.
// The hints are built from windowWidth and windowHeight, so those must be set first.
void EditorWindow::setFixedSize() {
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = windowWidth;
    hints->min_height = hints->max_height = windowHeight;
    XSetWMNormalHints(display, xWindow, hints);
    XFree(hints);
}

void EditorWindow::show() {
    XMapRaised(display, xWindow);
    XFlush(display);
    const auto start = std::chrono::steady_clock::now();
    XEvent event;
    while (elapsedMs(start) < kMapWaitMs) {
        // Takes only the MapNotify out of the queue; other events stay there for pump().
        if (XCheckTypedWindowEvent(display, xWindow, MapNotify, &event)) {
            return;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        // Sleeps at most 50 ms at a time, so the overall limit is checked even when no event
        // comes.
        poll(&fd, 1, 50);
    }
    throw HostError("the X server did not show the editor's window");
}

void EditorWindow::resize(int width, int height) {
    width = std::clamp(width, 1, kMaxSide);
    height = std::clamp(height, 1, kMaxSide);
    // An unchanged size sends nothing to the server, so callers may repeat a size freely.
    if (destroyed || (width == windowWidth && height == windowHeight)) {
        return;
    }
    windowWidth = width;
    windowHeight = height;
    // The hints change before the resize request; otherwise the window manager could hold the
    // window to the old size.
    setFixedSize();
    XResizeWindow(display, xWindow, static_cast<unsigned>(windowWidth),
                  static_cast<unsigned>(windowHeight));
    XFlush(display);
}

bool EditorWindow::pump(int timeoutMs) {
    // Events may already sit in Xlib's own queue, where poll() on the socket cannot see them, so
    // XPending is asked first. It also flushes requests not yet sent.
    if (XPending(display) == 0 && timeoutMs > 0) {
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, timeoutMs);
    }
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && event.xclient.window == xWindow &&
            static_cast<Atom>(event.xclient.data.l[0]) == deleteAtom) {
            // Only notes the request. The window stays, so the editor inside can be closed before
            // its parent goes.
            closed = true;
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == xWindow) {
            destroyed = true;
        }
    }
    return open();
}

WindowPixels EditorWindow::capture() {
    if (destroyed) {
        throw HostError("the editor's window is gone: nothing to read back");
    }
    // Waits for the requests of this connection only, not for drawing sent over another one.
    XSync(display, False);
    XImage* image = XGetImage(display, xWindow, 0, 0, static_cast<unsigned>(windowWidth),
                              static_cast<unsigned>(windowHeight), AllPlanes, ZPixmap);
    // An X error, as for a window that is not viewable, goes to ignoreError and shows up here as a
    // null image.
    if (!image) {
        throw HostError("cannot read the editor's window back from the X server");
    }
    const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    WindowPixels pixels;
    pixels.width = windowWidth;
    pixels.height = windowHeight;
    pixels.rgb.resize(static_cast<std::size_t>(windowWidth) *
                      static_cast<std::size_t>(windowHeight));
    for (int y = 0; y < windowHeight; ++y) {
        for (int x = 0; x < windowWidth; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // The masks make this independent of the visual: with a red mask of 0xF800, pixel
            // 0xF800 becomes 0x00FF0000.
            pixels.rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(windowWidth) +
                       static_cast<std::size_t>(x)] =
                red.value(p) << 16 | green.value(p) << 8 | blue.value(p);
        }
    }
    XDestroyImage(image);
    return pixels;
}

}  // namespace Host
