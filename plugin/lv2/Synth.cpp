#include "plugin/lv2/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2_util.h>
#include <lv2/options/options.h>

namespace Lv2 {

namespace {

constexpr std::uint32_t kRequestSize = sizeof(std::uint32_t);

// Program tags are "b" and a three-digit layout number ("b300"); a higher number is a layout of
// a later version.
bool isNewerTag(const void* data, std::size_t size) {
    constexpr int kCurrentLayout = 300;
    if (size < 4) return false;
    const auto* tag = static_cast<const unsigned char*>(data);
    if (tag[0] != 'b') return false;
    int layout = 0;
    for (int i = 1; i < 4; ++i) {
        if (tag[i] < '0' || tag[i] > '9') return false;
        layout = layout * 10 + (tag[i] - '0');
    }
    return layout > kCurrentLayout;
}

// The longest block the host will run, from its options: the maximum, else the nominal length.
// Null without either; 0 when the host gave one the plug-in cannot use.
std::optional<std::int64_t> hostBlockLength(const LV2_Options_Option* options,
                                            const LV2_URID_Map& map) {
    if (options == nullptr) return std::nullopt;
    const LV2_URID keys[] = {map.map(map.handle, LV2_BUF_SIZE__maxBlockLength),
                             map.map(map.handle, LV2_BUF_SIZE__nominalBlockLength)};
    const LV2_URID intType = map.map(map.handle, LV2_ATOM__Int);
    const LV2_URID longType = map.map(map.handle, LV2_ATOM__Long);
    for (const LV2_URID key : keys) {
        for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
            if (o->key != key || o->context != LV2_OPTIONS_INSTANCE) continue;
            std::int64_t length = 0;
            if (o->value != nullptr && o->type == intType && o->size == sizeof(std::int32_t)) {
                length = *static_cast<const std::int32_t*>(o->value);
            } else if (o->value != nullptr && o->type == longType &&
                       o->size == sizeof(std::int64_t)) {
                length = *static_cast<const std::int64_t*>(o->value);
            }
            constexpr std::int64_t kLongestBlock = std::numeric_limits<VstInt32>::max();
            return length > 0 && length <= kLongestBlock ? length : 0;
        }
    }
    return std::nullopt;
}

}  // namespace

Synth* Synth::create(double sampleRate, const LV2_Feature* const* features) {
    const LV2_URID_Map* map = nullptr;
    LV2_Log_Logger logger{};
    LV2_Log_Log* log = nullptr;
    const LV2_Worker_Schedule* schedule = nullptr;
    const LV2_Options_Option* options = nullptr;
    const char* missing = lv2_features_query(features, LV2_LOG__log, &log, false, LV2_URID__map,
                                             &map, true, LV2_WORKER__schedule, &schedule, false,
                                             LV2_OPTIONS__options, &options, false, nullptr);
    lv2_log_logger_init(&logger, const_cast<LV2_URID_Map*>(map), log);
    if (missing != nullptr) {
        lv2_log_error(&logger, "Vornalux: the host does not offer %s\n", missing);
        return nullptr;
    }
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) {
        lv2_log_error(&logger, "Vornalux: unusable sample rate %f\n", sampleRate);
        return nullptr;
    }
    std::unique_ptr<Vst2Instance> plugin;
    try {
        plugin = Vst2Instance::create(nullptr);
    } catch (...) {
        plugin.reset();
    }
    if (!plugin) {
        lv2_log_error(&logger, "Vornalux: the instance could not be made\n");
        return nullptr;
    }
    // The note queue is sized for the host's blocks while the instance is still suspended;
    // without the option it keeps the room it starts with.
    const std::optional<std::int64_t> blockLength = hostBlockLength(options, *map);
    if (blockLength == 0) {
        lv2_log_warning(&logger, "Vornalux: the host's block length option is unusable; it was "
                                 "left out\n");
    }
    Synth* synth = nullptr;
    try {
        plugin->startFromInitialProgram();
        plugin->dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
        if (blockLength.value_or(0) > 0) {
            plugin->dispatch(effSetBlockSize, 0, static_cast<VstIntPtr>(*blockLength));
        }
        // The host's worker settles the tables that port changes ask for; without one the
        // plug-in's own table worker does.
        if (schedule != nullptr) plugin->leaveTableWorkToCaller();
        synth = new Synth(*map, std::move(plugin));
    } catch (...) {
        lv2_log_error(&logger, "Vornalux: the instance could not be made\n");
        return nullptr;
    }
    synth->logger = logger;
    synth->schedule = schedule;
    if (schedule == nullptr) {
        lv2_log_warning(&synth->logger, "Vornalux: the host offers no worker; wavetables and "
                                        "routes drawn in the editor will not reach the sound\n");
    }
    return synth;
}

