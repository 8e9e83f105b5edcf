// Methods 8 and 9: reads variable-width codes group by group and decodes
// each string into a window of the output, copied from its last appearance
// there, or rebuilt from its prefix chain when it has none.
#include "arc/lzw_variable.h"

#include <algorithm>
#include <cstring>

#include "core/errors.h"

LzwState lzw;

namespace {

int end_of_data() {
    lzw.ended = true;
    lzw.current_left = 0;
    return -1;
}

void reset_single_bytes() {
    for (int c = 0; c < 256; ++c) {
        lzw.table[c].prefix = 0;
        lzw.table[c].length = 1;
        lzw.suffix[c] = static_cast<uint8_t>(c);
    }
}

// A code of the group at `bit_offset`: the group holds 8 spare bytes, so
// it is read with one load whatever its place.
inline int group_code(const uint8_t* group, int bit_offset, uint32_t mask) {
    return static_cast<int>((load_le64(group + (bit_offset >> 3)) >> (bit_offset & 7)) & mask);
}

// Starts a new group of codes: after a clear, when the width grows, or when
// the group in hand is used up. 0, or -1 when no whole code is left.
int next_group() {
    if (lzw.next_free > lzw.max_code) {
        ++lzw.width;
        lzw.max_code = lzw.width == lzw.max_width ? lzw.table_size : (1 << lzw.width) - 1;
    }
    if (lzw.clear_pending) {
        lzw.width = LZW_START_WIDTH;
        lzw.max_code = (1 << LZW_START_WIDTH) - 1;
        lzw.clear_pending = false;
    }
    int got;
    const uint8_t* ahead = nullptr;
    const size_t held = reader_ahead(*lzw.in, ahead);
    if (held >= static_cast<size_t>(lzw.width)) {
        // The whole group is in the input area: copied as 16 bytes when
        // they are there (what lies beyond the group is never read as a
        // code), else as the group's bytes.
        if (held >= LZW_GROUP_COPY)
            std::memcpy(lzw.group, ahead, LZW_GROUP_COPY);
        else
            std::memcpy(lzw.group, ahead, static_cast<size_t>(lzw.width));
        reader_skip(*lzw.in, static_cast<size_t>(lzw.width));
        got = lzw.width;
    } else {
        got = static_cast<int>(reader_read(*lzw.in, lzw.group, static_cast<size_t>(lzw.width)));
    }
    // The bytes after `got` are never part of a code: bit_size ends the
    // codes within the bytes read.
    lzw.bit_offset = 0;
    lzw.bit_size = got * 8 - (lzw.width - 1);
    // A group cut short by the end of the member may not hold one whole code.
    return lzw.bit_size <= 0 ? -1 : 0;
}

// The next code of the data, or -1 at its end.
inline int read_code() {
    if ((lzw.clear_pending || lzw.bit_offset >= lzw.bit_size || lzw.next_free > lzw.max_code) && next_group() != 0)
        return -1;
    const int code = group_code(lzw.group, lzw.bit_offset, (1u << lzw.width) - 1);
    lzw.bit_offset += lzw.width;
    return code;
}

// The member's first code: after the width byte of method 8, a single
// byte, or 256, which clears nothing there: it gives its low byte, 00h, as
// the arc peer reads it, and stays the previous code (see
// settle_leading_clear). -1 when there is none.
int first_code() {
    lzw.first_call = false;
    if (lzw.method == 8) {
        const int width = read_member_byte(*lzw.in);
        if (width != LZW_CRUNCHED_WIDTH) {
            warn(ERR_PACKED_BITS, width, LZW_CRUNCHED_WIDTH);
            return end_of_data();
        }
    }
    reset_single_bytes();
    // The window starts with the single bytes: 00h is at 0.
    lzw.table[LZW_CLEAR] = {0, 1, 0};
    lzw.suffix[LZW_CLEAR] = 0;
    const int code = read_code();
    // Only the single bytes are defined yet.
    if (code < 0 || code > LZW_CLEAR) return end_of_data();
    lzw.first_code = true;
    return code;
}

// After a first code of 256 has given its byte: as the previous code it
// stands for what its table entry holds at the start of a member, prefix 0
// and suffix 0, so the string defined next is 00h 00h and one byte more.
// Those two bytes lie nowhere in the window.
void settle_leading_clear() {
    lzw.table[LZW_CLEAR].length = 2;
    lzw.table[LZW_CLEAR].where = -1;
    lzw.prev_pos = -1;
}

// What follows a code that is not a plain defined one: clears are done
// (each resets the table and starts a 9-bit group), then the code after
// them is checked. -1 at the end of the data.
int unusual_code(int code) {
    while (code == LZW_CLEAR) {
        for (int c = 0; c < 256; ++c) lzw.table[c].prefix = 0;
        lzw.clear_pending = true;
        lzw.next_free = LZW_CLEAR;
        code = read_code();
    }
    if (code < 0) return end_of_data();
    // A code beyond the next free one names no string: no packer writes it.
    if (code > lzw.next_free) return end_of_data();
    return code;
}

// The code whose string comes next, or -1 at the end of the data.
inline int take_code() {
    if (lzw.ended) return -1;
    if (lzw.first_call) return first_code();
    const int code = read_code();
    if (code < 0 || code == LZW_CLEAR || code > lzw.next_free) return unusual_code(code);
    return code;
}

// Bytes of the string of a code that take_code gave. The code being
// defined is the previous string and one byte more.
inline int string_length(int code) {
    if (code < LZW_CLEAR) return 1;
    return code == lzw.next_free ? lzw.table[lzw.prev_code].length + 1 : lzw.table[code].length;
}

// Writes the string of `code`, `length` bytes (string_length), so that it
// ends just before `end`, from its prefix chain. Every prefix is a smaller
// code defined since the last clear, so the walk from the code down its
// prefixes meets a single byte after exactly length - 1 steps; the count
// bounds the writes whatever the table holds.
inline void walk_string(int code, int length, uint8_t* end) {
    uint8_t* p = end;
    int c = code;
    int steps = length - 1;
    if (c == lzw.next_free) {
        // The string being defined: the previous one and its own first byte.
        *--p = lzw.lead_byte;
        c = lzw.prev_code;
        --steps;
    }
    for (; steps > 0; --steps) {
        *--p = lzw.suffix[c];
        c = lzw.table[c].prefix;
    }
    *--p = lzw.suffix[c];
}

// After the string of `code` was written: its first byte is the lead byte,
// the previous string and that byte become the next free code (`where`
// says where that new string appears), and the code becomes the previous.
inline void define_string(int code, uint8_t first, int32_t where) {
    lzw.lead_byte = first;
    if (lzw.first_code) {
        lzw.first_code = false;
    } else if (lzw.next_free < lzw.table_size) {
        const int n = lzw.next_free;
        lzw.table[n] = {where, static_cast<uint16_t>(lzw.table[lzw.prev_code].length + 1),
                        static_cast<uint16_t>(lzw.prev_code)};
        lzw.suffix[n] = first;
        lzw.next_free = n + 1;
    }
    lzw.prev_code = code;
}

// `count` bytes from `from` to `to`, a chunk at a time; each chunk is
// loaded before it is stored, so a source that ends at or before `to` is
// copied right however close it is. Up to LZW_COPY_CHUNK - 1 bytes beyond
// the count are overwritten.
inline void copy_chunks(uint8_t* to, const uint8_t* from, int count) {
    int i = 0;
    do {
        uint8_t chunk[LZW_COPY_CHUNK];
        std::memcpy(chunk, from + i, LZW_COPY_CHUNK);
        std::memcpy(to + i, chunk, LZW_COPY_CHUNK);
        i += LZW_COPY_CHUNK;
    } while (i < count);
}

// Decodes the string of `code` at the end of the window.
inline void window_string(int code) {
    uint8_t* const window = lzw.window;
    const int pos = lzw.window_pos;
    uint8_t* const to = window + pos;
    const int length = string_length(code);
    // No string is this long (see LZW_MAX_STRING): the last line of defence
    // before a copy would run past the window.
    if (length > LZW_MAX_STRING) abandon(ERR_NO_MEMORY);
    if (code == lzw.next_free && lzw.prev_pos >= 0) {
        // The previous string, which ends where this one starts, and its
        // own first byte.
        const uint8_t* from = window + lzw.prev_pos;
        copy_chunks(to, from, length - 1);
        to[length - 1] = from[0];
    } else if (code != lzw.next_free && lzw.table[code].where >= 0) {
        copy_chunks(to, window + lzw.table[code].where, length);
    } else {
        walk_string(code, length, to + length);
    }
    define_string(code, to[0], lzw.prev_pos);
    lzw.table[code].where = pos;
    lzw.prev_pos = pos;
    lzw.window_pos = pos + length;
}

// Makes room for one more block: keeps the window's last LZW_WINDOW_KEEP
// bytes and moves every offset with them; strings that fall out are
// rebuilt from the chain when they come again.
void slide_window() {
    const int shift = lzw.window_pos - LZW_WINDOW_KEEP - LZW_SINGLE_BYTES;
    std::memmove(lzw.window + LZW_SINGLE_BYTES, lzw.window + lzw.window_pos - LZW_WINDOW_KEEP, LZW_WINDOW_KEEP);
    for (int c = 0; c < 256; ++c) lzw.table[c].where = c;
    for (int c = 256; c < LZW_TABLE_MAX; ++c) {
        const int32_t moved = lzw.table[c].where - shift;
        lzw.table[c].where = moved >= LZW_SINGLE_BYTES ? moved : -1;
    }
    if (lzw.prev_pos >= 0) lzw.prev_pos = lzw.prev_pos - shift >= LZW_SINGLE_BYTES ? lzw.prev_pos - shift : -1;
    lzw.window_pos -= shift;
}

// Decodes strings into the window until it reaches `limit`: the codes whose
// strings are in the window here, copied from there with define_string's
// table update inline, the working values in locals (stores into the
// window could otherwise alias every field of lzw); a new group goes
// through next_group, and a clear, damage, a string to rebuild from its
// chain and the end go through the functions above, one code at a time.
// No clear is pending here (the code after a clear is read where the clear
// is), and the previous string is in the window, just before `pos`.
void decode_run(int limit) {
    // A previous string that is not in the window (after a leading 256)
    // is followed the long way.
    while (lzw.prev_pos < 0 && lzw.window_pos < limit) {
        if (lzw.ended) return;
        const int code = take_code();
        if (code < 0) return;
        window_string(code);
    }
    if (lzw.ended) return;
    uint8_t* const window = lzw.window;
    LzwEntry* const table = lzw.table;
    uint8_t* const suffix = lzw.suffix;
    const uint8_t* const group = lzw.group;
    const int table_size = lzw.table_size;
    // The previous string ends where the next begins: it starts at
    // pos - prev_length.
    int width, bit_offset, next_free, prev_code, pos, prev_length, stop;
    const auto load = [&] {
        width = lzw.width;
        bit_offset = lzw.bit_offset;
        next_free = lzw.next_free;
        prev_code = lzw.prev_code;
        pos = lzw.window_pos;
        prev_length = pos - lzw.prev_pos;
        // The codes to take before a new group is due: those left in the
        // group, and those before the next free code passes the width.
        stop = lzw.bit_size;
        if (next_free < table_size) stop = std::min(stop, bit_offset + width * (lzw.max_code + 1 - next_free));
    };
    const auto store = [&] {
        lzw.bit_offset = bit_offset;
        lzw.next_free = next_free;
        lzw.prev_code = prev_code;
        lzw.prev_pos = pos - prev_length;
        lzw.window_pos = pos;
        lzw.lead_byte = window[pos - prev_length];
    };
    load();
    while (pos < limit) {
        if (bit_offset >= stop) [[unlikely]] {
            store();
            if (next_group() != 0) {
                end_of_data();
                return;
            }
            load();
            continue;
        }
        const int code = group_code(group, bit_offset, (1u << width) - 1);
        bit_offset += width;

        // Every string is at most LZW_MAX_STRING bytes (see there), which
        // the window keeps room for beyond `limit`.
        uint8_t* const to = window + pos;
        const uint8_t* from;
        int n;
        if (code < next_free && code != LZW_CLEAR) [[likely]] {
            const LzwEntry entry = table[code];
            if (entry.where < 0) [[unlikely]]
                goto one_code;
            from = window + entry.where;
            n = entry.length;
            copy_chunks(to, from, n);
        } else if (code == next_free && code != LZW_CLEAR) {
            // The previous string, which ends where this one starts, and its
            // own first byte.
            from = to - prev_length;
            n = prev_length + 1;
            copy_chunks(to, from, prev_length);
            to[prev_length] = from[0];
        } else {
            goto one_code;
        }
        if (next_free < table_size) [[likely]] {
            table[next_free] = {pos - prev_length, static_cast<uint16_t>(prev_length + 1),
                                static_cast<uint16_t>(prev_code)};
            suffix[next_free] = from[0];
            ++next_free;
        }
        table[code].where = pos;
        prev_code = code;
        pos += n;
        prev_length = n;
        continue;

    one_code:
        // A clear, a code past the next free one, or a string to rebuild
        // from its chain.
        store();
        const int next = code == LZW_CLEAR || code > lzw.next_free ? unusual_code(code) : code;
        if (next < 0) return;
        window_string(next);
        load();
    }
    store();
}

}   // namespace

