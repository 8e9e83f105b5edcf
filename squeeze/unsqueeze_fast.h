// The squeezed-data decoder's fast loop: runs of codes from the run table
// over raw bytes already in the input area, at two places of the stream at
// a time. The decoder around it (squeeze/unsqueeze.cpp) sets it up, ends a
// block where the loop cannot go on and walks what the tables do not settle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "squeeze/unsqueeze.h"

// A lane: a place in the coded stream, the bits in hand and the raw bytes
// after them. Bits of `bits` from `have` up are 0, or the first bits of the
// bytes at `p` (a refill ORs those same bits in again).
struct UsqLane {
    uint64_t bits;      // next bit lowest
    int have;           // bits in hand, 0..63
    const uint8_t* p;   // next raw byte to take in
    uint8_t* out;       // where the next symbol goes
};

// Runs of codes into lane.out, up to `out_end`, from the bytes up to `end`.
//
// Entry: every bit in hand came from the input (no fill bits of a pair cut
// short), lane.have <= 63, at least USQ_FAST_MIN_BYTES bytes from lane.p to
// `end` and more than USQ_FAST_MIN_ROOM symbols of room; d's tables are
// those of the node table being decoded.
// Exit: the lane stands before a code that the run table does not settle,
// or with fewer than USQ_FAST_MIN_BYTES bytes ahead, or with at most
// USQ_FAST_MIN_ROOM symbols of room. The symbols up to the new lane.out are
// those the walk gives from the old one; the room after them may have been
// written over. No byte at or beyond `end` is read. The CRC takes steps
// over its pending bytes meanwhile, and d.symbol_bits follows the stream.
inline constexpr int USQ_FAST_MIN_BYTES = 8;                // one refill's load
inline constexpr int USQ_FAST_MIN_ROOM = USQ_RUN_MAX * 4;   // the runs of one refill
void usq_decode_fast(UsqDecoder& d, UsqLane& lane, const uint8_t* end, uint8_t* out_end, PendingCrc& crc);
