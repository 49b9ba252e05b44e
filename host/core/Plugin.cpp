/*
 * Loads a VST 2 plug-in and wraps its effect record in calls that keep the order the interface
 * expects. The constructor checks the file, maps it, runs the entry function, validates the record
 * and opens the effect; the destructor suspends and closes it. Most other methods go through
 * dispatch(), while audio goes straight to the plug-in's process functions. Rate and block size
 * are stored in the host context as well, so that the plug-in's callbacks get matching answers.
 * Chunk loading needs extra steps, because the answer to a chunk is not reliable by itself.
 */
#include "host/core/Plugin.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/io/FileIo.h"
#include "host/core/HostError.h"
#include "host/core/HostRecords.h"
#include "host/core/ModuleFile.h"

namespace Host {

namespace {

using EntryFunction = AEffect*(VST_CALL*)(audioMasterCallback);

constexpr const char* kEntryNames[] = {"VSTPluginMain", "main"};

void checkReadable(const std::string& path) {
    std::error_code error;
    // Tested before the open, since on Linux opening a directory for reading can succeed. The
    // error code keeps this test from throwing; a missing file goes on to the probe, which names
    // the reason.
    if (std::filesystem::is_directory(pathFromArgument(path), error)) {
        throw HostError("cannot load plug-in " + path + ": it is a directory");
    }
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        throw HostError("cannot read plug-in " + path + ": " + std::strerror(errno));
    }
}

std::string hex(VstInt32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// The limit itself is allowed. Negative counts must not get through: ChordBench converts the
// channel counts to an unsigned size, where -1 would become an enormous number of buffers.
void checkCount(const std::string& what, VstInt32 value, VstInt32 limit) {
    if (value < 0 || value > limit) {
        throw HostError("the plug-in's record is broken: it reports " + std::to_string(value) +
                        " " + what);
    }
}

}  // namespace

Plugin::Plugin(const std::string& path)
    : filePath(path), hostContext(std::make_unique<HostContext>()) {
    checkReadable(path);
    // Must stay ahead of the next line, as mapping the library already relies on the headers
    // checked here.
    checkModuleFile(path);
    library = std::make_unique<SharedLibrary>(path);

    EntryFunction entry = nullptr;
    // The first name found wins, so "main" is used only when VSTPluginMain is not exported.
    for (const char* name : kEntryNames) {
        entry = reinterpret_cast<EntryFunction>(library->symbol(name));
        if (entry) {
            break;
        }
    }
    if (!entry) {
        throw HostError(path +
                        " is not a VST 2 plug-in: it exports neither VSTPluginMain nor main");
    }

    {
        // The entry function may call back before its effect record exists, so the scope leads
        // such calls to this context. It ends with the block, before the record is looked at.
        HostContext::LoadingScope scope(*hostContext);
        aeffect = entry(&HostContext::callback);
    }
    if (!aeffect) {
        throw HostError("the plug-in's entry function returned no effect (null)");
    }
    // Checked before the other fields, which mean nothing if this is no effect record.
    if (aeffect->magic != kEffectMagic) {
        throw HostError("the plug-in's effect record has bad magic " + hex(aeffect->magic) +
                        " (expected 'VstP')");
    }
    if (!aeffect->dispatcher) {
        throw HostError("the plug-in's effect record has no dispatcher");
    }
    if (!aeffect->processReplacing && !aeffect->process) {
        throw HostError("the plug-in's effect record has no process function");
    }
    checkCount("inputs", aeffect->numInputs, kMaxChannels);
    checkCount("outputs", aeffect->numOutputs, kMaxChannels);
    checkCount("parameters", aeffect->numParams, kMaxCount);
    checkCount("programs", aeffect->numPrograms, kMaxCount);

    // Comes before effOpen, because callbacks made while opening find their context through the
    // field that attach() sets.
    hostContext->attach(aeffect);
    dispatch(effOpen);
}

// Members are destroyed after this body, so the library is still mapped and the context still
// answers while effClose runs.
Plugin::~Plugin() {
    if (!aeffect) {
        return;
    }
    suspend();
    dispatch(effClose);  // the plug-in deletes itself: the record is gone after this
    aeffect = nullptr;
}

VstIntPtr Plugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt);
}

std::string Plugin::text(VstInt32 opcode, VstInt32 index, VstIntPtr value) {
    // Zeroed first, so a plug-in that writes nothing yields an empty string; the forced last zero
    // ends a text that fills the buffer.
    char buffer[kStringBufferSize] = {};
    dispatch(opcode, index, value, buffer);
    buffer[kStringBufferSize - 1] = '\0';
    return buffer;
}

float Plugin::parameter(VstInt32 index) const {
    return aeffect->getParameter ? aeffect->getParameter(aeffect, index) : 0.0f;
}

void Plugin::setSampleRate(double rate) {
    // The context goes first: a plug-in that asks for the rate while handling the opcode already
    // gets the new one.
    hostContext->setSampleRate(rate);
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
}

void Plugin::setBlockSize(VstInt32 frames) {
    hostContext->setBlockSize(frames);
    dispatch(effSetBlockSize, 0, frames);
}

