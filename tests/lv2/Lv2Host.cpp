/*
 * Plays the host's part for the LV2 tests. Lv2World finds the plug-in through lilv and numbers
 * URIs, and those numbers are shared by the host, the plug-in and the messages built here.
 * Lv2Instance connects its own buffers to the plug-in's ports once, and each run() fills the
 * control sequence, calls the plug-in, copies the audio out, carries out requested work and
 * collects the programs sent back. Messages queued between blocks go out with the next run().
 * Saving and restoring bypass the ports and use the plug-in's state interface, with a single
 * property standing in for a host's storage.
 */
#include "Lv2Host.h"

#include <lv2/atom/util.h>
#include <lv2/log/log.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "AllocationCounter.h"
#include "plugin/lv2/Ports.h"

Lv2World::Lv2World(const std::string& bundleDir) : world_(lilv_world_new()) {
    uris_.emplace_back();  // URID 0 means none
    // The bundle's folder and the system's, as a host searches them; never the user's ~/.lv2,
    // which may hold an installed copy.
    const std::string parent = bundleDir.substr(0, bundleDir.find_last_of('/'));
    // For a bundle at /build/x.lv2 the search path becomes /build:/usr/lib/lv2. bundleDir must not
    // end in a slash, or the bundle itself would be searched instead of its parent.
    LilvNode* path = lilv_new_string(world_, (parent + ":/usr/lib/lv2").c_str());
    // Has to come before lilv_world_load_all, which reads the path when it looks for bundles.
    lilv_world_set_option(world_, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(world_);
    // The DSP module stays mapped after its last instance, so that tools reading this process
    // (the leak checker) can still name its code.
    dlopen((bundleDir + "/" + Lv2::kDspBinary).c_str(), RTLD_NOW | RTLD_NODELETE);
}

// Plug-in descriptions from plugin() belong to this world, so instances and those pointers must be
// gone before it is freed.
Lv2World::~Lv2World() { lilv_world_free(world_); }

const LilvPlugin* Lv2World::plugin(const char* uri) const {
    LilvNode* node = lilv_new_uri(world_, uri);
    // Gives null when no loaded bundle describes the URI. Lv2Instance accepts that null and then
    // reports itself as not valid.
    const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
    lilv_node_free(node);
    return p;
}

LV2_URID Lv2World::map(const char* uri) { return mapUri(this, uri); }

const char* Lv2World::unmap(LV2_URID urid) const {
    return urid < uris_.size() ? uris_[urid].c_str() : nullptr;
}

// A URI keeps its number for the life of the world, because entries are appended and never
// removed. The first URI mapped gets 1, the next 2, and asking for the first again gives 1.
LV2_URID Lv2World::mapUri(LV2_URID_Map_Handle handle, const char* uri) {
    auto* self = static_cast<Lv2World*>(handle);
    // Starts at 1 so that no lookup can return the reserved number 0.
    for (std::size_t i = 1; i < self->uris_.size(); ++i) {
        if (self->uris_[i] == uri) return static_cast<LV2_URID>(i);
    }
    self->uris_.emplace_back(uri);
    return static_cast<LV2_URID>(self->uris_.size() - 1);
}

const char* Lv2World::unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID urid) {
    return static_cast<Lv2World*>(handle)->unmap(urid);
}

