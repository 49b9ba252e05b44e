// The mix-out of one voice for any vector width: the run-away check over both sums, then the
// volume, pan and addition into the outputs, each lane the scalar operations in the same order.
// Include only from the kernel translation units (internal linkage, as VecMathKernels.h
// explains).
#pragma once

#include "audio/VecMathKernels.h"
#include "audio/VoiceMix.h"

namespace {

namespace VoiceMixKernel {

// Works in two passes: the first reads every sample of both sums, and only if none has reached the
// limit does the second write. A false return therefore leaves the outputs untouched, never half
// mixed.
template <int width>
inline bool mixOut(const Audio::VoiceMix& m) noexcept {
    using V = typename VecMath::Types<width>::Double;
    using I = typename VecMath::Types<width>::Int;
    const I mask = VecMath::splatInt<I>(Audio::kExponentMask);
    // Counted in exponent steps the offset is 2048 - 1123 = 925: 2^100 gives 1123 + 925 = 2048,
    // the top bit, and 2^99 gives 2047, which leaves it clear. Infinity and NaN give 2972, below
    // 4096, so the sum can't wrap.
    const I offset = VecMath::splatInt<I>(Audio::kLimitOffset);
    I flags = VecMath::splatInt<I>(0);
    int j = 0;
    for (; j + width <= m.count; j += width) {
        V l;
        V r;
        __builtin_memcpy(&l, m.left + j, sizeof l);
        __builtin_memcpy(&r, m.right + j, sizeof r);
        // OR keeps a top bit once set; the lower bits mix into noise, which is why the test below
        // looks at bit 63 alone.
        flags |=
            ((VecMath::bitsAs<I>(l) & mask) + offset) | ((VecMath::bitsAs<I>(r) & mask) + offset);
    }
    std::uint64_t rest = 0;
    // With count 10 and width 4 the vectors cover 0 to 7 and this loop 8 and 9.
    for (int k = j; k < m.count; ++k) {
        rest |= Audio::limitFlag(m.left[k]) | Audio::limitFlag(m.right[k]);
    }
    for (int lane = 0; lane < width; ++lane) {
        rest |= flags[lane];
    }
    if ((rest >> 63) != 0) {
        return false;
    }
    const V gainLeft = VecMath::splat<V>(m.gainLeft);
    const V gainRight = VecMath::splat<V>(m.gainRight);
    const auto add = [&](auto levelsAt, auto levelAt) noexcept {
        int at = 0;
        for (; at + width <= m.count; at += width) {
            V l;
            V r;
            V outL;
            V outR;
            __builtin_memcpy(&l, m.left + at, sizeof l);
            __builtin_memcpy(&r, m.right + at, sizeof r);
            __builtin_memcpy(&outL, m.outLeft + at, sizeof outL);
            __builtin_memcpy(&outR, m.outRight + at, sizeof outR);
            const V vol = levelsAt(at);
            // Sum times volume first, then gain, as in the tail loop; another grouping could round
            // differently and make the result depend on the width.
            outL += l * vol * gainLeft;
            outR += r * vol * gainRight;
            __builtin_memcpy(m.outLeft + at, &outL, sizeof outL);
            __builtin_memcpy(m.outRight + at, &outR, sizeof outR);
        }
        for (; at < m.count; ++at) {
            const double vol = levelAt(at);
            m.outLeft[at] += m.left[at] * vol * m.gainLeft;
            m.outRight[at] += m.right[at] * vol * m.gainRight;
        }
    };
    if (m.volume == nullptr) {
        const V level = VecMath::splat<V>(m.volumeLevel);
        add([level](int) noexcept { return level; }, [&m](int) noexcept { return m.volumeLevel; });
    } else {
        add(
            [&m](int at) noexcept {
                V vol;
                __builtin_memcpy(&vol, m.volume + at, sizeof vol);
                return vol;
            },
            [&m](int at) noexcept { return m.volume[at]; });
    }
    return true;
}

}  // namespace VoiceMixKernel

}  // namespace
