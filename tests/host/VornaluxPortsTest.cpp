// The host's port symbols of Vornalux's parameters against the bundle's Turtle writer.
#include <gtest/gtest.h>

#include "host/io/VornaluxProgram.h"
#include "tools/lv2/Ttl.h"

TEST(VornaluxProgram, PortSymbolsAreTheBundles) {
    for (int p = 0; p < Host::VornaluxProgram::kNumParams; ++p) {
        EXPECT_EQ(Host::VornaluxProgram::portSymbol(p), Lv2Ttl::portSymbol(p)) << "parameter " << p;
    }
}
