// The layout of a module file, checked before the system's loader maps it: the loader trusts the
// headers, and a segment that lies past the end of a truncated file faults inside it (a bus error)
// instead of failing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Host {

// Random access to the bytes of a file.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // The bytes at [offset, offset + count), or fewer where the file ends.
    virtual std::vector<std::uint8_t> read(std::uint64_t offset, std::size_t count) const = 0;
};

// What makes the bytes no loadable ELF or PE module: headers that do not fit, segments or
// sections that lie past the end of the file. Nothing when the layout holds together (the
// system's loader judges the rest).
std::optional<std::string> moduleLayoutProblem(const ByteSource& file);

// Throws HostError "<path> is not a loadable module: <problem>".
void checkModuleFile(const std::string& path);

}  // namespace Host
