/*
 * Runs a plug-in and its editor by the steady clock. The constructor configures and resumes the
 * plug-in before it opens the editor; the destructor closes the editor first and suspends the
 * plug-in last. In between, the caller repeats service(), which handles window events until the
 * idle time is reached and then does one round of idle call, size check and silent audio. The size
 * callback handed to the plug-in's host points back into the session, so it must be removed before
 * the session ends.
 */
#include "host/editor/EditorSession.h"

#include <algorithm>
#include <filesystem>

#include "host/core/HostError.h"

namespace Host {

namespace {

// The pointers hold only while the inner vectors are neither resized nor replaced, so the
// constructor sizes the buffers first.
std::vector<float*> pointers(std::vector<std::vector<float>>& channels) {
    std::vector<float*> out;
    out.reserve(channels.size());
    for (auto& channel : channels) {
        out.push_back(channel.data());
    }
    return out;
}

std::string windowTitle(Plugin& plugin) {
    std::string name = plugin.text(effGetEffectName);
    if (name.empty()) {
        name = plugin.text(effGetProductString);
    }
    if (name.empty()) {
        name = std::filesystem::path(plugin.path()).filename().string();
    }
    return name + " - vornalux-host";
}

}  // namespace

EditorSession::EditorSession(Plugin& plugin, const char* displayName, std::optional<int> program)
    : hostedPlugin(plugin) {
    // Both checks come before the plug-in is changed or resumed, so these two errors leave nothing
    // to undo.
    if (!plugin.hasFlag(effFlagsHasEditor)) {
        throw HostError("the plug-in has no editor (no effFlagsHasEditor)");
    }
    if (program) {
        const int count = plugin.effect().numPrograms;
        if (*program < 0 || *program >= count) {
            throw UsageError("program " + std::to_string(*program) +
                             " is out of range: the plug-in has " + std::to_string(count) +
                             " programs");
        }
    }
    plugin.setSampleRate(kSampleRate);
    plugin.setBlockSize(kBlockFrames);
    if (program) {
        plugin.setProgram(*program);
    }
    // At least one channel each way, so that no plug-in is handed a null channel array.
    const auto channels = [](VstInt32 count) {
        return static_cast<std::size_t>(std::max(count, 1));
    };
    inputs.assign(channels(plugin.effect().numInputs), std::vector<float>(kBlockFrames, 0.0f));
    outputs.assign(channels(plugin.effect().numOutputs), std::vector<float>(kBlockFrames, 0.0f));
    inputPointers = pointers(inputs);
    outputPointers = pointers(outputs);
    plugin.resume();

    // Some editors tell their size only once open: the window follows at the first service.
    const Size size = editorSize().value_or(Size{kFallbackWidth, kFallbackHeight});
    editorWindow =
        std::make_unique<EditorWindow>(displayName, size.width, size.height, windowTitle(plugin));
    // Editors may ask for their size while they open.
    plugin.host().setWindowSizer(
        [this](int width, int height) { return sizeWindow(width, height); });
    // The window and the size callback are both in place by now, because sizeWindow() uses
    // editorWindow and may be called during this dispatch.
    plugin.dispatch(effEditOpen, 0, 0, editorWindow->handle());
    editorOpen = true;
    // Asked again because opening can change the answer; service() compares later rectangles with
    // this one.
    lastEditorSize = editorSize();
    if (lastEditorSize) {
        editorWindow->resize(lastEditorSize->width, lastEditorSize->height);
    }
    try {
        editorWindow->show();
    } catch (...) {
        // The destructor does not run for a half-built session.
        plugin.dispatch(effEditClose);
        // The callback holds this, which is no longer valid once the exception leaves the
        // constructor.
        plugin.host().setWindowSizer({});
        throw;
    }
    // Both clocks start after show(), so the wait for the window does not count as audio that is
    // due.
    started = lastIdle = std::chrono::steady_clock::now();
}

EditorSession::~EditorSession() {
    if (editorOpen) {
        hostedPlugin.dispatch(effEditClose);
    }
    // Removed after effEditClose, so that a size request made while closing still finds the
    // window, and before the reset that would leave sizeWindow() without one.
    hostedPlugin.host().setWindowSizer({});
    editorWindow.reset();
    hostedPlugin.suspend();
}

// A null, empty or oversized rectangle counts as no answer. Left 10 and right 650 give a width of
// 640.
std::optional<EditorSession::Size> EditorSession::editorSize() {
    ERect* rect = nullptr;
    hostedPlugin.dispatch(effEditGetRect, 0, 0, &rect);
    if (!rect) {
        return std::nullopt;
    }
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    if (width <= 0 || height <= 0 || width > EditorWindow::kMaxSide ||
        height > EditorWindow::kMaxSide) {
        return std::nullopt;
    }
    return Size{width, height};
}

bool EditorSession::service() {
    using namespace std::chrono;
    const auto next = lastIdle + milliseconds(kIdleIntervalMs);
    // If the last idle call was 10 ms ago, this waits up to 15 ms. An overdue turn gives a
    // negative number, raised to 0, so that pump() only handles what is already there.
    const auto wait = duration_cast<milliseconds>(next - steady_clock::now()).count();
    if (!editorWindow->pump(static_cast<int>(std::max<decltype(wait)>(wait, 0)))) {
        return false;
    }
    // An event ended the wait early. Going back to the caller keeps busy input from speeding up
    // the idle calls.
    if (steady_clock::now() < next) {
        return true;
    }
    // Counts from now and not from next, so a late turn is not followed by a burst of idle calls.
    lastIdle = steady_clock::now();
    hostedPlugin.dispatch(effEditIdle);
    // An editor whose rectangle changed gets a window of the new size. Only a change counts, so
    // that a size asked for with audioMasterSizeWindow stays while the rectangle stays too.
    const auto size = editorSize();
    if (size && (!lastEditorSize || size->width != lastEditorSize->width ||
                 size->height != lastEditorSize->height)) {
        editorWindow->resize(size->width, size->height);
    }
    // Stored even when empty: the next valid rectangle then counts as a change.
    lastEditorSize = size;
    processSilence();
    return editorWindow->open();
}

// Leaves lastEditorSize alone, since that records the editor's rectangle and not the window's
// size.
bool EditorSession::sizeWindow(int width, int height) {
    if (width <= 0 || height <= 0 || width > EditorWindow::kMaxSide ||
        height > EditorWindow::kMaxSide || !editorWindow->open()) {
        return false;
    }
    editorWindow->resize(width, height);
    return true;
}

void EditorSession::processSilence() {
    using namespace std::chrono;
    const double seconds = duration<double>(steady_clock::now() - started).count();
    const auto due = static_cast<std::int64_t>(seconds * kSampleRate);
    // With 25 ms gone, 1102 frames are due, so three blocks run and the position becomes 1536. At
    // 50 ms, 2205 are due and two more blocks reach 2560.
    for (int block = 0; block < kMaxBlocksPerService && framesProcessed < due; ++block) {
        hostedPlugin.host().setTransport(framesProcessed, false);
        hostedPlugin.processBlock(inputPointers.data(), outputPointers.data(), kBlockFrames);
        framesProcessed += kBlockFrames;
    }
    // After a long stall (a modal drag inside the editor) the transport skips ahead.
    framesProcessed = std::max(framesProcessed, due - kBlockFrames);
}

}  // namespace Host