void lzw_init(int method, ByteReader& in) {
    lzw.in = &in;
    lzw.method = method;
    lzw.max_width = method == 8 ? LZW_CRUNCHED_WIDTH : LZW_SQUASHED_WIDTH;
    lzw.table_size = 1 << lzw.max_width;
    lzw.width = LZW_START_WIDTH;
    lzw.max_code = (1 << LZW_START_WIDTH) - 1;
    lzw.next_free = LZW_FIRST_FREE;
    lzw.clear_pending = false;
    lzw.bit_offset = 0;
    lzw.bit_size = 0;
    lzw.prev_code = 0;
    lzw.lead_byte = 0;
    lzw.first_call = true;
    lzw.first_code = false;
    lzw.ended = false;
    lzw.current = nullptr;
    lzw.current_left = 0;
    // The window begins with the single bytes, each where its code says.
    for (int c = 0; c < 256; ++c) {
        lzw.window[c] = static_cast<uint8_t>(c);
        lzw.table[c].where = c;
    }
    lzw.window_pos = LZW_SINGLE_BYTES;
    lzw.prev_pos = -1;
}

int lzw_read_code() { return read_code(); }

int lzw_next_string(const uint8_t*& start) {
    if (lzw.window_pos > LZW_WINDOW_SIZE - LZW_BLOCK - LZW_MAX_STRING - LZW_COPY_CHUNK) slide_window();
    const int begin = lzw.window_pos;
    // The member's first code defines no string: the long way.
    if (lzw.first_call) {
        const int code = take_code();
        if (code >= 0) window_string(code);
        if (code == LZW_CLEAR) settle_leading_clear();
    }
    decode_run(begin + LZW_BLOCK);
    start = lzw.window + begin;
    return lzw.window_pos - begin;
}

int lzw_byte() {
    if (lzw.current_left == 0) {
        const int length = lzw_next_string(lzw.current);
        if (length <= 0) return -1;
        lzw.current_left = length;
    }
    --lzw.current_left;
    return *lzw.current++;
}