Lv2Instance::Lv2Instance(Lv2World& world, const LilvPlugin* plugin, double rate, bool withWorker)
    : world_(world), controls_(Lv2::kNumPorts, 0.0f), left_(kMaxBlock), right_(kMaxBlock) {
    // Leaves instance_ null, which valid() reports and the destructor respects. A failed
    // instantiation below ends the same way.
    if (plugin == nullptr) return;
    // The features are members rather than locals because the plug-in may keep the pointers inside
    // them and use them in every later block.
    mapFeature_ = {LV2_URID__map, world.mapFeature()};
    logFeature_ = {LV2_LOG__log, &log_};
    workerFeature_ = {LV2_WORKER__schedule, &schedule_};
    // The list ends at its first null, so the null put in place of the worker feature simply makes
    // it shorter.
    const LV2_Feature* features[] = {&mapFeature_, &logFeature_,
                                     withWorker ? &workerFeature_ : nullptr, nullptr};
    instance_ = lilv_plugin_instantiate(plugin, rate, features);
    if (instance_ == nullptr) return;
    if (withWorker) {
        // Without the schedule feature the plug-in has no way to reach scheduleWork, so work_
        // stays empty and run() does not touch the null worker_.
        worker_ = static_cast<const LV2_Worker_Interface*>(
            lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
    }
    // Every control port starts at its default, as hosts do.
    const uint32_t ports = lilv_plugin_get_num_ports(plugin);
    std::vector<float> mins(ports), maxs(ports), defaults(ports);
    // Ports without a stated default, such as audio ports, come back as NaN. Only the parameter
    // ports are copied below.
    lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), defaults.data());
    for (uint32_t p = 0; p < static_cast<uint32_t>(kNumParams) && p < ports; ++p) {
        controls_[p] = defaults[p];
    }
    for (uint32_t p = 0; p < static_cast<uint32_t>(kNumParams); ++p) {
        // The plug-in keeps this address, so setControl() takes effect at the next run() with no
        // further call. controls_ must therefore not be resized after this point.
        lilv_instance_connect_port(instance_, p, &controls_[p]);
    }
    lilv_instance_connect_port(instance_, Lv2::kLeftPort, left_.data());
    lilv_instance_connect_port(instance_, Lv2::kRightPort, right_.data());
    lilv_instance_connect_port(instance_, Lv2::kControlPort, control_.data());
    lilv_instance_connect_port(instance_, Lv2::kNotifyPort, notify_.data());
    lilv_instance_activate(instance_);
}

