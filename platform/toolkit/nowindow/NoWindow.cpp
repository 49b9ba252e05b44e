#include "platform/toolkit/PlatformWindow.h"

// No window system in this build: every frame stays off-screen.
std::unique_ptr<PlatformWindow> createPlatformWindow(CFrame&, void*) { return nullptr; }
