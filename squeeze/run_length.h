// The 90h run-length layer that squeezed files and the ARC methods 3, 4, 6,
// 7 and 8 share. 90h 00h is one literal 90h and leaves the byte that later
// markers repeat unchanged; 90h n repeats the byte before the marker so
// that it appears n times in all (n = 1 adds nothing, n = 2 one copy).
#pragma once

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

// The layer over a block of its input, for the loops that extract whole
// files: stretches without a marker go to put_bytes(bytes, count) whole,
// each marker's output to put_run(byte, copies). The state goes on from
// one block to the next, so a marker may take its count from the next
// block. Returns 0, or the first nonzero result of put_bytes or put_run.
template <typename PutBytes, typename PutRun>
int repeat_expand(RepeatState& state, const uint8_t* bytes, size_t count, PutBytes put_bytes, PutRun put_run) {
    const uint8_t* const end = bytes + count;
    while (bytes != end) {
        if (!state.marker_pending) {
            const void* found = std::memchr(bytes, REPEAT_MARKER, static_cast<size_t>(end - bytes));
            const uint8_t* const stop = found != nullptr ? static_cast<const uint8_t*>(found) : end;
            if (stop != bytes) {
                // Each plain byte becomes the byte that markers repeat.
                state.last = stop[-1];
                if (const int r = put_bytes(bytes, static_cast<size_t>(stop - bytes)); r != 0) return r;
                bytes = stop;
                continue;
            }
        }
        uint8_t out;
        const int copies = repeat_step(state, *bytes++, out);
        if (copies > 0)
            if (const int r = put_run(out, static_cast<size_t>(copies)); r != 0) return r;
    }
    return 0;
}