// Deactivation has to come before freeing, matching the activation in the constructor. The port
// buffers are members and outlive both calls.
Lv2Instance::~Lv2Instance() {
    if (instance_ == nullptr) return;
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

void Lv2Instance::run(std::uint32_t frames, const std::vector<MidiEvent>& events,
                      std::vector<float>& left, std::vector<float>& right) {
    // left_ and right_ hold kMaxBlock frames and the plug-in writes straight into them, so 8192
    // frames pass and 8193 are refused.
    if (frames > kMaxBlock) throw std::invalid_argument("block too long");
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, world_.mapFeature());
    // Starts over at the beginning of control_, so nothing of the previous block's events is left
    // in the sequence.
    lv2_atom_forge_set_buffer(&forge, control_.data(), control_.size());
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    const LV2_URID midi = world_.map(LV2_MIDI__MidiEvent);
    for (const MidiEvent& e : events) {
        const std::uint8_t bytes[3] = {e.status, e.data1, e.data2};
        lv2_atom_forge_frame_time(&forge, e.frame);
        // Writes only the header. The three bytes follow, and the forge pads them to eight, so one
        // MIDI event takes 24 bytes with its time stamp.
        lv2_atom_forge_atom(&forge, 3, midi);
        lv2_atom_forge_write(&forge, bytes, 3);
    }
    for (const auto& atom : queued_) {
        lv2_atom_forge_frame_time(&forge, 0);
        // Messages from patchMessage() already carry their atom header, so they are copied in
        // whole after the time stamp.
        lv2_atom_forge_write(&forge, atom.data(), static_cast<uint32_t>(atom.size()));
    }
    // Each queued message is delivered to one block only.
    queued_.clear();
    lv2_atom_forge_pop(&forge, &sequence);
    // The output sequence offers its capacity, as hosts do.
    auto* out = reinterpret_cast<LV2_Atom_Sequence*>(notify_.data());
    out->atom.type = world_.map(LV2_ATOM__Chunk);
    // The size excludes the atom header: 65536 - 8 = 65528 bytes for the plug-in to fill. It
    // replaces this and the type with those of the sequence it writes.
    out->atom.size = kAtomCapacity - sizeof(LV2_Atom);

    {
        // The scope closes right after the plug-in's run, so the host's own copying and message
        // handling below are not counted.
        AllocationCounter::Scope scope;
        lilv_instance_run(instance_, frames);
        allocationsInRun += scope.allocations();
    }

    left.insert(left.end(), left_.begin(), left_.begin() + frames);
    right.insert(right.end(), right_.begin(), right_.begin() + frames);
    // The work asked for runs on a thread of its own after the block, and its answers reach the
    // plug-in before the next one, as in real hosts.
    if (!work_.empty()) {
        std::thread worker([this] {
            for (const auto& w : work_) {
                worker_->work(lilv_instance_get_handle(instance_), &Lv2Instance::respond, this,
                              static_cast<uint32_t>(w.size()), w.data());
            }
        });
        // Joining before the clear ensures the thread no longer reads work_, and that work() has
        // finished before its answers are delivered.
        worker.join();
        work_.clear();
    }
    for (const auto& r : responses_) {
        worker_->work_response(lilv_instance_get_handle(instance_), static_cast<uint32_t>(r.size()),
                               r.data());
    }
    responses_.clear();
    const LV2_URID set = world_.map(LV2_PATCH__Set);
    const LV2_URID value = world_.map(LV2_PATCH__value);
    const LV2_URID chunk = world_.map(LV2_ATOM__Chunk);
    // The type is still Chunk when the plug-in wrote no sequence, and then there are no events to
    // walk through.
    if (out->atom.type != world_.map(LV2_ATOM__Sequence)) return;
    LV2_ATOM_SEQUENCE_FOREACH(out, ev) {
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
        if (object->body.otype != set) continue;
        const LV2_Atom* v = nullptr;
        lv2_atom_object_get(object, value, &v, 0);
        if (v == nullptr || v->type != chunk) continue;
        const auto* b = static_cast<const unsigned char*>(LV2_ATOM_BODY_CONST(v));
        // Copied because notify_ is reused by the next block.
        notifiedPrograms.emplace_back(b, b + v->size);
    }
}

namespace {

std::vector<std::uint8_t> patchMessage(Lv2World& world, LV2_URID otype, const unsigned char* chunk,
                                       std::uint32_t size) {
    // The slack holds everything but the chunk. A request without a chunk takes 40 bytes: 16 for
    // the object, 8 for the key and 16 for the padded URID atom.
    std::vector<std::uint8_t> buffer(size + 256);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, world.mapFeature());
    lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&forge, &frame, 0, otype);
    lv2_atom_forge_key(&forge, world.map(LV2_PATCH__property));
    lv2_atom_forge_urid(&forge, world.map(Lv2::kProgramUri));
    // A null chunk leaves out the value key, which is the form of a Get. A Set carries the program
    // under it.
    if (chunk != nullptr) {
        lv2_atom_forge_key(&forge, world.map(LV2_PATCH__value));
        lv2_atom_forge_atom(&forge, size, world.map(LV2_ATOM__Chunk));
        lv2_atom_forge_write(&forge, chunk, size);
    }
    lv2_atom_forge_pop(&forge, &frame);
    const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer.data());
    // Cuts off the unused slack, because run() writes the vector's whole size into the sequence.
    buffer.resize(sizeof(LV2_Atom) + atom->size);
    return buffer;
}

// Serves both directions: data, size and type are what retrieve() offers during a restore, while
// saved and savedType are what store() receives during a save. data is borrowed and must stay
// alive until the restore returns.
struct OneProperty {
    Lv2World* world;
    const void* data;
    std::size_t size;
    LV2_URID type;
    std::vector<unsigned char> saved;
    LV2_URID savedType = 0;
};

