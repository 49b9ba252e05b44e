// The plug-in as the host sees it: answers the host's requests from its own constants or hands
// them to the model (programs, parameters, chunks) and the engine (notes, audio).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/ToneEngine.h"
#include "model/SynthModel.h"
#include "platform/vst2/AudioEffectX.h"
#include "plugin/NoteQueue.h"
#include "plugin/TableWorker.h"

class Vornalux : public AudioEffectX {
public:
    static constexpr VstInt32 kUniqueId = fourCharCode('W', 'm', 't', 'r');
    static constexpr VstInt32 kVendorVersion = 808465250;
    static constexpr int kMixFrames = Audio::kMaxBlock;

    explicit Vornalux(audioMasterCallback audioMaster);
    ~Vornalux() override;

    // Test hook: while set, building an instance's editor fails as it would without the
    // resources an editor needs. The instance then plays and reports no editor.
    static void forceEditorFailureForTesting(bool fail) noexcept;

    // Audio thread, no allocation; never waits for a lock.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    VstInt32 processEvents(VstEvents* events) override;

    // Any thread: one value each.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void getParameterName(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    bool canParameterBeAutomated(VstInt32 index) override;

    // User-interface thread as a rule. On the audio thread they never wait for another thread's
    // edit: while one holds the edit lock, setProgram is handed to the table worker (getProgram
    // answers the requested program until it is done), setChunk refuses (0), getChunk answers 0
    // and setProgramName is dropped. With the lock free they run there as on any thread.
    VstInt32 getProgram() override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    void setSampleRate(float rate) override;
    // Sizes the note queue for blocks of this length: allocates, so only while the host has
    // the instance suspended, as the interface asks (a larger size while resumed is ignored;
    // releases still find room then).
    void setBlockSize(VstInt32 size) override;
    void resume() override;
    void suspend() override;
    VstIntPtr vendorSpecific(VstInt32 arg1, VstIntPtr arg2, void* ptr, float floatArg) override;

    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstPlugCategory getPlugCategory() override;
    VstInt32 canDo(char* text) override;

    // Who does the table work that automation on the audio thread leaves: the table worker, or
    // the caller through settleTableWork (an LV2 host's worker). Before the audio starts.
    enum class TableWork : std::uint8_t { OwnWorker, ByCaller };
    void setTableWork(TableWork by) noexcept;
    // Table work waiting to be done. Any thread, the audio thread included.
    bool hasPendingTableWork() const noexcept { return model->hasPendingTableWork(); }
    // Does the waiting table work at once on the calling thread and publishes the tables; with
    // TableWork::ByCaller the table worker leaves that work alone. Non-audio thread, or the
    // host's worker run synchronously between blocks.
    void settleTableWork() { model->settlePendingTables(); }

    SynthModel& getModel() { return *model; }
    // True once the table worker has done all it was asked; for tests. Any thread.
    bool deferredWorkDone() const noexcept { return workDone.load() == workAsked.load(); }
    // Times a call on the audio thread yielded while the table worker held the edit lock.
    std::uint32_t audioThreadYields() const noexcept { return yields.load(); }

private:
    // Decodes the current program's enumerated values into the model's choices and sends every
    // parameter to the editor, if there is one.
    void syncEditor();
    void editorSetParameter(VstInt32 index);
    // Switches programs (or only re-sends the values) on a non-audio thread.
    void switchProgram(VstInt32 program);
    // The table worker's run: the program switch and the table work the audio thread left.
    void runDeferredWork();
    // Asks the table worker for a run. Any thread, the audio thread included.
    void wakeWorker() noexcept;
    // Hands table work the audio thread left to the table worker, unless the caller settles it;
    // a host that may be waited for has it done at once.
    void leaveTableWork() noexcept;
    // How long a call may wait for the edit lock. Off the thread that renders, or when the host
    // says it renders offline or calls from its user interface: as long as it takes. On the
    // thread that renders: never when the host says it renders in real time; for a host that
    // does not say, only while the table worker holds it (its runs are short and wait for
    // nobody), so that a host making every call on one thread sees each take effect at once.
    // On the thread that renders no call builds a table either way.
    enum class Patience { Wait, ForTheWorker, None };
    Patience patience();
    // Runs attempt (an ...IfFree operation of the model) once, or again while the table worker
    // holds the lock if patience allows; false when it did not get the lock.
    template <typename Attempt>
    bool attemptEdit(Patience allowed, Attempt attempt);
    void render(float** outputs, VstInt32 frames) noexcept;

    std::unique_ptr<SynthModel> model;
    std::unique_ptr<ToneEngine> engine;
    std::array<double, kMixFrames> mixLeft{};   // one slice of the left output
    std::array<double, kMixFrames> mixRight{};  // one slice of the right output
    NoteQueue notes;
    static constexpr int kNoProgramRequest = -1;
    std::atomic<int> requestedProgram{kNoProgramRequest};    // a switch the audio thread asked for
    std::atomic<bool> resyncRequested{false};                // values to re-send after it
    std::atomic<bool> resumed{false};                        // between effMainsChanged 1 and 0
    std::atomic<TableWork> tableWork{TableWork::OwnWorker};  // who settles the audio's tables
    std::atomic<std::uint32_t> workAsked{0};                 // worker runs asked for
    std::atomic<std::uint32_t> workDone{0};                  // of them, done
    std::atomic<std::uint32_t> yields{0};                    // audio-thread waits for the worker
    std::unique_ptr<TableWorker> tableWorker;                // made last, stopped first
    static inline std::atomic<bool> editorFailureForced{false};
};

// Creates one instance for a host; null when the host does not speak VST 2 or creation fails.
AEffect* createVornalux(audioMasterCallback audioMaster);
