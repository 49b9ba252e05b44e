// Replays the plug-in fuzz targets' committed corpus (seeds and inputs that once failed) through
// the same drivers the fuzz targets use, in the regular and sanitizer builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/PluginFuzzDriver.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> corpus(const char* folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

using Driver = FuzzDriver::Verdict (*)(const std::uint8_t*, std::size_t);

void replay(const char* folder, Driver driver, std::size_t expectedAtLeast) {
    const std::vector<fs::path> files = corpus(folder);
    EXPECT_GE(files.size(), expectedAtLeast) << folder;
    for (const fs::path& file : files) {
        const std::vector<std::uint8_t> bytes = readBytes(file);
        ASSERT_FALSE(bytes.empty()) << file;
        EXPECT_EQ(driver(bytes.data(), bytes.size()), "") << file.filename();
    }
}

TEST(FuzzCorpusReplay, ChunkInputs) { replay(PLUGIN_CHUNK_CORPUS, FuzzDriver::runChunk, 7); }

TEST(FuzzCorpusReplay, EventInputs) { replay(PLUGIN_EVENTS_CORPUS, FuzzDriver::runEvents, 7); }

// An event list longer than the two pointers VstEvents declares: the plug-in once indexed the
// declared array past its end (found by the event fuzz target under clang's bounds checks).
TEST(FuzzCorpusReplay, ThreeEventsInOneBlock) {
    const fs::path file = fs::path(PLUGIN_EVENTS_CORPUS) / "regress_three_events_one_block.bin";
    ASSERT_TRUE(fs::exists(file));
    const std::vector<std::uint8_t> bytes = readBytes(file);
    EXPECT_EQ(FuzzDriver::runEvents(bytes.data(), bytes.size()), "");
}

// The drivers themselves: a short input does nothing, a broken chunk is refused quietly.
TEST(FuzzCorpusReplay, DriversTakeAnyBytes) {
    const std::uint8_t few[] = {1, 2, 3};
    EXPECT_EQ(FuzzDriver::runChunk(few, sizeof few), "");
    EXPECT_EQ(FuzzDriver::runEvents(few, sizeof few), "");
    const std::uint8_t garbage[] = {1, 0, 60, 100, 'b', '3', '0', '0', 0xFF, 0xFF};
    EXPECT_EQ(FuzzDriver::runChunk(garbage, sizeof garbage), "");
}

}  // namespace
