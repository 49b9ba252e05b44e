// The editor's window on Windows: a child of the host's window. The host's message loop delivers
// its messages; presses go to the frame from the window procedure, paints copy the frame's back
// buffer, and the modal loops of the controls read the mouse from the system. While a press is
// handled the window holds the mouse capture, so that moves and releases anywhere are its
// messages and end a modal loop's wait.
#include <windows.h>
#include <windowsx.h>

#include <cstdint>
#include <utility>

#include "platform/toolkit/AEffGUIEditor.h"
#include "platform/toolkit/CFrame.h"
#include "platform/toolkit/PlatformWindow.h"

namespace {

constexpr const char* kClassName = "VornaluxEditorWindow";
constexpr int kEditorSlot = 0;  // the window's extra bytes: its frame's editor

// An address inside this module, for the module's own instance handle.
void moduleAnchor() {}

// Finds the module holding this code from the address of one of its functions; in a library loaded
// by a host, GetModuleHandle(nullptr) would name the host's program instead. The reference count
// stays unchanged, so there is nothing to release.
HINSTANCE moduleInstance() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&moduleAnchor), &module);
    return module;
}

bool held(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

// The button a press message stands for (the system has already swapped them for a left-handed
// mouse), or 0 for any other message.
long pressedButton(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
        return kLButton;
    case WM_MBUTTONDOWN:
        return kMButton;
    case WM_RBUTTONDOWN:
        return kRButton;
    default:
        return 0;
    }
}

class Win32Window : public PlatformWindow {
public:
    Win32Window(CFrame& frame, HWND parent)
        : frame(frame), wakeEvent(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
        const CRect size = frame.getViewSize();
        hwnd =
            CreateWindowExA(0, kClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                            size.width(), size.height(), parent, nullptr, moduleInstance(), this);
    }

