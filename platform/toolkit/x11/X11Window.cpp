// The editor's window on X11: a child of the host's window, drawn from the frame's back buffer
// and serviced from the frame's idle cycle (the host's effEditIdle). It opens its own display
// connection, used only on the user-interface thread; another thread only writes to its wake-up
// counter, which a modal loop's wait watches beside the connection.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/toolkit/CFrame.h"
#include "platform/toolkit/PlatformWindow.h"

namespace {

// X has no wheel event in its core protocol: each notch arrives as a press of button 4 or 5, which
// pumpEvents turns into a distance of +1 or -1.
constexpr int kWheelUp = 4;
constexpr int kWheelDown = 5;

// Translates an X state mask into the toolkit's bits. Both the button events and the XQueryPointer
// poll pass through here, so a press and a later buttons() call describe modifiers in the same
// way. Mod1 is reported as Alt.
long buttonBits(unsigned int state) {
    long bits = 0;
    if (state & Button1Mask) bits |= kLButton;
    if (state & Button2Mask) bits |= kMButton;
    if (state & Button3Mask) bits |= kRButton;
    if (state & ShiftMask) bits |= kShift;
    if (state & ControlMask) bits |= kControl;
    if (state & Mod1Mask) bits |= kAlt;
    return bits;
}

long pressedButton(unsigned int button) {
    switch (button) {
    case Button1:
        return kLButton;
    case Button2:
        return kMButton;
    case Button3:
        return kRButton;
    default:
        return 0;
    }
}

class X11Window : public PlatformWindow {
public:
    X11Window(CFrame& frame, Display* display, ::Window parent)
        : frame(frame), display(display), width(frame.getViewSize().width()),
          height(frame.getViewSize().height()) {
        const int screen = DefaultScreen(display);
        window = XCreateSimpleWindow(display, parent, 0, 0, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                                     BlackPixel(display, screen));
        // Motion with a hint: one event after each pointer query, enough to end a modal loop's
        // wait when the mouse moves, without a stream of events while it moves.
        XSelectInput(display, window,
                     ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask |
                         PointerMotionMask | PointerMotionHintMask);
        escapeKey = XKeysymToKeycode(display, XK_Escape);
        wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        gc = XCreateGC(display, window, 0, nullptr);
        Visual* visual = DefaultVisual(display, screen);
        const int depth = DefaultDepth(display, screen);
        // The back buffer's words are 0x00RRGGBB, which a 24-bit true-colour visual takes as is.
        directPixels = depth >= 24 && visual->red_mask == 0xFF0000 &&
                       visual->green_mask == 0x00FF00 && visual->blue_mask == 0x0000FF;
        image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                             static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
                             width * 4);
        XMapWindow(display, window);
        XFlush(display);
    }

    ~X11Window() override {
        if (image != nullptr) {
            image->data = nullptr;  // the pixels belong to the frame
            XDestroyImage(image);
        }
        XFreeGC(display, gc);
        if (!destroyed) XDestroyWindow(display, window);
        XCloseDisplay(display);
        if (wakeFd >= 0) ::close(wakeFd);
    }

