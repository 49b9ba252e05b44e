// What the LV2 tests share: the bundle and module of this build, instances made on threads of
// their own (each then draws the noise table a first instance draws), the factory programs.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Lv2Host.h"
#include "Vst2Module.h"
#include "plugin/lv2/Ports.h"

inline Lv2World& world() {
    static Lv2World w(VORNALUX_LV2_BUNDLE);
    return w;
}

inline const LilvPlugin* vornaluxPlugin() { return world().plugin(Lv2::kPluginUri); }

template <class T>
std::unique_ptr<T> makeOnOwnThread(const std::function<std::unique_ptr<T>()>& make) {
    std::unique_ptr<T> made;
    std::thread([&] { made = make(); }).join();
    return made;
}

inline std::unique_ptr<Lv2Instance> newLv2(double rate, Lv2HostSetup setup = {}) {
    return makeOnOwnThread<Lv2Instance>(
        [&] { return std::make_unique<Lv2Instance>(world(), vornaluxPlugin(), rate, setup); });
}

inline std::unique_ptr<Vst2Module> newVst2(double rate, int blockSize = 4096) {
    return makeOnOwnThread<Vst2Module>(
        [&] { return std::make_unique<Vst2Module>(rate, blockSize); });
}

// Program i of the factory bank, as the VST 2 module hands it out.
inline std::vector<unsigned char> factoryChunk(int i) {
    static std::vector<std::vector<unsigned char>> chunks = [] {
        std::vector<std::vector<unsigned char>> all;
        Vst2Module module(44100.0, 512);
        for (int p = 0; p < kNumPrograms; ++p) {
            module.dispatch(effSetProgram, 0, p);
            all.push_back(module.programChunk());
        }
        return all;
    }();
    return chunks.at(static_cast<std::size_t>(i));
}

inline float chunkParam(const std::vector<unsigned char>& chunk, int index) {
    float v = 0.0f;
    std::memcpy(&v,
                chunk.data() + Lv2::kParamsOffset + sizeof(float) * static_cast<std::size_t>(index),
                sizeof v);
    return v;
}
