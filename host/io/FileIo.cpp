#include "host/io/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "host/core/HostError.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace Host {

std::filesystem::path pathFromArgument(const std::string& text) {
#ifdef _WIN32
    // std::filesystem reads narrow strings byte by byte here; the system converts them right.
    const int length =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
#else
    return text;
#endif
}

void requireFolderOf(const std::string& path) {
#ifdef _WIN32
    const std::size_t cut = path.find_last_of("/\\");
#else
    const std::size_t cut = path.find_last_of('/');
#endif
    if (cut == std::string::npos || cut == 0) {
        return;  // the current folder, or the root
    }
    const std::string folder = path.substr(0, cut);
    std::error_code error;
    const std::filesystem::path where = pathFromArgument(folder);
    if (std::filesystem::is_directory(where, error)) {
        return;
    }
    const bool exists = std::filesystem::exists(where, error);
    throw HostError("cannot write " + path + ": folder " + folder +
                    (exists ? " is not a folder" : " does not exist"));
}

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

namespace {

std::string sizeText(std::uint64_t bytes) {
    return bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MiB"
                                  : std::to_string(bytes) + " bytes";
}

bool beginsWith(const std::vector<std::uint8_t>& bytes, std::string_view magic) {
    if (bytes.size() < magic.size()) {
        return false;
    }
    return std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace

std::vector<std::uint8_t> readWholeFile(const std::string& path, const InputKind& kind) {
    const std::string context = "cannot read " + std::string(kind.name) + " " + path + ": ";
    const std::string tooLarge = "it is larger than " + sizeText(kind.maxBytes) +
                                 ", the limit for a " + std::string(kind.name);
    std::error_code error;
    const std::filesystem::path file = pathFromArgument(path);
    if (std::filesystem::is_directory(file, error)) {
        throw HostError(context + "it is a directory");
    }
    if (std::filesystem::is_regular_file(file, error)) {
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        if (!error && size > kind.maxBytes) {
            throw HostError(context + tooLarge);
        }
    }
    FilePtr stream(std::fopen(path.c_str(), "rb"));
    if (!stream) {
        throw HostError(context + std::strerror(errno));
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(block, 1, sizeof block, stream.get());
        bytes.insert(bytes.end(), block, block + n);
        if (bytes.size() > kind.maxBytes) {
            throw HostError(context + tooLarge);
        }
        // The reader refuses a file with the wrong beginning: the rest is not needed.
        if (n < sizeof block || !beginsWith(bytes, kind.magic)) {
            break;
        }
    }
    if (std::ferror(stream.get())) {
        throw HostError(context + std::strerror(errno));
    }
    return bytes;
}

namespace {

// The bytes into the file at path, created or emptied first.
void writeInPlace(const std::string& path, std::span<const std::uint8_t> bytes,
                  const std::string& context) {
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        throw HostError(context + std::strerror(errno));
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        throw HostError(context + std::strerror(errno));
    }
    if (std::fclose(file.release()) != 0) {
        throw HostError(context + std::strerror(errno));
    }
}

}  // namespace

void writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    requireFolderOf(path);
    const std::string context = "cannot write " + path + ": ";
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path target = pathFromArgument(path);
    const fs::file_status status = fs::symlink_status(target, error);
    const bool existed = fs::exists(status);
    // A device, a pipe or a link is written through, as it stands.
    if (existed && !fs::is_regular_file(status)) {
        writeInPlace(path, bytes, context);
        return;
    }
    // A file that may not be written is refused as it would be in place, not replaced.
    if (existed && !FilePtr(std::fopen(path.c_str(), "ab"))) {
        throw HostError(context + std::strerror(errno));
    }
    // A file is written beside its place and renamed into it, so that a write that fails (a full
    // disk, say) leaves the file there as it was.
    const std::string temporary = path + ".partial";
    const fs::path written = pathFromArgument(temporary);
    try {
        writeInPlace(temporary, bytes, context);
        if (existed) {
            fs::permissions(written, status.permissions(), error);
        }
        fs::rename(written, target, error);
        if (error) {
            throw HostError(context + error.message());
        }
    } catch (const HostError&) {
        if (fs::is_regular_file(written, error)) {
            fs::remove(written, error);
        }
        throw;
    }
}

}  // namespace Host
