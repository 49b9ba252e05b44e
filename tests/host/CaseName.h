// Test names from a case's description: letters and digits kept, everything else '_'.
#pragma once

#include <cctype>
#include <string>

namespace HostTest {

inline std::string caseName(const char* what) {
    std::string name;
    for (const char* c = what; *c; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

// For INSTANTIATE_TEST_SUITE_P with cases that have a `what` field.
struct NameFromWhat {
    template <class Info>
    std::string operator()(const Info& info) const {
        return caseName(info.param.what);
    }
};

}  // namespace HostTest
