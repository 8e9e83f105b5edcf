// Methods 8 and 9: reads variable-width codes group by group and decodes
// each string into a window of the output, copied from its last appearance
// there, or rebuilt from its prefix chain when it has none. The codes of
// strings in the window go through the fast loop (arc/lzw_variable_fast.cpp);
// the rest, a code at a time, through the functions here.
#include "arc/lzw_variable.h"

#include <algorithm>
#include <cstring>

#include "arc/lzw_variable_fast.h"

namespace {

// Ends the data as `why` says, unless it has ended already.
int end_of_data(LzwState& s, DecodeStatus why) {
    if (s.status == DECODE_MORE) s.status = why;
    return -1;
}

// The end of the packed bytes: the normal end, unless the archive ended
// inside them.
DecodeStatus input_end(const LzwState& s) { return s.in->cut_short ? DECODE_TRUNCATED : DECODE_DONE; }

void reset_single_bytes(LzwState& s) {
    for (int c = 0; c < 256; ++c) {
        s.table[c].prefix = 0;
        s.table[c].length = 1;
        s.suffix[c] = static_cast<uint8_t>(c);
    }
}

// The next code of the data, or -1 at its end.
inline int read_code(LzwState& s) {
    if ((s.clear_pending || s.bit_offset >= s.bit_size || s.next_free > s.max_code) && lzw_next_group(s) != 0) return -1;
    const int code = lzw_group_code(s.group, s.bit_offset, (1u << s.width) - 1);
    s.bit_offset += s.width;
    return code;
}

// The member's first code: after the width byte of method 8, a single
// byte, or 256, which clears nothing there: it gives its low byte, 00h, as
// the arc peer reads it, and stays the previous code (see
// settle_leading_clear). -1 when there is none.
int first_code(LzwState& s) {
    s.first_call = false;
    if (s.method == 8) {
        const int width = read_member_byte(*s.in);
        if (width != LZW_CRUNCHED_WIDTH) {
            s.width_found = width;
            return end_of_data(s, DECODE_BAD_WIDTH);
        }
    }
    reset_single_bytes(s);
    // The window starts with the single bytes: 00h is at 0.
    s.table[LZW_CLEAR] = {0, 1, 0};
    s.suffix[LZW_CLEAR] = 0;
    const int code = read_code(s);
    if (code < 0) return end_of_data(s, input_end(s));
    // Only the single bytes are defined yet.
    if (code > LZW_CLEAR) return end_of_data(s, DECODE_CORRUPT);
    s.first_code = true;
    return code;
}

// After a first code of 256 has given its byte: as the previous code it
// stands for what its table entry holds at the start of a member, prefix 0
// and suffix 0, so the string defined next is 00h 00h and one byte more.
// Those two bytes lie nowhere in the window.
void settle_leading_clear(LzwState& s) {
    s.table[LZW_CLEAR].length = 2;
    s.table[LZW_CLEAR].where = -1;
    s.prev_pos = -1;
}

// What follows a code that is not a plain defined one: clears are done
// (each resets the table and starts a 9-bit group), then the code after
// them is checked. -1 at the end of the data.
int unusual_code(LzwState& s, int code) {
    while (code == LZW_CLEAR) {
        for (int c = 0; c < 256; ++c) s.table[c].prefix = 0;
        s.clear_pending = true;
        s.next_free = LZW_CLEAR;
        code = read_code(s);
    }
    if (code < 0) return end_of_data(s, input_end(s));
    // A code beyond the next free one names no string: no packer writes it.
    if (code > s.next_free) return end_of_data(s, DECODE_CORRUPT);
    return code;
}

// The code whose string comes next, or -1 at the end of the data.
inline int take_code(LzwState& s) {
    if (s.status != DECODE_MORE) return -1;
    if (s.first_call) return first_code(s);
    const int code = read_code(s);
    if (code < 0 || code == LZW_CLEAR || code > s.next_free) return unusual_code(s, code);
    return code;
}

// Bytes of the string of a code that take_code gave. The code being
// defined is the previous string and one byte more.
inline int string_length(const LzwState& s, int code) {
    if (code < LZW_CLEAR) return 1;
    return code == s.next_free ? s.table[s.prev_code].length + 1 : s.table[code].length;
}

// Writes the string of `code`, `length` bytes (string_length), so that it
// ends just before `end`, from its prefix chain. Every prefix is a smaller
// code defined since the last clear, so the walk from the code down its
// prefixes meets a single byte after exactly length - 1 steps; the count
// bounds the writes whatever the table holds.
inline void walk_string(const LzwState& s, int code, int length, uint8_t* end) {
    uint8_t* p = end;
    int c = code;
    int steps = length - 1;
    if (c == s.next_free) {
        // The string being defined: the previous one and its own first byte.
        *--p = s.lead_byte;
        c = s.prev_code;
        --steps;
    }
    for (; steps > 0; --steps) {
        *--p = s.suffix[c];
        c = s.table[c].prefix;
    }
    *--p = s.suffix[c];
}

// After the string of `code` was written: its first byte is the lead byte,
// the previous string and that byte become the next free code (`where`
// says where that new string appears), and the code becomes the previous.
inline void define_string(LzwState& s, int code, uint8_t first, int32_t where) {
    s.lead_byte = first;
    if (s.first_code) {
        s.first_code = false;
    } else if (s.next_free < s.table_size) {
        const int n = s.next_free;
        s.table[n] = {where, static_cast<uint16_t>(s.table[s.prev_code].length + 1),
                      static_cast<uint16_t>(s.prev_code)};
        s.suffix[n] = first;
        s.next_free = n + 1;
    }
    s.prev_code = code;
}

// Decodes the string of `code` at the end of the window, the long way.
void window_string(LzwState& s, int code) {
    uint8_t* const window = s.window;
    const int pos = s.window_pos;
    uint8_t* const to = window + pos;
    const int length = string_length(s, code);
    // No string is this long (see LZW_MAX_STRING): the last line of defence
    // before a copy would run past the window.
    if (length > LZW_MAX_STRING) {
        end_of_data(s, DECODE_TOO_LONG);
        return;
    }
    if (code == s.next_free && s.prev_pos >= 0) {
        // The previous string, which ends where this one starts, and its
        // own first byte.
        const uint8_t* from = window + s.prev_pos;
        lzw_copy_chunks(to, from, length - 1);
        to[length - 1] = from[0];
    } else if (code != s.next_free && s.table[code].where >= 0) {
        lzw_copy_chunks(to, window + s.table[code].where, length);
    } else {
        walk_string(s, code, length, to + length);
    }
    define_string(s, code, to[0], s.prev_pos);
    s.table[code].where = pos;
    s.prev_pos = pos;
    s.window_pos = pos + length;
}

// Makes room for one more block: keeps the window's last LZW_WINDOW_KEEP
// bytes and moves every offset with them; strings that fall out are
// rebuilt from the chain when they come again.
void slide_window(LzwState& s) {
    const int shift = s.window_pos - LZW_WINDOW_KEEP - LZW_SINGLE_BYTES;
    std::memmove(s.window + LZW_SINGLE_BYTES, s.window + s.window_pos - LZW_WINDOW_KEEP, LZW_WINDOW_KEEP);
    for (int c = 0; c < 256; ++c) s.table[c].where = c;
    for (int c = 256; c < LZW_TABLE_MAX; ++c) {
        const int32_t moved = s.table[c].where - shift;
        s.table[c].where = moved >= LZW_SINGLE_BYTES ? moved : -1;
    }
    if (s.prev_pos >= 0) s.prev_pos = s.prev_pos - shift >= LZW_SINGLE_BYTES ? s.prev_pos - shift : -1;
    s.window_pos -= shift;
}

}   // namespace

