// Records of the VST 2 interface that only a host fills in: the transport and the patch-loading
// summary. Layouts as the binary interface fixes them (natural alignment).
#pragma once

#include "platform/vst2/Vst2Abi.h"

namespace Host {

// Answer to audioMasterGetTime.
struct VstTimeInfo {
    double samplePos;      // frames since the start of the song
    double sampleRate;     // Hz
    double nanoSeconds;    // system time
    double ppqPos;         // position in quarter notes
    double tempo;          // beats per minute
    double barStartPos;    // quarter-note position of the current bar's start
    double cycleStartPos;  // loop start, quarter notes
    double cycleEndPos;    // loop end, quarter notes
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;  // VstTimeInfoFlags
};

enum VstTimeInfoFlags : VstInt32 {
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstTimeSigValid = 1 << 13,
};

// Passed with effBeginLoadBank and effBeginLoadProgram.
struct VstPatchChunkInfo {
    VstInt32 version;         // format version of the file, 1
    VstInt32 pluginUniqueID;  // unique ID stored in the file
    VstInt32 pluginVersion;   // plug-in version stored in the file
    VstInt32 numElements;     // programs (bank) or parameters (program)
    char future[48];
};

// Answers of effBeginLoadBank / effBeginLoadProgram.
enum VstPatchLoadAnswer : VstIntPtr {
    kPatchRefused = -1,
    kPatchUnsupported = 0,
    kPatchAccepted = 1,
};

// Plug-in categories beyond those the plug-in layer names.
enum HostPlugCategory : VstInt32 {
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpacializer = 5,
    kPlugCategRoomFx = 6,
    kPlugSurroundFx = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
};

static_assert(sizeof(VstTimeInfo) == 88);
static_assert(sizeof(VstPatchChunkInfo) == 64);

}  // namespace Host