Synth::Synth(const LV2_URID_Map& map, std::unique_ptr<Vst2Instance> plugin)
    : uris(map), plugin(std::move(plugin)) {
    seen.fill(std::numeric_limits<float>::quiet_NaN());
    lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(&map));
}

void Synth::connect(std::uint32_t port, void* data) noexcept {
    if (port < kNumParams) {
        controls[port] = static_cast<const float*>(data);
    } else if (port == kLeftPort) {
        left = static_cast<float*>(data);
    } else if (port == kRightPort) {
        right = static_cast<float*>(data);
    } else if (port == kControlPort) {
        control = static_cast<const LV2_Atom_Sequence*>(data);
    } else if (port == kNotifyPort) {
        notify = static_cast<LV2_Atom_Sequence*>(data);
    }
}

void Synth::activate() { plugin->dispatch(effMainsChanged, 0, 1); }

void Synth::deactivate() { plugin->dispatch(effMainsChanged, 0, 0); }

// ---- audio ----

void Synth::applyControls() noexcept {
    const bool adopt = adoptControls.exchange(false, std::memory_order_acquire);
    for (int i = 0; i < kNumParams; ++i) {
        const float* port = controls[static_cast<std::size_t>(i)];
        if (port == nullptr) continue;
        const float value = *port;
        float& last = seen[static_cast<std::size_t>(i)];
        if (adopt) {
            last = value;
            continue;
        }
        // NaN never equals itself: the first block applies every port, and a port the host
        // fills with NaN is left to the plug-in, which refuses it.
        if (value == last) continue;
        last = value;
        if (value != plugin->getParameter(i)) plugin->setParameter(i, value);
    }
}

void Synth::readObject(const LV2_Atom_Object& object) noexcept {
    if (schedule == nullptr) return;
    const LV2_Atom* property = nullptr;
    const LV2_Atom* value = nullptr;
    lv2_atom_object_get(&object, uris.patchProperty, &property, uris.patchValue, &value, 0);
    if (property == nullptr || property->type != uris.atomUrid ||
        reinterpret_cast<const LV2_Atom_URID*>(property)->body != uris.program) {
        return;
    }
    if (object.body.otype == uris.patchGet) {
        editorListening.store(true, std::memory_order_relaxed);
        const auto request = static_cast<std::uint32_t>(Request::SendProgram);
        schedule->schedule_work(schedule->handle, kRequestSize, &request);
    } else if (object.body.otype == uris.patchSet && value != nullptr &&
               value->type == uris.atomChunk && value->size == kProgramChunkSize) {
        // The request word and the chunk go to the worker as one message, put together on the
        // stack (the host copies it).
        alignas(8) unsigned char message[kRequestSize + kProgramChunkSize];
        const auto request = static_cast<std::uint32_t>(Request::ApplyProgram);
        std::memcpy(message, &request, kRequestSize);
        std::memcpy(message + kRequestSize, LV2_ATOM_BODY_CONST(value), kProgramChunkSize);
        schedule->schedule_work(schedule->handle, sizeof message, message);
    }
}

void Synth::readMessages(std::uint32_t frames) noexcept {
    events.clear();
    if (control == nullptr) return;
    LV2_ATOM_SEQUENCE_FOREACH(control, ev) {
        if (ev->body.type == uris.midiEvent) {
            // Frames only brought into 32 bits here; the plug-in places them in the block as it
            // does a VST 2 host's offsets.
            const auto frame = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(ev->time.frames, 0, static_cast<std::int64_t>(frames)));
            const auto* bytes = static_cast<const std::uint8_t*>(LV2_ATOM_BODY_CONST(&ev->body));
            // A full list goes to the plug-in's note queue (which adds to what it holds for the
            // block) and starts again, so no event of the block is lost.
            if (!events.add(frame, bytes, ev->body.size)) {
                plugin->processEvents(events.list());
                events.clear();
                events.add(frame, bytes, ev->body.size);
            }
        } else if (uris.isObject(ev->body.type)) {
            readObject(*reinterpret_cast<const LV2_Atom_Object*>(&ev->body));
        }
    }
}

