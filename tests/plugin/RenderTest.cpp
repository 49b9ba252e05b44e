// Audio through the binary interface: sample-accurate notes, voice limits, long host blocks,
// event order, and the two process calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "PluginHost.h"
#include "plugin/Vornalux.h"

namespace {

constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kControl = 0xb0;

// A host whose current program is the initial one with oscillator 1 set to a saw.
class Synth : public PluginHost {
public:
    explicit Synth(VstIntPtr announcedBlock = 8192) {
        SynthModel& model = static_cast<Vornalux*>(effect()->object)->getModel();
        model.initProgram(0);
        model.loadPoints();
        dispatch(effSetProgram, 0, 0);
        setParam(0, 8.5f / 13);  // "saw"
        setParam(36, 0.05f);     // a short release
        dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        dispatch(effSetBlockSize, 0, announcedBlock);
        dispatch(effMainsChanged, 0, 1);
    }
};

// Frames up to and including the last sample that is not zero.
std::size_t soundingFrames(const std::vector<float>& v) {
    std::size_t n = v.size();
    while (n > 0 && v[n - 1] == 0.0f) --n;
    return n;
}

// Dense chords in one host block: chord c starts all 128 notes at frame c * spacing, and every
// note of every chord is released at releaseAt, so the list holds 256 events per chord.
std::vector<PluginHost::Midi> denseChords(int chords, int spacing, int releaseAt) {
    std::vector<PluginHost::Midi> events;
    for (int c = 0; c < chords; ++c) {
        for (int n = 0; n < 128; ++n) {
            events.push_back({kNoteOn, static_cast<unsigned char>(n), 100, c * spacing});
        }
    }
    for (int c = 0; c < chords; ++c) {
        for (int n = 0; n < 128; ++n) {
            events.push_back({kNoteOff, static_cast<unsigned char>(n), 0, releaseAt});
        }
    }
    return events;
}

// The left output of one block with these events followed by a second of silence.
std::vector<float> playThenListen(Synth& host, const std::vector<PluginHost::Midi>& events,
                                  int block) {
    std::vector<float> left, right, later, laterRight;
    host.render(events, block, left, right);
    host.render({}, 44100, later, laterRight);
    left.insert(left.end(), later.begin(), later.end());
    return left;
}

double peak(const std::vector<float>& v, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    double p = 0;
    for (std::size_t i = from; i < std::min(to, v.size()); ++i) {
        p = std::max(p, std::fabs(double(v[i])));
    }
    return p;
}

// render fills its buffers with 7.0 beforehand, so a peak of 0 proves that the frames were
// written, by process as well as by processReplacing.
TEST(Render, OutputsAreOverwrittenWithSilenceWithoutNotes) {
    Synth host;
    std::vector<float> left, right;
    host.render({}, 512, left, right);
    EXPECT_EQ(peak(left), 0.0);
    EXPECT_EQ(peak(right), 0.0);
    host.render({}, 512, left, right, false);
    EXPECT_EQ(peak(left), 0.0);
}

// The same note is played in two separate instances, once at frame 0 and once at frame 100. The
// 256 - 100 = 156 frames left after the late start must match the early ones bit for bit, so
// nothing audible may depend on how long an instance idled before the note.
TEST(Render, NoteStartsAtItsOffset) {
    Synth early, late;
    std::vector<float> l0, r0, l100, r100;
    early.render({{kNoteOn, 60, 100, 0}}, 256, l0, r0);
    late.render({{kNoteOn, 60, 100, 100}}, 256, l100, r100);
    EXPECT_EQ(peak(l100, 0, 100), 0.0);
    EXPECT_GT(peak(l100, 100), 0.0);
    for (int j = 0; j < 156; ++j) {
        ASSERT_EQ(l100[static_cast<std::size_t>(100 + j)], l0[static_cast<std::size_t>(j)]) << j;
        ASSERT_EQ(r100[static_cast<std::size_t>(100 + j)], r0[static_cast<std::size_t>(j)]) << j;
    }
}

TEST(Render, ProcessAndProcessReplacingAgree) {
    // Rendering moves an instance forward, so each call gets its own; one host rendered twice
    // would give two different stretches of sound.
    Synth a, b;
    std::vector<float> la, ra, lb, rb;
    const std::vector<PluginHost::Midi> chord = {{kNoteOn, 60, 90, 3}, {kNoteOn, 64, 90, 40}};
    a.render(chord, 777, la, ra, true);
    b.render(chord, 777, lb, rb, false);
    EXPECT_EQ(la, lb);
    EXPECT_EQ(ra, rb);
    EXPECT_GT(peak(la), 0.0);
}

TEST(Render, LongHostBlocksEqualShortOnes) {
    Synth longBlocks, shortBlocks;
    const std::vector<PluginHost::Midi> events = {
        {kNoteOn, 60, 100, 10}, {kNoteOn, 67, 80, 5000}, {kNoteOff, 60, 0, 7000}};
    std::vector<float> l, r;
    longBlocks.render(events, 8192, l, r);
    std::vector<float> l1, r1, l2, r2;
    shortBlocks.render({events[0]}, 4096, l1, r1);
    shortBlocks.render({{kNoteOn, 67, 80, 5000 - 4096}, {kNoteOff, 60, 0, 7000 - 4096}}, 4096, l2,
                       r2);
    l1.insert(l1.end(), l2.begin(), l2.end());
    r1.insert(r1.end(), r2.begin(), r2.end());
    EXPECT_EQ(l, l1);
    EXPECT_EQ(r, r1);
}

TEST(Render, EventsApplyInTimeOrderWhateverTheListOrder) {
    Synth sorted, unsorted;
    std::vector<float> ls, rs, lu, ru;
    sorted.render({{kNoteOn, 60, 100, 10}, {kNoteOff, 60, 0, 200}}, 512, ls, rs);
    unsorted.render({{kNoteOff, 60, 0, 200}, {kNoteOn, 60, 100, 10}}, 512, lu, ru);
    EXPECT_EQ(ls, lu);
    // The note really ended: a later block of the unsorted host is silent once the release ends.
    std::vector<float> later, laterRight;
    // The first 10000 frames, a bit under a quarter of a second at 44100 Hz, are left for the
    // short release to die away.
    unsorted.render({}, 44100, later, laterRight);
    EXPECT_EQ(peak(later, 10000), 0.0);
}

// In a block of 256 frames, -50 becomes 0 and 100000 becomes at most 255. Only frame 1 is looked
// at, so a note that started any later than that would fail.
TEST(Render, OffsetsOutsideTheBlockAreClampedIntoIt) {
    Synth host;
    std::vector<float> l, r;
    host.render({{kNoteOn, 60, 100, -50}, {kNoteOn, 64, 100, 100000}}, 256, l, r);
    EXPECT_GT(peak(l, 1, 2), 0.0);  // the first note started at frame 0
    for (float v : l) ASSERT_TRUE(std::isfinite(v));
}

TEST(Render, AllChannelsPlayAndVelocityZeroReleases) {
    for (unsigned char channel = 0; channel < 16; ++channel) {
        Synth host;
        std::vector<float> l, r;
        // The low four bits of the status byte are the channel, so 0x90 to 0x9f are all note-ons.
        host.render({{static_cast<unsigned char>(kNoteOn | channel), 60, 100, 0}}, 256, l, r);
        EXPECT_GT(peak(l), 0.0) << int(channel);
    }
    Synth offByVelocity, offByNoteOff;
    std::vector<float> a, ar, b, br;
    offByVelocity.render({{kNoteOn, 60, 100, 0}, {kNoteOn, 60, 0, 100}}, 8192, a, ar);
    // The release velocity of 64 must make no difference, as the other host ends its note with a
    // velocity of 0.
    offByNoteOff.render({{kNoteOn, 60, 100, 0}, {kNoteOff, 60, 64, 100}}, 8192, b, br);
    EXPECT_EQ(a, b);
}

// Controllers 123 and 126 have to release held notes, while 120 and 7 must leave them sounding.
TEST(Render, AllNotesOffControllers) {
    const struct {
        unsigned char controller;
        bool releases;
    } cases[] = {{123, true}, {126, true}, {120, false}, {7, false}};
    for (const auto& c : cases) {
        Synth host;
        std::vector<float> l, r;
        host.render({{kNoteOn, 60, 100, 0}, {kNoteOn, 64, 100, 0}, {kControl, c.controller, 0, 10}},
                    256, l, r);
        host.render({}, 44100, l, r);
        // Comparing two truth values checks both directions: silence where a release is expected,
        // and sound where it is not.
        EXPECT_EQ(peak(l, 40000) == 0.0, c.releases) << int(c.controller);
    }
}

TEST(Render, ThirtyThirdNoteIsIgnored) {
    Synth with32, with33;
    std::vector<PluginHost::Midi> notes;
    notes.reserve(32);
    for (int n = 0; n < 32; ++n) {
        notes.push_back({kNoteOn, static_cast<unsigned char>(40 + n), 100, 0});
    }
    std::vector<float> a, ar, b, br;
    with32.render(notes, 512, a, ar);
    notes.push_back({kNoteOn, 100, 100, 0});
    with33.render(notes, 512, b, br);
    EXPECT_EQ(a, b);
}

// Every voice a dense block starts ends with its release, however many events the host sends:
// as many as the announced block can carry (4 per frame), or more, when the queue keeps the
// releases and drops the latest note-ons.
TEST(Render, DenseChordsInOneBlockAllEnd) {
    const struct {
        const char* name;
        int block, chords, spacing, releaseAt;
    } cases[] = {
        {"4096 events in a block of 512", 512, 16, 16, 400},
        {"16384 events in a block of 65536", 65536, 64, 500, 40000},
        {"6144 events, more than a block of 512 holds", 512, 24, 8, 400},
    };
    for (const auto& c : cases) {
        Synth dense(c.block), single(c.block);
        const std::vector<float> all =
            playThenListen(dense, denseChords(c.chords, c.spacing, c.releaseAt), c.block);
        // One note started and released with the first chord ends where every voice should.
        const std::vector<float> one =
            playThenListen(single, {{kNoteOn, 0, 100, 0}, {kNoteOff, 0, 0, c.releaseAt}}, c.block);
        const std::size_t end = soundingFrames(one);
        EXPECT_GT(end, static_cast<std::size_t>(c.releaseAt)) << c.name;
        EXPECT_GT(peak(all, 0, static_cast<std::size_t>(c.releaseAt)), 0.0) << c.name;
        EXPECT_LE(soundingFrames(all), end) << c.name;
    }
}

TEST(Render, AllNotesOffReachesAFullQueue) {
    Synth host(512);
    std::vector<PluginHost::Midi> events = denseChords(40, 4, 0);
    events.resize(std::size_t{40} *
                  128);  // 5120 note-ons, more than the queue holds, then the controller
    events.push_back({kControl, 123, 0, 300});
    const std::vector<float> left = playThenListen(host, events, 512);
    EXPECT_GT(peak(left, 0, 300), 0.0);
    EXPECT_LT(soundingFrames(left), left.size() / 2);
}

TEST(Render, ReleasesBeyondAQueueOfReleasesStillRelease) {
    Synth host(512);
    std::vector<float> left, right;
    host.render({{kNoteOn, 60, 100, 0}, {kNoteOn, 64, 100, 0}}, 512, left, right);
    // 5000 note-offs of a note that is not sounding, then those of the two held notes.
    std::vector<PluginHost::Midi> events(5000, {kNoteOff, 100, 0, 10});
    events.push_back({kNoteOff, 60, 0, 20});
    events.push_back({kNoteOff, 64, 0, 30});
    const std::vector<float> later = playThenListen(host, events, 512);
    EXPECT_GT(peak(later, 0, 20), 0.0);
    EXPECT_LT(soundingFrames(later), later.size() / 2);
}

TEST(Render, MasterVolumeZeroIsSilentAndKeepsTheVoices) {
    Synth host;
    std::vector<float> l, r;
    host.setParam(51, 0.0f);
    host.render({{kNoteOn, 60, 100, 0}}, 512, l, r);
    EXPECT_EQ(peak(l), 0.0);
    host.setParam(51, 1.0f);
    // No note is sent here, so whatever sounds must be the voice started while the volume was 0.
    host.render({}, 512, l, r);
    EXPECT_GT(peak(l), 0.0);  // the voice kept sounding
}

// The two calls with null buffers only have to return. The zero and negative frame counts come
// with real buffers, whose first sample must keep its 3.0.
TEST(Render, BadBlocksAreRefusedQuietly) {
    Synth host;
    float* none[2] = {nullptr, nullptr};
    host.effect()->processReplacing(host.effect(), nullptr, none, 256);
    host.effect()->processReplacing(host.effect(), nullptr, nullptr, 256);
    std::vector<float> l(16, 3.0f), r(16, 3.0f);
    float* outputs[2] = {l.data(), r.data()};
    host.effect()->processReplacing(host.effect(), nullptr, outputs, 0);
    host.effect()->processReplacing(host.effect(), nullptr, outputs, -5);
    EXPECT_EQ(l[0], 3.0f);
}

}  // namespace