    ~Win32Window() override {
        if (hwnd != nullptr) {
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            // Only the window's own thread may destroy it: an editor closed from another thread
            // leaves that to the window's next message.
            if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) {
                DestroyWindow(hwnd);
            } else {
                PostMessageA(hwnd, WM_CLOSE, 0, 0);
            }
        }
        if (wakeEvent != nullptr) CloseHandle(wakeEvent);
    }

    bool created() const { return hwnd != nullptr; }

    CPoint screenOrigin() override {
        POINT p{0, 0};
        if (hwnd != nullptr) ClientToScreen(hwnd, &p);
        return {p.x, p.y};
    }

    void present(const Image& pixels, const CRect& area) override {
        if (hwnd == nullptr) return;
        HDC dc = GetDC(hwnd);
        paint(dc, pixels, area);
        ReleaseDC(hwnd, dc);
    }

    // Inside a modal loop: paints and other messages of this window, never its mouse presses.
    void pumpEvents(bool dispatchInput) override {
        if (dispatchInput || hwnd == nullptr) return;  // the host's loop serves the window
        MSG msg;
        while (PeekMessageA(&msg, hwnd, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
            pressedUnseen |= pressedButton(msg.message);
        }
        while (PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    // Only messages that arrive from now on end the wait: the host's own, left in the queue by
    // pumpEvents, do not.
    void waitForEvents(int timeoutMs) override {
        if (hwnd == nullptr) return;
        const DWORD handles = wakeEvent != nullptr ? 1 : 0;
        MsgWaitForMultipleObjects(handles, &wakeEvent, FALSE, static_cast<DWORD>(timeoutMs),
                                  QS_ALLINPUT);
    }

    void wake() override {
        if (wakeEvent != nullptr) SetEvent(wakeEvent);
    }

    bool escapeHeld() override { return hwnd != nullptr && held(VK_ESCAPE); }

    long buttons() override {
        const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
        long bits = 0;
        if (held(swapped ? VK_RBUTTON : VK_LBUTTON)) bits |= kLButton;
        if (held(VK_MBUTTON)) bits |= kMButton;
        if (held(swapped ? VK_LBUTTON : VK_RBUTTON)) bits |= kRButton;
        if (held(VK_SHIFT)) bits |= kShift;
        if (held(VK_CONTROL)) bits |= kControl;
        if (held(VK_MENU)) bits |= kAlt;
        return bits | std::exchange(pressedUnseen, 0);
    }

    CPoint screenPosition() override {
        POINT p{0, 0};
        GetCursorPos(&p);
        return {p.x, p.y};
    }

    // False once the window is gone, which lets a loop waiting for the mouse give up.
    bool alive() override { return hwnd != nullptr && IsWindow(hwnd); }

    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            auto* created = static_cast<Win32Window*>(create->lpCreateParams);
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
            // The editor outlives its windows; it is kept apart from the window object, which an
            // editor closed from another thread may release at any time.
            SetWindowLongPtrA(hwnd, kEditorSlot,
                              reinterpret_cast<LONG_PTR>(created->frame.getEditor()));
        }
        if (GetWindowLongPtrA(hwnd, GWLP_USERDATA) != 0) {
            // The frame in use: an editor closed from another thread meanwhile waits for it.
            AEffGUIEditor::FrameUse use(
                reinterpret_cast<AEffGUIEditor*>(GetWindowLongPtrA(hwnd, kEditorSlot)));
            auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
            LRESULT result = 0;
            if (self != nullptr && self->handle(message, wParam, lParam, result)) return result;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

private:
    bool handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        const CPoint where(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        switch (message) {
        case WM_ERASEBKGND:
            result = 1;
            return true;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            paint(dc, frame.backBuffer(),
                  CRect(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom));
            EndPaint(hwnd, &ps);
            return true;
        }
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
            press(where, pressedButton(message));
            return true;
        case WM_MOUSEWHEEL: {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // screen coordinates
            ScreenToClient(hwnd, &p);
            frame.wheel(CPoint(p.x, p.y),
                        static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA);
            return true;
        }
        case WM_DESTROY:
            hwnd = nullptr;
            return false;
        default:
            return false;
        }
    }

    void press(const CPoint& where, long button) {
        // A press inside a modal loop is that loop's: its next look at the buttons sees it.
        if (pressing) {
            pressedUnseen |= button;
            return;
        }
        pressing = true;
        pressedUnseen = 0;
        SetCapture(hwnd);
        frame.mouseDown(where, buttons() | button);
        if (GetCapture() == hwnd) ReleaseCapture();
        pressing = false;
    }

    // Copies whole rows of the area: a top-down picture of the rows from area.top on.
    static void paint(HDC dc, const Image& pixels, const CRect& area) {
        CRect r = area;
        r.bound(pixels.bounds());
        if (r.isEmpty()) return;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = pixels.width();
        info.bmiHeader.biHeight = -r.height();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // For rows 40 to 60, the source pointer starts at row 40, the header describes just 20
        // rows, and they land at y 40 of the window. The header keeps the image's full width
        // because that is the row length in memory.
        SetDIBitsToDevice(dc, 0, r.top, static_cast<DWORD>(pixels.width()),
                          static_cast<DWORD>(r.height()), 0, 0, 0, static_cast<UINT>(r.height()),
                          pixels.row(r.top), &info, DIB_RGB_COLORS);
    }

    CFrame& frame;
    HWND hwnd = nullptr;
    HANDLE wakeEvent = nullptr;  // set by wake, from any thread
    bool pressing = false;
    // Buttons pressed in a modal loop since its last look: the loop reads the buttons held now,
    // and a tap can come and go between two looks.
    long pressedUnseen = 0;
};

bool registerClass() {
    static const bool registered = [] {
        WNDCLASSA wc{};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = &Win32Window::procedure;
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.hInstance = moduleInstance();
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

}  // namespace

std::unique_ptr<PlatformWindow> createPlatformWindow(CFrame& frame, void* parent) {
    // Registration is tested last, so it runs only when there is a parent and a size to show.
    if (parent == nullptr || frame.getViewSize().isEmpty() || !registerClass()) return nullptr;
    auto window = std::make_unique<Win32Window>(frame, static_cast<HWND>(parent));
    // On failure the unique_ptr destroys the object, whose destructor skips the null hwnd.
    if (!window->created()) return nullptr;
    return window;
}
