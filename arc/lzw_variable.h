// The variable-width LZW decoder of methods 8 ("Crunched", 9 to 12 bits)
// and 9 ("Squashed", 9 to 13 bits), with the clear code 256.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/buffer_io.h"
#include "core/decoder.h"

// Codes are sequence numbers: 0..255 single bytes, 256 clears the table,
// new strings take 257, 258, ... Codes are packed least significant bit
// first in groups of `width` bytes (eight codes of `width` bits); a change
// of width or a clear starts a new group. A method 8 member begins with one
// byte holding its maximum width, which must be 12; method 9 has none.
inline constexpr int LZW_START_WIDTH = 9;
inline constexpr int LZW_CRUNCHED_WIDTH = 12;   // method 8
inline constexpr int LZW_SQUASHED_WIDTH = 13;   // method 9
inline constexpr int LZW_TABLE_MAX = 1 << LZW_SQUASHED_WIDTH;
inline constexpr int LZW_CLEAR = 256;
inline constexpr int LZW_FIRST_FREE = 257;
// The longest string. Every code read is at most the next free code, so
// each string's prefix is a smaller code and a string is at most one byte
// per table entry from 256 up, plus its first byte and the byte of the code
// being defined: 7937 bytes for 13-bit codes. (A run of 13 MB of one byte
// needs about 5100.) The window keeps room for one beyond each block.
inline constexpr int LZW_MAX_STRING = LZW_TABLE_MAX;
inline constexpr int LZW_GROUP_MAX = LZW_SQUASHED_WIDTH;
inline constexpr size_t LZW_GROUP_COPY = 16;   // bytes moved into the group at once
static_assert(LZW_GROUP_COPY <= LZW_GROUP_MAX + 8, "a group copy fits the group buffer");

// Strings are decoded into a window of the member's recent output, so that
// a code's string is copied from where it last appeared instead of being
// rebuilt byte by byte from the prefix chain. The window starts with the
// 256 single bytes, then holds the output; when it is nearly full it
// slides, keeping its last LZW_WINDOW_KEEP bytes. Strings that slid out
// are rebuilt from the chain. Copies move LZW_COPY_CHUNK bytes at a time,
// so the window has that much room beyond the longest string.
inline constexpr int LZW_SINGLE_BYTES = 256;
inline constexpr int LZW_WINDOW_KEEP = 1 << 18;
inline constexpr int LZW_BLOCK = 1 << 14;   // output handed out per lzw_next_string
inline constexpr int LZW_COPY_CHUNK = 16;
inline constexpr int LZW_WINDOW_SIZE =
    LZW_SINGLE_BYTES + 2 * LZW_WINDOW_KEEP + LZW_BLOCK + LZW_MAX_STRING + LZW_COPY_CHUNK;

// One code of the table: what extraction needs of it in one load.
struct LzwEntry {
    int32_t where;     // window offset of the string's last appearance, or -1
    uint16_t length;   // bytes of the string, known before it is decoded
    uint16_t prefix;   // code of the string without its last byte
};

// The decoder of one member, all of its state.
struct LzwState {
    ByteReader* in;                     // the member's packed bytes
    int method;                         // 8 or 9
    int max_width;                      // 12 or 13
    int table_size;                     // 1 << max_width
    int width;                          // current code width
    int max_code;                       // largest code of this width; table_size at the top width
    int next_free;                      // code the next new string takes
    bool clear_pending;                 // a clear was read: next code starts a 9-bit group
    LzwEntry table[LZW_TABLE_MAX];      // each code's string
    uint8_t suffix[LZW_TABLE_MAX];      // the last byte of each code's string
    uint8_t group[LZW_GROUP_MAX + 8];   // eight spare bytes let a code be read as 64 bits
    int bit_offset;                     // next code's first bit in the group
    int bit_size;                       // codes start below this offset
    int prev_code;                      // code decoded last
    uint8_t lead_byte;                  // first byte of the string decoded last
    bool first_call;                    // no code taken yet (method 8: nor its width byte)
    bool first_code;                    // the code taken is the member's first: it adds no string
    DecodeStatus status;                // DECODE_MORE until the data ends; then how it ended
    int width_found;                    // method 8: the width byte read (-1 when there was none)
    int window_pos;                     // end of the output in the window
    int prev_pos;                       // window offset of the previous string, or -1 before the first
    uint8_t window[LZW_WINDOW_SIZE];    // the single bytes, then the member's recent output
};

// Starts `s` on a member of method 8 or 9 whose packed bytes `in` gives;
// `in` must outlive the decode.
void lzw_init(LzwState& s, int method, ByteReader& in);
// The one decode path: the next stretch of whole decoded strings, about
// LZW_BLOCK bytes, decoded by the fast loop (arc/lzw_variable_fast.cpp)
// and, where it stops, a code at a time here. Returns its length, with
// `start` pointing at it in the window (valid until the next call), or 0
// once the data has ended, s.status then saying how: DECODE_DONE at the
// end of the packed bytes, DECODE_TRUNCATED where the archive ended inside
// them, DECODE_CORRUPT at a code above the next free code (or a first code
// that is no single byte), DECODE_BAD_WIDTH for a method 8 member whose
// width byte is not 12 (s.width_found), and DECODE_TOO_LONG for a string
// longer than the window keeps room for, which drops its block.
int lzw_next_string(LzwState& s, const uint8_t*& start);
// The decoder as the method table starts and reads it (arc/methods.h):
// lzw_init on the member's packed bytes, and lzw_next_string with the
// status of its end (for DECODE_BAD_WIDTH, the width found and the one
// read).
void lzw_start(LzwState& s, const DecoderInput& input);
DecodedBlock lzw_block(LzwState& s);
int lzw_read_code(LzwState& s);   // next code, or -1 at the end
