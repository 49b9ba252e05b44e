// The editor's messages: it asks for the program and gets it on the notify port; it sends its
// drawn wavetables and routes, which the plug-in takes while the parameters stay the ports'.
#include <gtest/gtest.h>

#include <cstring>

#include "Fixtures.h"

namespace {

const std::size_t kPointsOffset = Lv2::kParamsOffset + sizeof(float) * kNumParams;

// Each case with a host that works synchronously inside run() and with one that works on a
// thread of its own after the block.
class Lv2Messages : public ::testing::TestWithParam<Lv2Worker> {
protected:
    static std::unique_ptr<Lv2Instance> newInstance() {
        return newLv2(44100.0, {.worker = GetParam()});
    }
};

TEST_P(Lv2Messages, ProgramRequestIsAnsweredOnTheNotifyPort) {
    auto lv2 = newInstance();
    std::vector<float> l, r;
    lv2->queueProgramRequest();
    lv2->run(128, {}, l, r);  // the worker answers after this block
    lv2->run(128, {}, l, r);  // and the answer goes out in this one
    ASSERT_EQ(lv2->notifiedPrograms.size(), 1u);
    EXPECT_EQ(lv2->notifiedPrograms[0], lv2->saveProgram());
}

TEST_P(Lv2Messages, RestoredStateIsSentOnlyToAnEditorThatAsked) {
    auto lv2 = newInstance();
    const std::vector<unsigned char> chunk = factoryChunk(12);
    const LV2_URID type = world().map(LV2_ATOM__Chunk);
    std::vector<float> l, r;
    ASSERT_EQ(lv2->restoreProgram(chunk.data(), chunk.size(), type), 0);
    lv2->run(64, {}, l, r);
    EXPECT_TRUE(lv2->notifiedPrograms.empty()) << "no editor, no message";

    lv2->queueProgramRequest();
    lv2->run(64, {}, l, r);
    lv2->run(64, {}, l, r);
    ASSERT_EQ(lv2->notifiedPrograms.size(), 1u);
    const std::vector<unsigned char> other = factoryChunk(13);
    ASSERT_EQ(lv2->restoreProgram(other.data(), other.size(), type), 0);
    lv2->run(64, {}, l, r);
    ASSERT_EQ(lv2->notifiedPrograms.size(), 2u);
    EXPECT_EQ(lv2->notifiedPrograms[1], other);
    lv2->run(64, {}, l, r);
    EXPECT_EQ(lv2->notifiedPrograms.size(), 2u) << "sent once";
}

TEST_P(Lv2Messages, EditorProgramChangesPointsAndRoutesButNotParameters) {
    auto lv2 = newInstance();
    std::vector<float> l, r;
    lv2->setControl(28, 0.375f);
    lv2->run(64, {}, l, r);
    const std::vector<unsigned char> before = lv2->saveProgram();
    std::vector<unsigned char> edited = factoryChunk(2);  // other routes and wavetables
    lv2->queueProgram(edited.data(), static_cast<std::uint32_t>(edited.size()));
    lv2->run(64, {}, l, r);
    const std::vector<unsigned char> after = lv2->saveProgram();
    for (int i = 0; i < kNumParams; ++i) {
        EXPECT_EQ(chunkParam(after, i), chunkParam(before, i)) << "parameter " << i;
    }
    EXPECT_EQ(std::memcmp(after.data() + kPointsOffset, edited.data() + kPointsOffset,
                          after.size() - kPointsOffset),
              0);
    EXPECT_EQ(std::memcmp(after.data() + 4, edited.data() + 4, kProgramNameSize), 0) << "name";
    EXPECT_TRUE(lv2->log.empty());
}

TEST_P(Lv2Messages, DamagedEditorProgramIsRefused) {
    auto lv2 = newInstance();
    std::vector<float> l, r;
    const std::vector<unsigned char> before = lv2->saveProgram();
    std::vector<unsigned char> bad = factoryChunk(2);
    const std::int32_t count = 500;
    std::memcpy(bad.data() + kProgramChunkSize - 4, &count, sizeof count);
    lv2->queueProgram(bad.data(), static_cast<std::uint32_t>(bad.size()));
    lv2->run(64, {}, l, r);
    EXPECT_EQ(lv2->saveProgram(), before);
    ASSERT_FALSE(lv2->log.empty());
    // A message of the wrong size never reaches the worker.
    lv2->queueProgram(bad.data(), 100);
    lv2->run(64, {}, l, r);
    EXPECT_EQ(lv2->saveProgram(), before);
}

TEST(Lv2NoWorker, MessagesAreLeftAndTheHostIsTold) {
    auto lv2 = newLv2(44100.0, {.worker = Lv2Worker::None});
    ASSERT_TRUE(lv2->valid());
    ASSERT_EQ(lv2->log.size(), 1u);
    EXPECT_NE(lv2->log[0].find("no worker"), std::string::npos);
    std::vector<float> l, r;
    const std::vector<unsigned char> before = lv2->saveProgram();
    const std::vector<unsigned char> edited = factoryChunk(2);
    lv2->queueProgram(edited.data(), static_cast<std::uint32_t>(edited.size()));
    lv2->run(64, {{0x90, 60, 100, 0}}, l, r);
    EXPECT_EQ(lv2->saveProgram(), before);
}

INSTANTIATE_TEST_SUITE_P(Lv2, Lv2Messages,
                         ::testing::Values(Lv2Worker::Synchronous, Lv2Worker::AfterBlock),
                         [](const auto& info) {
                             return info.param == Lv2Worker::Synchronous ? "synchronous"
                                                                         : "after_block";
                         });

}  // namespace
