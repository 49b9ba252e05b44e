// The committed factory program texts, read for the tests.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Gathers the .vxp.txt files directly inside VORNALUX_FACTORY_DIR as pairs of path and content,
// sorted by path because directory iteration promises no order.
struct FactoryText {
    std::filesystem::path path;
    std::string text;
};

inline std::vector<FactoryText> readFactoryTexts() {
    std::vector<FactoryText> texts;
    for (const auto& entry : std::filesystem::directory_iterator(VORNALUX_FACTORY_DIR)) {
        const std::string name = entry.path().filename().string();
        // The length is tested first: for a shorter name size() - 8 would wrap around and substr
        // would throw.
        if (name.size() < 8 || name.substr(name.size() - 8) != ".vxp.txt") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        texts.push_back({entry.path(), std::string(std::istreambuf_iterator<char>(in), {})});
    }
    std::sort(texts.begin(), texts.end(),
              [](const FactoryText& a, const FactoryText& b) { return a.path < b.path; });
    return texts;
}
