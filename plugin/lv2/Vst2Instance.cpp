/*
 * Makes one plug-in through createVornalux and drives it by the function pointers of its AEffect.
 * The way in is create, which sets the listener and then opens the effect; the destructor switches
 * it off and closes it. Calls back from the plug-in arrive in the static callback, which finds the
 * listener in the effect's user field. Table work and the initial program go past the VST 2
 * interface, to the C++ object behind the effect.
 */
#include "plugin/lv2/Vst2Instance.h"

#include "plugin/Vornalux.h"

namespace {

constexpr VstIntPtr kHostVersion = 2400;
constexpr VstInt32 kPresetChunk = 1;  // effGetChunk / effSetChunk index: one program

}  // namespace

VstIntPtr VST_CALL Vst2Instance::callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                          VstIntPtr /*value*/, void* /*ptr*/, float opt) {
    switch (opcode) {
    case audioMasterVersion:
        return kHostVersion;
    case audioMasterAutomate:
        // The user field is still unset while createVornalux runs and may be set to null later; a
        // change reported then is dropped. The cast is valid because create and setListener store
        // exactly a Listener pointer.
        if (effect != nullptr && effect->user != nullptr) {
            static_cast<Listener*>(effect->user)->automate(index, opt);
        }
        return 0;
    default:
        return 0;
    }
}

std::unique_ptr<Vst2Instance> Vst2Instance::create(Listener* listener) {
    AEffect* effect = createVornalux(&Vst2Instance::callback);
    if (effect == nullptr) return nullptr;
    // Set before effOpen, so that a change reported during opening already finds its listener.
    effect->user = listener;
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    return std::unique_ptr<Vst2Instance>(new Vst2Instance(effect));
}

Vst2Instance::~Vst2Instance() {
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);  // deletes the plug-in
}

VstIntPtr Vst2Instance::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) const {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void Vst2Instance::processEvents(VstEvents* events) const noexcept {
    effect->dispatcher(effect, effProcessEvents, 0, 0, events, 0.0f);
}

void Vst2Instance::processReplacing(float** outputs, VstInt32 frames) const noexcept {
    effect->processReplacing(effect, nullptr, outputs, frames);
}

void Vst2Instance::setParameter(int index, float value) const noexcept {
    effect->setParameter(effect, index, value);
}

float Vst2Instance::getParameter(int index) const noexcept {
    return effect->getParameter(effect, index);
}

const unsigned char* Vst2Instance::programChunk(std::size_t& size) const {
    void* data = nullptr;
    const VstIntPtr bytes = dispatch(effGetChunk, kPresetChunk, 0, &data);
    // A count of zero or less, or no data, becomes size 0 with a null result, so callers may test
    // either one.
    size = (bytes > 0 && data != nullptr) ? static_cast<std::size_t>(bytes) : 0;
    return size != 0 ? static_cast<const unsigned char*>(data) : nullptr;
}

bool Vst2Instance::setProgramChunk(const void* data, std::size_t size) const {
    // The upper bound is 2^31 - 1, so the size stays positive as a VstIntPtr even where that type
    // has 32 bits.
    if (data == nullptr || size == 0 || size > 0x7fffffff) return false;
    return dispatch(effSetChunk, kPresetChunk, static_cast<VstIntPtr>(size),
                    const_cast<void*>(data)) != 0;
}

Vornalux& Vst2Instance::plugin() const noexcept {
    // The field is an untyped pointer to the AudioEffect base, so it must become that type first;
    // a direct cast to Vornalux would skip the address adjustment a derived class can need.
    return *static_cast<Vornalux*>(static_cast<AudioEffect*>(effect->object));
}

void Vst2Instance::leaveTableWorkToCaller() const noexcept {
    plugin().setTableWork(Vornalux::TableWork::ByCaller);
}

bool Vst2Instance::hasPendingTableWork() const noexcept { return plugin().hasPendingTableWork(); }

void Vst2Instance::settleTableWork() const { plugin().settleTableWork(); }

void Vst2Instance::startFromInitialProgram() const {
    SynthModel& model = plugin().getModel();
    const int current = model.getCurrentProgram();
    model.initProgram(current);
    model.loadPoints();
    // Selecting the current program again sends its values to the editor side.
    dispatch(effSetProgram, 0, current);
}
