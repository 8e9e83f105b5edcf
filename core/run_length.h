// The 90h run-length layer that squeezed files and the ARC methods 3, 4, 6,
// 7 and 8 share. 90h 00h is one literal 90h and leaves the byte that later
// markers repeat unchanged; 90h n repeats the byte before the marker so
// that it appears n times in all (n = 1 adds nothing, n = 2 one copy).
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/buffer_io.h"

inline constexpr int REPEAT_MARKER = 0x90;
inline constexpr uint64_t REPEAT_MARKERS = 0x9090909090909090u;   // the marker in each byte of a word

struct RepeatState {
    bool marker_pending;   // a marker was read, its count byte not yet
    uint8_t last_byte;     // the byte a marker repeats
    int repeat_left;       // copies of last_byte still owed to the output
};

// Clears the layer: no marker pending, last byte 0, nothing owed.
inline void repeat_start(RepeatState& state) { state = {false, 0, 0}; }

// The rule itself, for one input byte: sets `out` and returns how many times
// it is to be written (0 while a marker waits for its count).
inline int repeat_step(RepeatState& state, uint8_t byte, uint8_t& out) {
    if (state.marker_pending) {
        state.marker_pending = false;
        if (byte == 0) {
            out = REPEAT_MARKER;
            return 1;
        }
        out = state.last_byte;
        return byte - 1;
    }
    if (byte == REPEAT_MARKER) {
        state.marker_pending = true;
        return 0;
    }
    state.last_byte = byte;
    out = byte;
    return 1;
}

// The layer over a block of its input into a block of output, the one form
// every decoder applies it in: input from `in` (`count` bytes) until it
// is used up or `room` bytes are written; `used` receives the input taken.
// The state goes on from one block to the next: a marker may take its
// count from the next input, and the copies that did not fit are owed
// (repeat_left) to the next call. Stretches without a marker are copied
// whole.
inline size_t repeat_expand(RepeatState& state, const uint8_t* in, size_t count, size_t& used, uint8_t* out,
                            size_t room) {
    size_t i = 0;
    size_t w = 0;
    for (;;) {
        if (state.repeat_left > 0) {
            const size_t n = std::min(static_cast<size_t>(state.repeat_left), room - w);
            if (n <= 16 && room - w >= 16) {
                // A short run as two word stores of the byte.
                const uint64_t copies = 0x0101010101010101u * state.last_byte;
                std::memcpy(out + w, &copies, 8);
                std::memcpy(out + w + 8, &copies, 8);
            } else {
                std::memset(out + w, state.last_byte, n);
            }
            w += n;
            state.repeat_left -= static_cast<int>(n);
            if (state.repeat_left > 0) break;
        }
        if (w == room || i == count) break;
        if (!state.marker_pending) {
            // Eight bytes at a time while no marker is among them: a byte
            // equal to the marker is a zero byte of x, and the lowest flag
            // marks the first of them.
            while (count - i >= 8 && room - w >= 8) {
                std::memcpy(out + w, in + i, 8);
                const uint64_t x = load_le64(in + i) ^ REPEAT_MARKERS;
                const uint64_t flags = (x - 0x0101010101010101u) & ~x & 0x8080808080808080u;
                if (flags != 0) {
                    const size_t n = static_cast<size_t>(std::countr_zero(flags) >> 3);
                    if (n > 0) state.last_byte = in[i + n - 1];
                    i += n;
                    w += n;
                    break;
                }
                state.last_byte = in[i + 7];
                i += 8;
                w += 8;
            }
            if (i == count || w == room) continue;
            if (in[i] != REPEAT_MARKER) {
                state.last_byte = in[i];
                out[w++] = in[i++];
                continue;
            }
            // A marker with its count at hand, the common case, at once.
            if (count - i >= 2) {
                const uint8_t n = in[i + 1];
                i += 2;
                if (n == 0) {
                    out[w++] = REPEAT_MARKER;
                } else {
                    state.repeat_left = n - 1;
                }
                continue;
            }
        }
        uint8_t byte;
        const int copies = repeat_step(state, in[i++], byte);
        if (copies > 0) {
            out[w++] = byte;
            state.repeat_left = copies - 1;
        }
    }
    used = i;
    return w;
}