int lzw_next_group(LzwState& s) {
    if (s.next_free > s.max_code) {
        ++s.width;
        s.max_code = s.width == s.max_width ? s.table_size : (1 << s.width) - 1;
    }
    if (s.clear_pending) {
        s.width = LZW_START_WIDTH;
        s.max_code = (1 << LZW_START_WIDTH) - 1;
        s.clear_pending = false;
    }
    int got;
    const uint8_t* ahead = nullptr;
    const size_t held = reader_ahead(*s.in, ahead);
    if (held >= static_cast<size_t>(s.width)) {
        // The whole group is in the input area: copied as 16 bytes when
        // they are there (what lies beyond the group is never read as a
        // code), else as the group's bytes.
        if (held >= LZW_GROUP_COPY)
            std::memcpy(s.group, ahead, LZW_GROUP_COPY);
        else
            std::memcpy(s.group, ahead, static_cast<size_t>(s.width));
        reader_skip(*s.in, static_cast<size_t>(s.width));
        got = s.width;
    } else {
        got = static_cast<int>(reader_read(*s.in, s.group, static_cast<size_t>(s.width)));
    }
    // The bytes after `got` are never part of a code: bit_size ends the
    // codes within the bytes read.
    s.bit_offset = 0;
    s.bit_size = got * 8 - (s.width - 1);
    // A group cut short by the end of the member may not hold one whole code.
    if (s.bit_size <= 0) return end_of_data(s, input_end(s));
    return 0;
}

