// One VST 2 plug-in instance loaded from a module, driven through the binary interface only.
// Guards against plug-ins that bend the rules: short AEffect records, long strings, early calls.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/core/HostContext.h"
#include "host/core/SharedLibrary.h"
#include "platform/vst2/Vst2Abi.h"

namespace Host {

class Plugin {
public:
    static constexpr std::size_t kStringBufferSize = 256;  // every text call gets this much room
    static constexpr VstInt32 kMaxChannels = 256;          // more pins than this is a broken record
    static constexpr VstInt32 kMaxCount = 1 << 20;         // limit for parameters and programs

    // Loads the module, finds the entry ("VSTPluginMain", then "main"), checks the record and
    // opens the instance (effOpen). Throws HostError naming what went wrong.
    explicit Plugin(const std::string& path);
    // Suspends if running, then closes the instance (effClose).
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    const std::string& path() const { return filePath; }
    const AEffect& effect() const { return *aeffect; }
    HostContext& host() { return *hostContext; }
    bool hasFlag(VstInt32 flag) const { return (aeffect->flags & flag) != 0; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    // A text answer (names, labels, displays), read from a zeroed, generous buffer.
    std::string text(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0);
    float parameter(VstInt32 index) const;

    void setSampleRate(double rate);
    void setBlockSize(VstInt32 frames);
    void setProgram(VstInt32 program);
    // effMainsChanged 1 and effStartProcess; suspend() undoes both in reverse order.
    void resume();
    void suspend();

    // The plug-in's state as an opaque chunk (program or bank), copied. Throws HostError when the
    // plug-in has no chunks or hands out none.
    std::vector<std::uint8_t> getChunk(bool program);
    // Gives a chunk to the plug-in after announcing it (effBeginLoadProgram/Bank). Throws
    // HostError when the plug-in refuses it: when it answers 0, and its state does not read back as
    // the chunk, and it answers 1 when given its own state back (so its answers mean something).
    void setChunk(std::span<const std::uint8_t> chunk, bool program, VstInt32 fileVersion,
                  VstInt32 fileUniqueId, VstInt32 filePluginVersion, VstInt32 elementCount);

    // Audio thread: the event list for the next block, then the block itself. Outputs are
    // overwritten (the accumulating process() call gets zeroed outputs).
    void processEvents(VstEvents* events) noexcept;
    void processBlock(float** inputs, float** outputs, VstInt32 frames) noexcept;

private:
    VstIntPtr giveChunk(std::span<const std::uint8_t> chunk, bool program);
    bool answerMeantRefusal(std::span<const std::uint8_t> sent, bool program);

    std::string filePath;
    std::unique_ptr<SharedLibrary> library;
    std::unique_ptr<HostContext> hostContext;  // address stays fixed: the plug-in keeps it
    AEffect* aeffect = nullptr;
    bool resumed = false;
    std::vector<std::uint8_t> chunkBuffer;  // last chunk given, kept while the plug-in may read it
};

}  // namespace Host
