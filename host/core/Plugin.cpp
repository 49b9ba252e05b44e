#include "host/core/Plugin.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/io/FileIo.h"
#include "host/core/HostError.h"
#include "host/core/HostRecords.h"

namespace Host {

namespace {

using EntryFunction = AEffect*(VST_CALL*)(audioMasterCallback);

constexpr const char* kEntryNames[] = {"VSTPluginMain", "main"};

void checkReadable(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(pathFromArgument(path), error))
        throw HostError("cannot load plug-in " + path + ": it is a directory");
    std::ifstream probe(path, std::ios::binary);
    if (!probe)
        throw HostError("cannot read plug-in " + path + ": " + std::strerror(errno));
}

std::string hex(VstInt32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

void checkCount(const std::string& what, VstInt32 value, VstInt32 limit) {
    if (value < 0 || value > limit)
        throw HostError("the plug-in's record is broken: it reports " + std::to_string(value) +
                        " " + what);
}

} // namespace

Plugin::Plugin(const std::string& path) : path_(path), host_(std::make_unique<HostContext>()) {
    checkReadable(path);
    library_ = std::make_unique<SharedLibrary>(path);

    EntryFunction entry = nullptr;
    for (const char* name : kEntryNames) {
        entry = reinterpret_cast<EntryFunction>(library_->symbol(name));
        if (entry)
            break;
    }
    if (!entry)
        throw HostError(path +
                        " is not a VST 2 plug-in: it exports neither VSTPluginMain nor main");

    {
        HostContext::LoadingScope scope(*host_);
        effect_ = entry(&HostContext::callback);
    }
    if (!effect_)
        throw HostError("the plug-in's entry function returned no effect (null)");
    if (effect_->magic != kEffectMagic)
        throw HostError("the plug-in's effect record has bad magic " + hex(effect_->magic) +
                        " (expected 'VstP')");
    if (!effect_->dispatcher)
        throw HostError("the plug-in's effect record has no dispatcher");
    if (!effect_->processReplacing && !effect_->process)
        throw HostError("the plug-in's effect record has no process function");
    checkCount("inputs", effect_->numInputs, kMaxChannels);
    checkCount("outputs", effect_->numOutputs, kMaxChannels);
    checkCount("parameters", effect_->numParams, kMaxCount);
    checkCount("programs", effect_->numPrograms, kMaxCount);

    host_->attach(effect_);
    dispatch(effOpen);
}

Plugin::~Plugin() {
    if (!effect_)
        return;
    suspend();
    dispatch(effClose); // the plug-in deletes itself: the record is gone after this
    effect_ = nullptr;
}

VstIntPtr Plugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string Plugin::text(VstInt32 opcode, VstInt32 index, VstIntPtr value) {
    char buffer[kStringBufferSize] = {};
    dispatch(opcode, index, value, buffer);
    buffer[kStringBufferSize - 1] = '\0';
    return buffer;
}

float Plugin::parameter(VstInt32 index) const {
    return effect_->getParameter ? effect_->getParameter(effect_, index) : 0.0f;
}

void Plugin::setSampleRate(double rate) {
    host_->setSampleRate(rate);
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
}

void Plugin::setBlockSize(VstInt32 frames) {
    host_->setBlockSize(frames);
    dispatch(effSetBlockSize, 0, frames);
}

void Plugin::setProgram(VstInt32 program) {
    dispatch(effBeginSetProgram);
    dispatch(effSetProgram, 0, program);
    dispatch(effEndSetProgram);
}

void Plugin::resume() {
    if (resumed_)
        return;
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
    resumed_ = true;
}

void Plugin::suspend() {
    if (!resumed_)
        return;
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
    resumed_ = false;
}

std::vector<std::uint8_t> Plugin::getChunk(bool program) {
    if (!hasFlag(effFlagsProgramChunks))
        throw HostError("the plug-in does not save its state as chunks (no effFlagsProgramChunks)");
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, program ? 1 : 0, 0, &data);
    if (size <= 0 || !data)
        throw HostError(std::string("the plug-in handed out no ") + (program ? "program" : "bank") +
                        " chunk");
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return {bytes, bytes + size};
}

void Plugin::setChunk(std::span<const std::uint8_t> chunk, bool program, VstInt32 fileVersion,
                      VstInt32 fileUniqueId, VstInt32 filePluginVersion, VstInt32 elementCount) {
    if (!hasFlag(effFlagsProgramChunks))
        throw HostError(
            "the plug-in does not load its state from chunks (no effFlagsProgramChunks)");
    VstPatchChunkInfo info{};
    info.version = fileVersion;
    info.pluginUniqueID = fileUniqueId;
    info.pluginVersion = filePluginVersion;
    info.numElements = elementCount;
    const VstIntPtr ready = dispatch(program ? effBeginLoadProgram : effBeginLoadBank, 0, 0, &info);
    if (ready == kPatchRefused)
        throw HostError(std::string("the plug-in refuses to load this ") +
                        (program ? "program" : "bank"));

    // One zero byte past the end: some plug-ins read their chunk as a zero-terminated text.
    chunkBuffer_.assign(chunk.begin(), chunk.end());
    chunkBuffer_.push_back(0);
    // The answer is not checked: plug-ins differ on it (amsynth answers 0 to a chunk it loaded).
    dispatch(effSetChunk, program ? 1 : 0, static_cast<VstIntPtr>(chunk.size()),
             chunkBuffer_.data());
}

void Plugin::processEvents(VstEvents* events) noexcept {
    effect_->dispatcher(effect_, effProcessEvents, 0, 0, events, 0.0f);
}

void Plugin::processBlock(float** inputs, float** outputs, VstInt32 frames) noexcept {
    if (effect_->processReplacing && hasFlag(effFlagsCanReplacing)) {
        effect_->processReplacing(effect_, inputs, outputs, frames);
        return;
    }
    for (VstInt32 c = 0; c < effect_->numOutputs; ++c)
        std::memset(outputs[c], 0, sizeof(float) * static_cast<std::size_t>(frames));
    if (effect_->process)
        effect_->process(effect_, inputs, outputs, frames);
    else
        effect_->processReplacing(effect_, inputs, outputs, frames);
}

} // namespace Host
