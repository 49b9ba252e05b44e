// vornalux-manual: prints the generated parts of the manual, or brings docs/manual.md up to date.
//   vornalux-manual [PART]                      the part's markdown (all parts without PART)
//   vornalux-manual --write MANUAL FACTORY_DIR  rewrites the generated parts of MANUAL in place
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/manual/ManualTables.h"

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--write" && argc == 4) {
        std::ifstream in(argv[2], std::ios::binary);
        const std::string manual{std::istreambuf_iterator<char>(in), {}};
        std::string refreshed;
        std::string error;
        if (!in || !refreshManual(manual, argv[3], refreshed, error)) {
            std::fprintf(stderr, "vornalux-manual: %s: %s\n", argv[2],
                         error.empty() ? "cannot be read" : error.c_str());
            return 1;
        }
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << refreshed;
        return out ? 0 : 1;
    }
    if (first.rfind('-', 0) == 0 || argc > 3) {
        std::fprintf(stderr, "usage: vornalux-manual [PART [FACTORY_DIR]]\n"
                             "       vornalux-manual --write MANUAL FACTORY_DIR\n");
        return 2;
    }
    const std::string factory = argc > 2 ? argv[2] : "resources/factory";
    for (const std::string& name : manualSections()) {
        if (!first.empty() && name != first) continue;
        std::string error;
        const std::string body = manualSection(name, factory, error);
        if (!error.empty()) {
            std::fprintf(stderr, "vornalux-manual: %s\n", error.c_str());
            return 1;
        }
        std::cout << body;
    }
    return 0;
}
