// The 90h run-length layer that squeezed files and the ARC methods 3, 4, 6,
// 7 and 8 share. 90h 00h is one literal 90h and leaves the byte that later
// markers repeat unchanged; 90h n repeats the byte before the marker so
// that it appears n times in all (n = 1 adds nothing, n = 2 one copy).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "squeeze/buffer_io.h"

inline constexpr int REPEAT_MARKER = 0x90;

struct RepeatState {
    bool marker_pending;   // a marker was read, its count byte not yet
    uint8_t last;          // the byte a marker repeats
    int copies_left;       // copies of `last` the byte source still owes
    ByteSource inner;      // where the byte source reads the layer's input
};

// Clears the layer: no marker pending, last byte 0, reading from `inner`.
void repeat_start(RepeatState& state, ByteSource inner);

// The rule itself, for one input byte: sets `out` and returns how many times
// it is to be written (0 while a marker waits for its count).
inline int repeat_step(RepeatState& state, uint8_t byte, uint8_t& out) {
    if (state.marker_pending) {
        state.marker_pending = false;
        if (byte == 0) {
            out = REPEAT_MARKER;
            return 1;
        }
        out = state.last;
        return byte - 1;
    }
    if (byte == REPEAT_MARKER) {
        state.marker_pending = true;
        return 0;
    }
    state.last = byte;
    out = byte;
    return 1;
}

// The layer's next byte over state.inner, or the inner source's end value.
int repeat_next(RepeatState& state);
// The layer as a byte source; the state must outlive it.
ByteSource repeat_source(RepeatState& state);

// The layer over a block of its input into a block of output, for the
// loops that decode whole files: input from `in` (`count` bytes) until it
// is used up or `room` bytes are written; `used` receives the input taken.
// The state goes on from one block to the next: a marker may take its
// count from the next input, and the copies that did not fit are owed
// (copies_left) to the next call. Stretches without a marker are copied
// whole.
inline size_t repeat_expand(RepeatState& state, const uint8_t* in, size_t count, size_t& used, uint8_t* out,
                            size_t room) {
    size_t i = 0;
    size_t w = 0;
    for (;;) {
        if (state.copies_left > 0) {
            const size_t n = std::min(static_cast<size_t>(state.copies_left), room - w);
            std::memset(out + w, state.last, n);
            w += n;
            state.copies_left -= static_cast<int>(n);
            if (state.copies_left > 0) break;
        }
        if (w == room || i == count) break;
        if (!state.marker_pending) {
            const size_t limit = std::min(count - i, room - w);
            const void* found = std::memchr(in + i, REPEAT_MARKER, limit);
            const size_t n = found != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(found) - (in + i)) : limit;
            if (n > 0) {
                std::memcpy(out + w, in + i, n);
                // Each plain byte becomes the byte that markers repeat.
                state.last = in[i + n - 1];
                i += n;
                w += n;
                continue;
            }
        }
        uint8_t byte;
        const int copies = repeat_step(state, in[i++], byte);
        if (copies > 0) {
            out[w++] = byte;
            state.copies_left = copies - 1;
        }
    }
    used = i;
    return w;
}
