// The hashed LZW decoder of methods 5, 6 and 7 ("crunched"): fixed 12-bit
// codes that are slot numbers of a 4096-slot string table placed by a hash.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/buffer_io.h"
#include "core/decoder.h"

// Codes are 12 bits, two codes in three bytes, high bits first:
//   b1 b2 b3 -> code1 = b1 << 4 | b2 >> 4, code2 = (b2 & 0Fh) << 8 | b3.
// A code names a table slot. A new string (prefix code, last byte) goes into
// the slot its hash picks; when that is taken, to the first free slot from
// the end of the hash slot's collision chain + 101, linked onto that chain.
inline constexpr int CRUNCH_TABLE_SIZE = 4096;
inline constexpr int CRUNCH_CODE_BITS = 12;
inline constexpr uint16_t CRUNCH_NO_PREFIX = 0xFFFF;   // prefix of a single-byte string
inline constexpr int CRUNCH_PROBE_STEP = 101;
// 4096 slots less the 256 single-byte strings.
inline constexpr int CRUNCH_MAX_ADDED = CRUNCH_TABLE_SIZE - 256;
// Every added string is one byte longer than an older one, so the longest
// string is 1 + 3840 bytes, and the code that names the slot being filled
// adds one byte more: 3842 bytes fit with room to spare.
inline constexpr int CRUNCH_STACK_SIZE = 4096;
// Decoded bytes handed on per read: whole strings up to this many, so that
// a block holds this and one string more.
inline constexpr int CRUNCH_BLOCK = 4096;

struct StringEntry {
    uint8_t in_use;         // 1 when the slot holds a string
    uint8_t suffix_byte;    // last byte of the string
    uint16_t chain_link;    // next slot of this slot's collision chain; 0 ends it
    uint16_t prefix_code;   // slot of the string without its last byte, or CRUNCH_NO_PREFIX
};

// The decoder of one member, all of its state.
struct CrunchState {
    ByteReader* in;                                    // the member's packed bytes
    StringEntry table[CRUNCH_TABLE_SIZE];              // the strings by slot, the single bytes placed first
    bool new_hash;                                     // method 7
    int entries_left;                                  // strings that may still be added
    int prev_code;                                     // code decoded last
    uint8_t lead_byte;                                 // first byte of the string decoded last
    int nibble;                                        // low half of a split code pair's middle byte, or -1
    bool first_call;                                   // no code taken yet: the first names a single byte
    DecodeStatus status;                               // DECODE_MORE until the data ends; then how it ended
    uint8_t stack[CRUNCH_STACK_SIZE];                  // one string as the prefix chain gives it, last byte at the top end
    uint8_t block[CRUNCH_BLOCK + CRUNCH_STACK_SIZE];   // whole strings decoded, in order
};

// Starts `s` on a member of method 5, 6 or 7 whose packed bytes `in` gives;
// `in` must outlive the decode.
void crunch_init(CrunchState& s, int method, ByteReader& in);
// The next decoded strings, about CRUNCH_BLOCK bytes: their count, with
// `block` pointing at them in s.block (valid until the next call), or 0
// once the data has ended, s.status then saying how: DECODE_DONE at the end
// of the packed bytes, or in the lone nibble that pads the last pair;
// DECODE_TRUNCATED where they ran out inside a code, or the archive ended
// inside them; DECODE_CORRUPT at a code that names a free slot other than
// the one being filled, or a string no slot takes.
size_t crunch_read(CrunchState& s, const uint8_t*& block);
// The decoder as the method table starts and reads it (arc/methods.h):
// crunch_init on the member's packed bytes, and crunch_read with the
// status of its end.
void crunch_start(CrunchState& s, const DecoderInput& input);
DecodedBlock crunch_block(CrunchState& s);
// The next code, 0..4095, or -1 once the data has ended (s.status says how).
int crunch_read_code(CrunchState& s);
int crunch_hash_old(uint16_t pred, uint8_t c);   // methods 5 and 6
int crunch_hash_new(uint16_t pred, uint8_t c);   // method 7
// Slot for the string (pred, c), linked onto its collision chain; -1 when
// the table has no free slot.
int crunch_place(CrunchState& s, uint16_t pred, uint8_t c);
