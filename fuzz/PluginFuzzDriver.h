// What the plug-in's fuzz targets do with one input, shared with the unit test that replays the
// committed corpus, so that an input that once failed is fed the same way forever after.
// Each call creates a fresh instance through createVornalux, so an input reproduces on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace FuzzDriver {

// The result of one input: empty when the plug-in behaved, else what went wrong.
using Verdict = std::string;

// Chunk input: 4 header bytes, then the chunk itself.
//   byte 0  bit 0: program chunk (else bank); bit 1: switch programs after the load
//   byte 1  program selected before the load (and, with bit 1, program + 1 after it), mod 32
//   byte 2  note played after the load; byte 3 its velocity (0 plays none)
// The chunk goes in with effSetChunk; then a note is played over short blocks and the output
// must stay finite, and effGetChunk must still hand out a chunk of the right size.
Verdict runChunk(const std::uint8_t* data, std::size_t size);

// Event input: blocks (at most 64, and none once 32768 frames are rendered), each
//   2 bytes  block size, little-endian: 1 + value % 8192
//   2 bytes  event count, little-endian (as many as the bytes left hold)
//   1 byte   bit 0: render with process instead of processReplacing
//   per event 12 bytes: type selector, byteSize (int16 LE), deltaFrames selector, deltaFrames
//            (int32 LE), flags, 3 MIDI bytes
// A type selector with bit 7 clear gives kVstMidiType, with bit 7 set its low 7 bits are the
// type (6: system exclusive). A deltaFrames selector with bit 7 set takes the raw number, else
// the number modulo the block.
// Every event lives in its own 32-byte allocation, and the outputs hold exactly the block, so
// that a read or write past them shows under the address sanitizer. The output must be finite.
Verdict runEvents(const std::uint8_t* data, std::size_t size);

}  // namespace FuzzDriver
