// What the probe plug-in saw of its host; tests read it through the exported probeGetLog().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProbeLog {
    std::vector<std::int32_t> opcodes;  // dispatcher opcodes in call order
    std::intptr_t hostVersion = 0;      // answer to audioMasterVersion with a null effect
    double sampleRate = 0.0;            // last effSetSampleRate
    int blockSize = 0;                  // last effSetBlockSize
    long long framesRendered = 0;
    long long eventsOutsideBlock = 0;  // events whose deltaFrames fell outside their block
    double lastTimePosition = -1.0;    // samplePos of audioMasterGetTime in the last block
    bool chunkTerminated = false;      // the byte after the last chunk given was zero
    std::string lastChunk;
};

using ProbeGetLog = ProbeLog* (*)();
