// The 90h run-length layer that squeezed files and the ARC methods 3, 4, 6,
// 7 and 8 share. 90h 00h is one literal 90h and leaves the byte that later
// markers repeat unchanged; 90h n repeats the byte before the marker so
// that it appears n times in all (n = 1 adds nothing, n = 2 one copy).
#pragma once

#include <cstdint>

inline constexpr int REPEAT_MARKER = 0x90;

// A byte source returns the next byte 0..255, or a value outside that range
// once the data has ended.
using ByteSource = int (*)();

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

// The layer as a byte source over state.inner.
int repeat_next(RepeatState& state);