void Synth::writeNotification(bool withProgram) noexcept {
    if (notify == nullptr) return;
    const std::uint32_t capacity = notify->atom.size;
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(notify), capacity);
    LV2_Atom_Forge_Frame sequence;
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    // A program message goes out whole or waits for a block with room for it (the bundle asks
    // hosts for far more).
    constexpr std::uint32_t kProgramMessageRoom = kProgramChunkSize + 128;
    if (withProgram && capacity >= kProgramMessageRoom &&
        outgoingPending.load(std::memory_order_acquire)) {
        bool written = lv2_atom_forge_frame_time(&forge, 0) &&
                       lv2_atom_forge_object(&forge, &object, 0, uris.patchSet);
        if (written) {
            written = lv2_atom_forge_key(&forge, uris.patchProperty) &&
                      lv2_atom_forge_urid(&forge, uris.program) &&
                      lv2_atom_forge_key(&forge, uris.patchValue) &&
                      lv2_atom_forge_atom(&forge, kProgramChunkSize, uris.atomChunk) &&
                      lv2_atom_forge_write(&forge, outgoing.data(), kProgramChunkSize);
            lv2_atom_forge_pop(&forge, &object);
        }
        if (written) outgoingPending.store(false, std::memory_order_relaxed);
    }
    lv2_atom_forge_pop(&forge, &sequence);
}

