// The host's whole-file writer: a file it replaces is either the new bytes or the old ones, never
// a part of either, and what is no plain file (a pipe, a link) is written through as it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host/core/HostError.h"
#include "host/io/FileIo.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes readBack(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

class WholeFile : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / (std::string("vornalux-fileio-") + test->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    void write(const fs::path& path, const Bytes& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // Only the named files are left in the folder: no temporary beside them.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path folder;
};

TEST_F(WholeFile, ReplacesAFileWholeAndLeavesNothingBeside) {
    const fs::path file = folder / "bank.fxb";
    write(file, pattern(5000, 1));
#ifndef _WIN32
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
#endif
    const Bytes shorter = pattern(300, 9);
    Host::writeWholeFile(file.string(), shorter);
    EXPECT_EQ(readBack(file), shorter);
    EXPECT_EQ(names(), std::vector<std::string>{"bank.fxb"});
#ifndef _WIN32
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
}

// A place for the new bytes that cannot be made: the write is refused, the old file stays, and
// what stood in the way is not the writer's to remove.
TEST_F(WholeFile, AWriteThatCannotStartLeavesTheOldFile) {
    const fs::path file = folder / "bank.fxb";
    const Bytes old = pattern(400, 3);
    write(file, old);
    fs::create_directory(folder / "bank.fxb.partial");
    try {
        Host::writeWholeFile(file.string(), pattern(100, 5));
        FAIL() << "the write was not refused";
    } catch (const Host::HostError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cannot write " + file.string() + ": ", 0), 0u)
            << e.what();
    }
    EXPECT_EQ(readBack(file), old);
    EXPECT_TRUE(fs::is_directory(folder / "bank.fxb.partial"));
}

#ifndef _WIN32
// The disk filling up halfway (here a file size limit, which fails a write the same way): the
// old file keeps every byte and the half-written new one goes.
TEST_F(WholeFile, AWriteThatFailsHalfwayLeavesTheOldFile) {
    const fs::path file = folder / "bank.fxb";
    const Bytes old = pattern(1000, 4);
    write(file, old);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 2000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool refused = false;
    try {
        Host::writeWholeFile(file.string(), pattern(1 << 16, 6));
    } catch (const Host::HostError&) {
        refused = true;
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(refused);
    EXPECT_EQ(readBack(file), old);
    EXPECT_EQ(names(), std::vector<std::string>{"bank.fxb"});
}

// A file its owner made read-only is refused, not replaced (the system lets the superuser write).
TEST_F(WholeFile, RefusesAFileThatMayNotBeWritten) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
    const fs::path file = folder / "bank.fxb";
    const Bytes old = pattern(100, 8);
    write(file, old);
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_THROW(Host::writeWholeFile(file.string(), pattern(10, 1)), Host::HostError);
    EXPECT_EQ(readBack(file), old);
    EXPECT_EQ(names(), std::vector<std::string>{"bank.fxb"});
}

// A pipe stays a pipe, and its reader gets the bytes.
TEST_F(WholeFile, WritesThroughAPipe) {
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const Bytes bytes = pattern(3000, 7);
    Bytes received;
    std::thread reader([&] { received = readBack(pipe); });
    Host::writeWholeFile(pipe.string(), bytes);
    reader.join();
    EXPECT_EQ(received, bytes);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
}

// A link stays a link, and the file it names gets the bytes.
TEST_F(WholeFile, WritesThroughALink) {
    const fs::path target = folder / "target.fxp";
    const fs::path link = folder / "link.fxp";
    write(target, pattern(50, 1));
    fs::create_symlink(target, link);
    const Bytes bytes = pattern(70, 2);
    Host::writeWholeFile(link.string(), bytes);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(readBack(target), bytes);
}
#endif

}  // namespace
