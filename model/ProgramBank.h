// The bank of 32 programs as it lies in memory (which is the bank chunk), the views of the
// current program, and the chunk codec.
//
// Threads: single values (a parameter, a route row, the current program's number, a name word)
// are read and written whole on any thread, the audio thread included. Whole records are written
// (init, readChunk, setName, stored points) by one non-audio thread at a time (the model's edit
// lock), word by word, each word whole, so that readers of single values and a host copying a
// chunk meanwhile see whole words.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "model/Parameters.h"
#include "model/ProgramRecord.h"

class ProgramBank {
public:
    // Every program is the initial one; program 0 is current.
    ProgramBank() noexcept;
    ProgramBank(const ProgramBank&) = delete;
    ProgramBank& operator=(const ProgramBank&) = delete;

    // ---- any thread ----

    int current() const noexcept { return currentProgram.load(std::memory_order_relaxed); }
    // The record the views show (the current one once bind has run).
    ProgramRecord& bound() const noexcept { return *boundRecord.load(std::memory_order_acquire); }
    // 0 outside 0..51. Inline, as the audio thread reads many per voice and block.
    float param(int index) const noexcept {
        if (!isValidParam(index)) return 0.0f;
        return std::atomic_ref<float>(bound().params[index]).load(std::memory_order_relaxed);
    }
    void storeParam(int index, float value) noexcept;
    // 0 outside the rows and routes.
    std::int32_t modRow(int row, int route) const noexcept {
        if (row < 0 || row >= kNumModRows || route < 0 || route >= kNumRoutes) return 0;
        return std::atomic_ref<std::int32_t>(bound().modRows[row][route])
            .load(std::memory_order_relaxed);
    }
    void writeModRow(int row, int route, std::int32_t value) noexcept;
    // Copies program i's name (at most capacity - 1 characters); empty for i outside 0..31.
    void copyName(int i, char* out, std::size_t capacity) const noexcept;

    // ---- one non-audio thread at a time ----

    // Resets program i to the initial program.
    void init(int i) noexcept;
    // Makes program i current and points the views at it.
    void bind(int i) noexcept;
    // The current program's name, at most 23 characters; the bytes after the terminator keep
    // what they held.
    void setName(const char* name) noexcept;

    // What readChunk did.
    enum class Read { Refused, Current, Old };
    // A program or bank chunk over the records (a bank keeps the current program's number; an
    // old-layout chunk becomes the current program, built on the initial one). Nothing changes
    // when it is refused: an unknown tag, too few bytes, or a value that could not be played.
    Read readChunk(const void* data, std::size_t size, bool isPreset);
    // The current program's record or the bank, as they lie.
    const void* chunk(bool isPreset, std::size_t& size) const noexcept;

    const ProgramRecord& program(int i) const noexcept { return bank.programs[i]; }
    ProgramRecord& program(int i) noexcept { return bank.programs[i]; }
    const Bank& wholeBank() const noexcept { return bank; }

private:
    Bank bank{};  // bankTag directly followed by the 32 records: the bank chunk as it lies
    std::atomic<ProgramRecord*> boundRecord{&bank.programs[0]};
    std::atomic<int> currentProgram{0};
};
