// The variable-width LZW decoder's fast loop, and what it shares with the
// decoder around it (arc/lzw_variable.cpp), which sets the loop going,
// takes the codes it leaves and slides the window.
#pragma once

#include <cstdint>
#include <cstring>

#include "arc/lzw_variable.h"

// Decodes the codes whose strings are in the window into the window, until
// the output reaches `limit`.
//
// Entry: s.status is DECODE_MORE, no clear is pending (the code after a
// clear is read where the clear is), and the previous string is in the
// window, just before s.window_pos (s.prev_pos >= 0).
// Exit: s.window_pos has reached `limit`; or the data has ended (no whole
// code is left, s.status says how); or the group stands before a code that
// the loop does not take: a clear, a code above the next free one, or a
// code whose string has slid out of the window. Every string decoded is
// the one the decoder gives a code at a time, and the table is as it
// leaves it.
void lzw_decode_fast(LzwState& s, int limit);

// Starts a new group of codes: after a clear, when the width grows, or when
// the group in hand is used up. 0, or -1 when no whole code is left, which
// ends the data (s.status).
int lzw_next_group(LzwState& s);

// A code of the group at `bit_offset`: the group holds 8 spare bytes, so
// it is read with one load whatever its place.
inline int lzw_group_code(const uint8_t* group, int bit_offset, uint32_t mask) {
    return static_cast<int>((load_le64(group + (bit_offset >> 3)) >> (bit_offset & 7)) & mask);
}

// `count` bytes from `from` to `to`, a chunk at a time; each chunk is
// loaded before it is stored, so a source that ends at or before `to` is
// copied right however close it is. Up to LZW_COPY_CHUNK - 1 bytes beyond
// the count are overwritten.
inline void lzw_copy_chunks(uint8_t* to, const uint8_t* from, int count) {
    int i = 0;
    do {
        uint8_t chunk[LZW_COPY_CHUNK];
        std::memcpy(chunk, from + i, LZW_COPY_CHUNK);
        std::memcpy(to + i, chunk, LZW_COPY_CHUNK);
        i += LZW_COPY_CHUNK;
    } while (i < count);
}