void lzw_init(LzwState& s, int method, ByteReader& in) {
    s.in = &in;
    s.method = method;
    s.max_width = method == 8 ? LZW_CRUNCHED_WIDTH : LZW_SQUASHED_WIDTH;
    s.table_size = 1 << s.max_width;
    s.width = LZW_START_WIDTH;
    s.max_code = (1 << LZW_START_WIDTH) - 1;
    s.next_free = LZW_FIRST_FREE;
    s.clear_pending = false;
    s.bit_offset = 0;
    s.bit_size = 0;
    s.prev_code = 0;
    s.lead_byte = 0;
    s.first_call = true;
    s.first_code = false;
    s.status = DECODE_MORE;
    s.width_found = -1;
    // The window begins with the single bytes, each where its code says.
    for (int c = 0; c < 256; ++c) {
        s.window[c] = static_cast<uint8_t>(c);
        s.table[c].where = c;
    }
    s.window_pos = LZW_SINGLE_BYTES;
    s.prev_pos = -1;
}

int lzw_read_code(LzwState& s) { return read_code(s); }

int lzw_next_string(LzwState& s, const uint8_t*& start) {
    if (s.window_pos > LZW_WINDOW_SIZE - LZW_BLOCK - LZW_MAX_STRING - LZW_COPY_CHUNK) slide_window(s);
    const int begin = s.window_pos;
    const int limit = begin + LZW_BLOCK;
    // The member's first code defines no string: the long way.
    if (s.first_call) {
        const int code = take_code(s);
        if (code >= 0) window_string(s, code);
        if (code == LZW_CLEAR) settle_leading_clear(s);
    }
    while (s.window_pos < limit && s.status == DECODE_MORE) {
        // A previous string that is not in the window (after a leading
        // 256) is followed the long way.
        if (s.prev_pos >= 0) {
            lzw_decode_fast(s, limit);
            if (s.window_pos >= limit || s.status != DECODE_MORE) break;
        }
        // The code the fast loop left: a clear, damage, or a string to
        // rebuild from its chain.
        const int code = take_code(s);
        if (code < 0) break;
        window_string(s, code);
    }
    // A string too long drops its block.
    if (s.status == DECODE_TOO_LONG) return 0;
    start = s.window + begin;
    return s.window_pos - begin;
}

void lzw_start(LzwState& s, const DecoderInput& input) { lzw_init(s, input.method, *input.in); }

DecodedBlock lzw_block(LzwState& s) {
    const uint8_t* start = nullptr;
    const int length = lzw_next_string(s, start);
    if (length > 0) return {start, static_cast<size_t>(length), DECODE_MORE, 0, 0};
    return {nullptr, 0, s.status, s.width_found, s.max_width};
}
