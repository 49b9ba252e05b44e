// The URIs the shells use, mapped once per instance.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include "plugin/lv2/Ports.h"

namespace Lv2 {

// Holds the host's integers for the URIs, so that telling message types apart later is an integer
// comparison without a call to the host. The map itself is used only while constructing and is not
// kept.
struct Uris {
    explicit Uris(const LV2_URID_Map& map)
        : atomChunk(map.map(map.handle, LV2_ATOM__Chunk)),
          atomObject(map.map(map.handle, LV2_ATOM__Object)),
          atomBlank(map.map(map.handle, LV2_ATOM__Blank)),
          atomResource(map.map(map.handle, LV2_ATOM__Resource)),
          atomUrid(map.map(map.handle, LV2_ATOM__URID)),
          atomEventTransfer(map.map(map.handle, LV2_ATOM__eventTransfer)),
          midiEvent(map.map(map.handle, LV2_MIDI__MidiEvent)),
          patchSet(map.map(map.handle, LV2_PATCH__Set)),
          patchGet(map.map(map.handle, LV2_PATCH__Get)),
          patchProperty(map.map(map.handle, LV2_PATCH__property)),
          patchValue(map.map(map.handle, LV2_PATCH__value)),
          program(map.map(map.handle, kProgramUri)) {}

    // Blank and Resource are the older names LV2 had for object atoms. Hosts may still send them,
    // and their bodies are laid out like an Object's, so the three count as one type.
    bool isObject(LV2_URID type) const {
        return type == atomObject || type == atomBlank || type == atomResource;
    }

    LV2_URID atomChunk, atomObject, atomBlank, atomResource, atomUrid, atomEventTransfer;
    LV2_URID midiEvent;
    LV2_URID patchSet, patchGet, patchProperty, patchValue;
    LV2_URID program;
};

}  // namespace Lv2