bool Synth::beginLoad() noexcept {
    // A host that runs the worker synchronously calls it from run(): the block under way is then
    // this thread's own, between its ports and its audio, and is not waited for.
    if (runThread.load(std::memory_order_relaxed) == std::this_thread::get_id()) return false;
    loading.store(true, std::memory_order_seq_cst);
    while (inBlock.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
    return true;
}

void Synth::endLoad(bool began) noexcept {
    if (began) loading.store(false, std::memory_order_seq_cst);
}

void Synth::scheduleTableWork() noexcept {
    if (schedule == nullptr || tableWorkScheduled.load(std::memory_order_acquire) ||
        !plugin->hasPendingTableWork()) {
        return;
    }
    // Marked first: a host may answer before schedule_work returns.
    tableWorkScheduled.store(true, std::memory_order_release);
    const auto request = static_cast<std::uint32_t>(Request::SettleTables);
    if (schedule->schedule_work(schedule->handle, kRequestSize, &request) != LV2_WORKER_SUCCESS) {
        tableWorkScheduled.store(false, std::memory_order_release);  // asked again next block
    }
}

void Synth::run(std::uint32_t frames) noexcept {
    // A block that finds a load under way leaves the program to it at once (and is not waited
    // for); one that does not holds the load off until it ends.
    runThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    inBlock.fetch_add(1, std::memory_order_seq_cst);
    const bool quiet = loading.load(std::memory_order_seq_cst);
    if (quiet) {
        inBlock.fetch_sub(1, std::memory_order_seq_cst);
    } else {
        applyControls();
    }
    readMessages(frames);
    // Tables the ports or messages asked for: a host that works synchronously has them built
    // before this block renders, as a VST 2 host that automates off the audio thread does.
    if (!quiet) scheduleTableWork();
    plugin->processEvents(events.list());
    // Null outputs are the plug-in's to refuse: it drops the block's notes then.
    float* outputs[2] = {left, right};
    plugin->processReplacing(outputs, static_cast<VstInt32>(frames));
    writeNotification(!quiet);
    if (!quiet) inBlock.fetch_sub(1, std::memory_order_seq_cst);
    runThread.store(std::thread::id{}, std::memory_order_relaxed);
}

// ---- state ----

LV2_State_Status Synth::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    std::size_t size = 0;
    const unsigned char* chunk = plugin->programChunk(size);
    if (chunk == nullptr) return LV2_STATE_ERR_UNKNOWN;
    return store(handle, uris.program, chunk, size, uris.atomChunk,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Synth::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    std::size_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    const void* data = retrieve(handle, uris.program, &size, &type, &flags);
    // A state without a program (the empty default state some hosts restore at start-up) has
    // nothing to restore.
    if (data == nullptr) return LV2_STATE_SUCCESS;
    if (type != uris.atomChunk) {
        lv2_log_error(&logger, "Vornalux: the state's program is not a chunk; nothing was "
                               "changed\n");
        return LV2_STATE_ERR_BAD_TYPE;
    }
    // A program chunk has one size per layout; the plug-in itself would read past a longer one.
    const bool sized = size == kProgramChunkSize || size == kOldProgramChunkSize;
    const bool began = beginLoad();
    const bool taken = sized && plugin->setProgramChunk(data, size);
    if (taken) {
        adoptControls.store(true, std::memory_order_release);
        // An editor that asked for the program hears of the new one.
        std::size_t chunkSize = 0;
        const unsigned char* chunk = plugin->programChunk(chunkSize);
        if (editorListening.load(std::memory_order_relaxed) && chunk != nullptr &&
            chunkSize == kProgramChunkSize) {
            std::memcpy(outgoing.data(), chunk, kProgramChunkSize);
            outgoingPending.store(true, std::memory_order_release);
        }
    }
    endLoad(began);
    if (!taken) {
        // The plug-in takes all of a program or nothing.
        if (isNewerTag(data, size)) {
            lv2_log_error(&logger, "Vornalux: the state's program is from a newer version of "
                                   "Vornalux; nothing was changed\n");
        } else {
            lv2_log_error(&logger,
                          "Vornalux: the state's program (%zu bytes) is damaged; "
                          "nothing was changed\n",
                          size);
        }
        return LV2_STATE_ERR_UNKNOWN;
    }
    return LV2_STATE_SUCCESS;
}

// ---- worker ----

LV2_Worker_Status Synth::work(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                              std::uint32_t size, const void* data) {
    if (size < kRequestSize || data == nullptr) return LV2_WORKER_ERR_UNKNOWN;
    std::uint32_t request = 0;
    std::memcpy(&request, data, kRequestSize);
    const auto* body = static_cast<const unsigned char*>(data) + kRequestSize;
    if (request == static_cast<std::uint32_t>(Request::ApplyProgram) &&
        size == kRequestSize + kProgramChunkSize) {
        // The editor sends its drawn wavetables, routes and name; the parameters stay those of
        // the ports, which the host owns.
        std::array<unsigned char, kProgramChunkSize> chunk{};
        std::memcpy(chunk.data(), body, kProgramChunkSize);
        const bool began = beginLoad();
        for (int i = 0; i < kNumParams; ++i) {
            const float value = plugin->getParameter(i);
            std::memcpy(chunk.data() + kParamsOffset + sizeof(float) * static_cast<std::size_t>(i),
                        &value, sizeof value);
        }
        const bool taken = plugin->setProgramChunk(chunk.data(), chunk.size());
        endLoad(began);
        if (!taken) {
            lv2_log_error(&logger, "Vornalux: the editor sent a program the plug-in refused\n");
        }
        return LV2_WORKER_SUCCESS;
    }
    if (request == static_cast<std::uint32_t>(Request::SettleTables) && size == kRequestSize) {
        // The tables are live once built; the answer tells the audio thread this request is done.
        plugin->settleTableWork();
        if (respond(handle, kRequestSize, &request) != LV2_WORKER_SUCCESS) {
            tableWorkScheduled.store(false, std::memory_order_release);  // no answer will come
        }
        return LV2_WORKER_SUCCESS;
    }
    if (request == static_cast<std::uint32_t>(Request::SendProgram)) {
        std::size_t chunkSize = 0;
        const unsigned char* chunk = plugin->programChunk(chunkSize);
        if (chunk == nullptr || chunkSize != kProgramChunkSize) return LV2_WORKER_ERR_UNKNOWN;
        return respond(handle, static_cast<std::uint32_t>(chunkSize), chunk);
    }
    return LV2_WORKER_ERR_UNKNOWN;
}

LV2_Worker_Status Synth::workResponse(std::uint32_t size, const void* data) noexcept {
    if (size == kRequestSize && data != nullptr) {
        std::uint32_t request = 0;
        std::memcpy(&request, data, kRequestSize);
        if (request != static_cast<std::uint32_t>(Request::SettleTables)) {
            return LV2_WORKER_ERR_UNKNOWN;
        }
        // Table work that came in meanwhile is asked for with the next block.
        tableWorkScheduled.store(false, std::memory_order_release);
        return LV2_WORKER_SUCCESS;
    }
    if (size != kProgramChunkSize || data == nullptr) return LV2_WORKER_ERR_UNKNOWN;
    inBlock.fetch_add(1, std::memory_order_seq_cst);
    // During a load the answer is stale: the load sends its own program.
    if (!loading.load(std::memory_order_seq_cst)) {
        std::memcpy(outgoing.data(), data, kProgramChunkSize);
        outgoingPending.store(true, std::memory_order_release);
    }
    inBlock.fetch_sub(1, std::memory_order_seq_cst);
    return LV2_WORKER_SUCCESS;
}

}  // namespace Lv2