    // Maps the window's corner (0, 0) into root coordinates with a round trip to the server. After
    // destruction the answer is (0, 0).
    CPoint screenOrigin() override {
        int x = 0;
        int y = 0;
        ::Window child = 0;
        if (!destroyed) {
            XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y,
                                  &child);
        }
        return {x, y};
    }

    void present(const Image& pixels, const CRect& area) override {
        // The image's geometry and stride were set for width by height, so a buffer of another
        // size would be read with wrong row offsets. Such a call paints nothing.
        if (destroyed || image == nullptr || pixels.width() != width || pixels.height() != height) {
            return;
        }
        CRect r = area;
        r.bound(pixels.bounds());
        if (r.isEmpty()) return;
        if (directPixels) {
            // XPutImage only reads the pixels; the cast is needed because XImage holds a non-const
            // pointer.
            image->data = reinterpret_cast<char*>(const_cast<Image&>(pixels).words());
        } else {
            // One word per pixel matches the image's stride. The whole buffer is cleared, but only
            // the clipped area is converted, and only that area is sent.
            converted.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
            image->data = reinterpret_cast<char*>(converted.data());
            for (int y = r.top; y < r.bottom; ++y) {
                for (int x = r.left; x < r.right; ++x) {
                    const CColor c = pixels.at(x, y);
                    XPutPixel(image, x, y, colourPixel(c));
                }
            }
        }
        XPutImage(display, window, gc, image, r.left, r.top, r.left, r.top,
                  static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()));
        // The borrowed pointer is dropped at once, so the image never keeps an address the frame
        // or the vector may later reallocate.
        image->data = nullptr;
        XFlush(display);
    }

    void pumpEvents(bool dispatchInput) override {
        while (!destroyed && XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            switch (e.type) {
            case Expose:
                present(frame.backBuffer(),
                        CRect(e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                              e.xexpose.y + e.xexpose.height));
                break;
            case ButtonPress: {
                const long button = pressedButton(e.xbutton.button);
                if (!dispatchInput) {
                    // A modal loop reads the buttons by asking; a tap can come and go between
                    // two of its questions, so the next answer still tells of it.
                    pressedUnseen |= button;
                    break;
                }
                const CPoint where(e.xbutton.x, e.xbutton.y);
                if (e.xbutton.button == kWheelUp || e.xbutton.button == kWheelDown) {
                    frame.wheel(where, e.xbutton.button == kWheelUp ? 1.0f : -1.0f);
                } else if (button != 0) {
                    // The loop this press may start begins with no earlier press in hand.
                    pressedUnseen = 0;
                    frame.mouseDown(where, buttonBits(e.xbutton.state) | button);
                }
                break;
            }
            case DestroyNotify:
                if (e.xdestroywindow.window == window) destroyed = true;
                break;
            default:
                break;
            }
        }
    }

    void waitForEvents(int timeoutMs) override {
        if (destroyed) return;
        // Events already read (a pointer query reads all that have arrived) need no waiting.
        if (XPending(display) > 0) return;
        pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const nfds_t count = wakeFd >= 0 ? 2 : 1;
        if (poll(watched, count, timeoutMs) > 0 && count == 2 && (watched[1].revents & POLLIN)) {
            eventfd_t taken = 0;
            eventfd_read(wakeFd, &taken);
        }
    }

    void wake() override {
        if (wakeFd >= 0) eventfd_write(wakeFd, 1);
    }

    bool escapeHeld() override {
        if (destroyed || escapeKey == 0) return false;
        char keys[32] = {};
        XQueryKeymap(display, keys);
        return (keys[escapeKey / 8] & (1 << (escapeKey % 8))) != 0;
    }

    long buttons() override {
        ::Window root = 0;
        ::Window child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int state = 0;
        if (destroyed ||
            !XQueryPointer(display, window, &root, &child, &rx, &ry, &wx, &wy, &state)) {
            return 0;
        }
        return buttonBits(state) | std::exchange(pressedUnseen, 0);
    }

    CPoint screenPosition() override {
        ::Window root = 0;
        ::Window child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int state = 0;
        // The result can be ignored: the root coordinates are filled in even when the pointer is
        // on another screen. They stay (0, 0) once the window is gone.
        if (!destroyed) XQueryPointer(display, window, &root, &child, &rx, &ry, &wx, &wy, &state);
        return {rx, ry};
    }

    bool alive() override { return !destroyed; }

private:
    unsigned long colourPixel(CColor c) const {
        Visual* v = DefaultVisual(display, DefaultScreen(display));
        auto place = [](unsigned long mask, std::uint8_t value) {
            if (mask == 0) return 0ul;
            int shift = 0;
            while (((mask >> shift) & 1ul) == 0) ++shift;
            int bits = 0;
            while (((mask >> (shift + bits)) & 1ul) != 0) ++bits;
            return (static_cast<unsigned long>(value) >> (8 - std::min(bits, 8))) << shift;
        };
        return place(v->red_mask, c.red) | place(v->green_mask, c.green) |
               place(v->blue_mask, c.blue);
    }

    CFrame& frame;
    Display* display;
    ::Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    std::vector<std::uint32_t> converted;  // pixels in the visual's layout, when it differs
    int width;
    int height;
    bool directPixels = true;
    bool destroyed = false;
    KeyCode escapeKey = 0;
    int wakeFd = -1;         // an eventfd: written by wake, drained by waitForEvents
    long pressedUnseen = 0;  // buttons pressed in a modal loop since its last question
};

}  // namespace

std::unique_ptr<PlatformWindow> createPlatformWindow(CFrame& frame, void* parent) {
    // X refuses windows of zero width or height, so an empty view gets no window at all.
    if (parent == nullptr || frame.getViewSize().isEmpty()) return nullptr;
    // A null name selects the display given by the DISPLAY environment variable.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    // The host passes the window id itself in the pointer's bits; it is not an address and must
    // not be dereferenced.
    const auto parentWindow = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(parent));
    return std::make_unique<X11Window>(frame, display, parentWindow);
}
