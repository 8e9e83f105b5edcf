// The fast loop of the variable-width LZW decoder: the codes whose strings
// are in the window, copied from there, with the table update inline and
// the working values in locals (stores into the window could otherwise
// alias every field of the state). A new group goes through
// lzw_next_group; every other code is left to the decoder around it.
#include "arc/lzw_variable_fast.h"

#include <algorithm>

void lzw_decode_fast(LzwState& s, int limit) {
    uint8_t* const window = s.window;
    LzwEntry* const table = s.table;
    uint8_t* const suffix = s.suffix;
    const uint8_t* const group = s.group;
    const int table_size = s.table_size;
    // The previous string ends where the next begins: it starts at
    // pos - prev_length.
    int width, bit_offset, next_free, prev_code, pos, prev_length, stop;
    const auto load = [&] {
        width = s.width;
        bit_offset = s.bit_offset;
        next_free = s.next_free;
        prev_code = s.prev_code;
        pos = s.window_pos;
        prev_length = pos - s.prev_pos;
        // The codes to take before a new group is due: those left in the
        // group, and those before the next free code passes the width.
        stop = s.bit_size;
        if (next_free < table_size) stop = std::min(stop, bit_offset + width * (s.max_code + 1 - next_free));
    };
    const auto store = [&] {
        s.bit_offset = bit_offset;
        s.next_free = next_free;
        s.prev_code = prev_code;
        s.prev_pos = pos - prev_length;
        s.window_pos = pos;
        s.lead_byte = window[pos - prev_length];
    };
    load();
    while (pos < limit) {
        if (bit_offset >= stop) [[unlikely]] {
            store();
            if (lzw_next_group(s) != 0) return;
            load();
            continue;
        }
        const int code = lzw_group_code(group, bit_offset, (1u << width) - 1);

        // Every string is at most LZW_MAX_STRING bytes (see there), which
        // the window keeps room for beyond `limit`.
        uint8_t* const to = window + pos;
        const uint8_t* from;
        int n;
        if (code < next_free && code != LZW_CLEAR) [[likely]] {
            const LzwEntry entry = table[code];
            if (entry.where < 0) [[unlikely]]
                break;
            from = window + entry.where;
            n = entry.length;
            lzw_copy_chunks(to, from, n);
        } else if (code == next_free && code != LZW_CLEAR) {
            // The previous string, which ends where this one starts, and its
            // own first byte.
            from = to - prev_length;
            n = prev_length + 1;
            lzw_copy_chunks(to, from, prev_length);
            to[prev_length] = from[0];
        } else {
            // A clear, or a code past the next free one.
            break;
        }
        bit_offset += width;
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
    }
    store();
}