void Plugin::setProgram(VstInt32 program) {
    dispatch(effBeginSetProgram);
    dispatch(effSetProgram, 0, program);
    dispatch(effEndSetProgram);
}

// Switches the mains on before starting the process; suspend() undoes this in reverse. The flag
// makes a repeated call to either do nothing.
void Plugin::resume() {
    if (resumed) {
        return;
    }
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
    resumed = true;
}

void Plugin::suspend() {
    if (!resumed) {
        return;
    }
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
    resumed = false;
}

std::vector<std::uint8_t> Plugin::getChunk(bool program) {
    if (!hasFlag(effFlagsProgramChunks)) {
        throw HostError("the plug-in does not save its state as chunks (no effFlagsProgramChunks)");
    }
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, program ? 1 : 0, 0, &data);
    if (size <= 0 || !data) {
        throw HostError(std::string("the plug-in handed out no ") + (program ? "program" : "bank") +
                        " chunk");
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Copies the bytes, because the memory belongs to the plug-in, which may reuse it at a later
    // call.
    return {bytes, bytes + size};
}

void Plugin::setChunk(std::span<const std::uint8_t> chunk, bool program, VstInt32 fileVersion,
                      VstInt32 fileUniqueId, VstInt32 filePluginVersion, VstInt32 elementCount) {
    if (!hasFlag(effFlagsProgramChunks)) {
        throw HostError(
            "the plug-in does not load its state from chunks (no effFlagsProgramChunks)");
    }
    VstPatchChunkInfo info{};
    info.version = fileVersion;
    info.pluginUniqueID = fileUniqueId;
    info.pluginVersion = filePluginVersion;
    info.numElements = elementCount;
    const VstIntPtr ready = dispatch(program ? effBeginLoadProgram : effBeginLoadBank, 0, 0, &info);
    // Only an outright refusal stops here. A plug-in that answers 0 does not know the opcode and
    // still gets its chunk.
    if (ready == kPatchRefused) {
        throw HostError(std::string("the plug-in refuses to load this ") +
                        (program ? "program" : "bank"));
    }

    // The order of the tests matters: the second reads the plug-in's state and may send it a
    // chunk, so it runs only after an answer of 0.
    if (giveChunk(chunk, program) == 0 && answerMeantRefusal(chunk, program)) {
        throw HostError(std::string("the plug-in refused the ") + (program ? "program" : "bank"));
    }
}

VstIntPtr Plugin::giveChunk(std::span<const std::uint8_t> chunk, bool program) {
    // One zero byte past the end: some plug-ins read their chunk as a zero-terminated text.
    std::vector<std::uint8_t> bytes(chunk.begin(), chunk.end());
    bytes.push_back(0);
    // A member keeps the bytes alive after the call, until the next chunk replaces them. The added
    // zero is not counted in the size: a chunk of 5 bytes is stored as 6 and announced as 5.
    chunkBuffer = std::move(bytes);
    return dispatch(effSetChunk, program ? 1 : 0, static_cast<VstIntPtr>(chunk.size()),
                    chunkBuffer.data());
}

// Tells a real refusal from a plug-in that answers 0 to everything. The latter also gives 0 for
// its own state, so the result is false and setChunk reports no error.
bool Plugin::answerMeantRefusal(std::span<const std::uint8_t> sent, bool program) {
    // Plug-ins differ on the answer (amsynth answers 0 to a chunk it loaded). One whose state now
    // reads back as what was sent has loaded it, whatever it answered.
    std::vector<std::uint8_t> state;
    try {
        state = getChunk(program);
    } catch (const HostError&) {
        return false;  // no state to read back: the answer cannot be judged
    }
    if (std::ranges::equal(state, sent)) {
        return false;
    }
    // Otherwise the plug-in gets its own state back: one that answers 1 to that means what it
    // answers, and its 0 was a refusal.
    return giveChunk(state, program) != 0;
}

// Events go in before the processBlock call they belong to. Being noexcept, this call and
// processBlock end the program if an exception escapes the plug-in.
void Plugin::processEvents(VstEvents* events) noexcept {
    aeffect->dispatcher(aeffect, effProcessEvents, 0, 0, events, 0.0f);
}

void Plugin::processBlock(float** inputs, float** outputs, VstInt32 frames) noexcept {
    if (aeffect->processReplacing && hasFlag(effFlagsCanReplacing)) {
        aeffect->processReplacing(aeffect, inputs, outputs, frames);
        return;
    }
    // The older process function adds to the outputs instead of overwriting them, so they must
    // start at zero. On this path inputs and outputs must not share buffers, or the input would be
    // wiped before it is read.
    for (VstInt32 c = 0; c < aeffect->numOutputs; ++c) {
        std::memset(outputs[c], 0, sizeof(float) * static_cast<std::size_t>(frames));
    }
    if (aeffect->process) {
        aeffect->process(aeffect, inputs, outputs, frames);
    } else {
        // Reached when the plug-in has processReplacing but does not set its flag; the constructor
        // made sure that at least one of the two functions exists.
        aeffect->processReplacing(aeffect, inputs, outputs, frames);
    }
}

}  // namespace Host