LV2_State_Status store(LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                       uint32_t type, uint32_t) {
    auto* p = static_cast<OneProperty*>(handle);
    if (key != p->world->map(Lv2::kProgramUri)) return LV2_STATE_ERR_NO_PROPERTY;
    const auto* bytes = static_cast<const unsigned char*>(value);
    // Taken as a copy, since the plug-in owns value only for this call. Storing the key again
    // replaces the earlier bytes.
    p->saved.assign(bytes, bytes + size);
    p->savedType = type;
    return LV2_STATE_SUCCESS;
}

const void* retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                     uint32_t* flags) {
    auto* p = static_cast<OneProperty*>(handle);
    // Null tells the plug-in that the property was not saved, which is how restoreNothing()
    // presents an empty state.
    if (key != p->world->map(Lv2::kProgramUri) || p->data == nullptr) return nullptr;
    *size = p->size;
    *type = p->type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return p->data;
}

const LV2_State_Interface* stateInterface(LilvInstance* instance) {
    return static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance, LV2_STATE__interface));
}

}  // namespace

void Lv2Instance::queueProgram(const unsigned char* chunk, std::uint32_t size) {
    queued_.push_back(patchMessage(world_, world_.map(LV2_PATCH__Set), chunk, size));
}

void Lv2Instance::queueProgramRequest() {
    queued_.push_back(patchMessage(world_, world_.map(LV2_PATCH__Get), nullptr, 0));
}

// Calls the plug-in's save, which hands its program to store(). If it stores nothing, the result
// is empty and the type is 0, meaning none.
std::vector<unsigned char> Lv2Instance::saveProgram(LV2_URID* type) {
    OneProperty p{&world_, nullptr, 0, 0, {}, 0};
    stateInterface(instance_)->save(lilv_instance_get_handle(instance_), store, &p, 0, nullptr);
    if (type != nullptr) *type = p.savedType;
    return p.saved;
}

// The type is passed on unchecked, so a test can offer data under any type. The result is the
// plug-in's own status, 0 for success.
int Lv2Instance::restoreProgram(const void* data, std::size_t size, LV2_URID type) {
    OneProperty p{&world_, data, size, type, {}, 0};
    return stateInterface(instance_)->restore(lilv_instance_get_handle(instance_), retrieve, &p, 0,
                                              nullptr);
}

int Lv2Instance::restoreNothing() { return restoreProgram(nullptr, 0, 0); }

int Lv2Instance::logPrintf(LV2_Log_Handle handle, LV2_URID type, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // A variable argument list cannot be passed on as such, so it travels as a va_list and both
    // log entry points share one implementation.
    const int n = logVprintf(handle, type, fmt, ap);
    va_end(ap);
    return n;
}

int Lv2Instance::logVprintf(LV2_Log_Handle handle, LV2_URID, const char* fmt, va_list ap) {
    char text[1024];
    // Messages are cut to 1023 characters in the log, while the returned count is the full length,
    // as with printf.
    const int n = std::vsnprintf(text, sizeof text, fmt, ap);
    static_cast<Lv2Instance*>(handle)->log.emplace_back(text);
    return n;
}

LV2_Worker_Status Lv2Instance::scheduleWork(LV2_Worker_Schedule_Handle handle, std::uint32_t size,
                                            const void* data) {
    auto* self = static_cast<Lv2Instance*>(handle);
    const auto* b = static_cast<const std::uint8_t*>(data);
    // Copied because work() runs only after the plug-in's run has returned, when data may no
    // longer be valid.
    self->work_.emplace_back(b, b + size);
    return LV2_WORKER_SUCCESS;
}

// Called by the plug-in from inside work(), on the worker thread. It only keeps the answer, and
// run() hands it to work_response once that thread has been joined.
LV2_Worker_Status Lv2Instance::respond(LV2_Worker_Respond_Handle handle, std::uint32_t size,
                                       const void* data) {
    auto* self = static_cast<Lv2Instance*>(handle);
    const auto* b = static_cast<const std::uint8_t*>(data);
    self->responses_.emplace_back(b, b + size);
    return LV2_WORKER_SUCCESS;
}
