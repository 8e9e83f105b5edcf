// Methods 8 and 9: reads variable-width codes group by group and rebuilds
// each string backwards on the stack, handing it out whole.
#include "arc/lzw_variable.h"

#include "arc/member.h"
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
        lzw.prefix[c] = 0;
        lzw.suffix[c] = static_cast<uint8_t>(c);
    }
}

}  // namespace

void lzw_init(int method) {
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
    lzw.ended = false;
    lzw.current = nullptr;
    lzw.current_left = 0;
}

int lzw_read_code() {
    if (lzw.clear_pending || lzw.bit_offset >= lzw.bit_size || lzw.next_free > lzw.max_code) {
        if (lzw.next_free > lzw.max_code) {
            ++lzw.width;
            lzw.max_code = lzw.width == lzw.max_width ? lzw.table_size : (1 << lzw.width) - 1;
        }
        if (lzw.clear_pending) {
            lzw.width = LZW_START_WIDTH;
            lzw.max_code = (1 << LZW_START_WIDTH) - 1;
            lzw.clear_pending = false;
        }
        const int got = read_member_bytes(lzw.group, lzw.width);
        for (int i = got; i < LZW_GROUP_MAX + 2; ++i) lzw.group[i] = 0;
        lzw.bit_offset = 0;
        lzw.bit_size = got * 8 - (lzw.width - 1);
        // A group cut short by the end of the member may not hold one whole code.
        if (lzw.bit_size <= 0) return -1;
    }
    const uint8_t* p = lzw.group + (lzw.bit_offset >> 3);
    const uint32_t bits = p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
    const int code = static_cast<int>((bits >> (lzw.bit_offset & 7)) & ((1u << lzw.width) - 1));
    lzw.bit_offset += lzw.width;
    return code;
}

int lzw_next_string(const uint8_t*& start) {
    if (lzw.ended) return -1;
    uint8_t* const stack_end = lzw.stack + LZW_STACK_SIZE;

    if (lzw.first_call) {
        lzw.first_call = false;
        if (lzw.method == 8) {
            const int width = read_member_byte();
            if (width != LZW_CRUNCHED_WIDTH) {
                report_error(SEV_WARN, ERR_PACKED_BITS, width, LZW_CRUNCHED_WIDTH);
                return end_of_data();
            }
        }
        reset_single_bytes();
        int code = lzw_read_code();
        // A clear before the first code changes nothing but the group.
        while (code == LZW_CLEAR) {
            lzw.clear_pending = true;
            code = lzw_read_code();
        }
        // Only the single bytes are defined yet.
        if (code < 0 || code > LZW_CLEAR) return end_of_data();
        lzw.prev_code = code;
        lzw.lead_byte = static_cast<uint8_t>(code);
        stack_end[-1] = lzw.lead_byte;
        start = stack_end - 1;
        return 1;
    }

    int code = lzw_read_code();
    while (code == LZW_CLEAR) {
        for (int c = 0; c < 256; ++c) lzw.prefix[c] = 0;
        lzw.clear_pending = true;
        lzw.next_free = LZW_CLEAR;
        code = lzw_read_code();
    }
    if (code < 0) return end_of_data();
    // A code beyond the next free one names no string: no packer writes it.
    if (code > lzw.next_free) return end_of_data();

    uint8_t* sp = stack_end;
    const int incoming = code;
    if (code == lzw.next_free) {
        // The string being defined: the previous one and its own first byte.
        *--sp = lzw.lead_byte;
        code = lzw.prev_code;
    }
    // Each prefix is a smaller code than its string's, so the walk ends
    // below 256 within LZW_STACK_SIZE bytes.
    while (code >= LZW_CLEAR) {
        if (sp == lzw.stack) report_error(SEV_ABANDON, ERR_NO_MEMORY);
        *--sp = lzw.suffix[code];
        code = lzw.prefix[code];
    }
    if (sp == lzw.stack) report_error(SEV_ABANDON, ERR_NO_MEMORY);
    lzw.lead_byte = lzw.suffix[code];
    *--sp = lzw.lead_byte;

    if (lzw.next_free < lzw.table_size) {
        lzw.suffix[lzw.next_free] = lzw.lead_byte;
        lzw.prefix[lzw.next_free] = static_cast<uint16_t>(lzw.prev_code);
        ++lzw.next_free;
    }
    lzw.prev_code = incoming;
    start = sp;
    return static_cast<int>(stack_end - sp);
}

int lzw_byte() {
    if (lzw.current_left == 0) {
        const int length = lzw_next_string(lzw.current);
        if (length < 0) return -1;
        lzw.current_left = length;
    }
    --lzw.current_left;
    return *lzw.current++;
}
