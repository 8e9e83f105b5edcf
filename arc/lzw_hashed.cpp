// Methods 5 to 7: rebuilds the packing side's hashed string table code by
// code and hands on the decoded strings a block at a time.
#include "arc/lzw_hashed.h"

#include <cstring>

namespace {

int crunch_hash(const CrunchState& s, uint16_t pred, uint8_t c) {
    return s.new_hash ? crunch_hash_new(pred, c) : crunch_hash_old(pred, c);
}

// The slot crunch_place would pick, without linking it; `chain_end`
// receives the slot to link from, or -1 when the hash slot itself is free.
int find_slot(const CrunchState& s, uint16_t pred, uint8_t c, int& chain_end) {
    chain_end = -1;
    const int h = crunch_hash(s, pred, c);
    if (s.table[h].in_use == 0) return h;
    // Chains only ever grow by a newly filled slot, so they cannot loop;
    // the bounds keep a damaged table from holding the decoder anyway.
    int e = h;
    for (int steps = 0; s.table[e].chain_link != 0; ++steps) {
        if (steps >= CRUNCH_TABLE_SIZE) return -1;
        e = s.table[e].chain_link;
    }
    int slot = (e + CRUNCH_PROBE_STEP) & (CRUNCH_TABLE_SIZE - 1);
    for (int steps = 0; s.table[slot].in_use != 0; ++steps) {
        if (steps >= CRUNCH_TABLE_SIZE) return -1;
        slot = (slot + 1) & (CRUNCH_TABLE_SIZE - 1);
    }
    chain_end = e;
    return slot;
}

void add_string(CrunchState& s, int slot, uint16_t pred, uint8_t c) {
    StringEntry& entry = s.table[slot];
    entry.in_use = 1;
    entry.chain_link = 0;
    entry.prefix_code = pred;
    entry.suffix_byte = c;
}

// The end of the packed bytes: the normal end, unless the archive ended
// inside them.
int input_end(CrunchState& s) {
    s.status = s.in->cut_short ? DECODE_TRUNCATED : DECODE_DONE;
    return -1;
}

// The string of `code` (a slot in use, or the one being filled) onto the
// stack, last byte at the top end: where it starts, or nullptr when it does
// not fit (no chain that the checks let through is that long).
uint8_t* decode_string(CrunchState& s, int code) {
    uint8_t* p = s.stack + CRUNCH_STACK_SIZE;
    if (s.table[code].in_use == 0) {
        // The slot this very step fills: the previous string followed by
        // its own first byte.
        *--p = s.lead_byte;
        code = s.prev_code;
    }
    // Every prefix names a slot filled before its own, so the walk ends.
    while (s.table[code].prefix_code != CRUNCH_NO_PREFIX) {
        if (p == s.stack) return nullptr;
        *--p = s.table[code].suffix_byte;
        code = s.table[code].prefix_code;
    }
    if (p == s.stack) return nullptr;
    *--p = s.table[code].suffix_byte;
    return p;
}

// The next code's string appended at `to`: its length, or 0 once the data
// has ended (s.status says how).
size_t decode_code(CrunchState& s, uint8_t* to) {
    const int code = crunch_read_code(s);
    if (code < 0) return 0;
    if (s.first_call) {
        s.first_call = false;
        // Only the single-byte strings exist yet.
        if (s.table[code].in_use == 0) {
            s.status = DECODE_CORRUPT;
            return 0;
        }
        s.prev_code = code;
        s.lead_byte = s.table[code].suffix_byte;
        *to = s.lead_byte;
        return 1;
    }
    // A free slot is valid only as the one this very step fills.
    int chain_end;
    if (s.table[code].in_use == 0 &&
        (s.entries_left == 0 || find_slot(s, static_cast<uint16_t>(s.prev_code), s.lead_byte, chain_end) != code)) {
        s.status = DECODE_CORRUPT;
        return 0;
    }
    const uint8_t* const first = decode_string(s, code);
    if (first == nullptr) {
        s.status = DECODE_TOO_LONG;
        return 0;
    }
    s.lead_byte = *first;
    if (s.entries_left > 0) {
        const int slot = crunch_place(s, static_cast<uint16_t>(s.prev_code), s.lead_byte);
        if (slot < 0) {
            s.status = DECODE_CORRUPT;
            return 0;
        }
        add_string(s, slot, static_cast<uint16_t>(s.prev_code), s.lead_byte);
        --s.entries_left;
    }
    s.prev_code = code;
    const size_t length = static_cast<size_t>(s.stack + CRUNCH_STACK_SIZE - first);
    std::memcpy(to, first, length);
    return length;
}

}   // namespace

int crunch_hash_old(uint16_t pred, uint8_t c) {
    const uint32_t v = static_cast<uint16_t>(pred + c) | 0x800u;
    return static_cast<int>(((v * v) >> 6) & 0xFFF);
}

int crunch_hash_new(uint16_t pred, uint8_t c) {
    const uint32_t v = static_cast<uint16_t>(pred + c);
    return static_cast<int>((v * 15073u) & 0xFFF);
}

int crunch_place(CrunchState& s, uint16_t pred, uint8_t c) {
    int chain_end;
    const int slot = find_slot(s, pred, c, chain_end);
    if (slot >= 0 && chain_end >= 0) s.table[chain_end].chain_link = static_cast<uint16_t>(slot);
    return slot;
}

void crunch_init(CrunchState& s, int method, ByteReader& in) {
    s.in = &in;
    s.new_hash = method == 7;
    std::memset(s.table, 0, sizeof s.table);
    for (int c = 0; c < 256; ++c) {
        const int slot = crunch_place(s, CRUNCH_NO_PREFIX, static_cast<uint8_t>(c));
        add_string(s, slot, CRUNCH_NO_PREFIX, static_cast<uint8_t>(c));
    }
    s.entries_left = CRUNCH_MAX_ADDED;
    s.prev_code = 0;
    s.lead_byte = 0;
    s.nibble = -1;
    s.first_call = true;
    s.status = DECODE_MORE;
}

int crunch_read_code(CrunchState& s) {
    if (s.nibble < 0) {
        const int b1 = read_member_byte(*s.in);
        if (b1 < 0) return input_end(s);
        const int b2 = read_member_byte(*s.in);
        if (b2 < 0) {
            // A code cut in half.
            s.status = DECODE_TRUNCATED;
            return -1;
        }
        s.nibble = b2 & 0x0F;
        return (b1 << 4) | (b2 >> 4);
    }
    // Where the data ends here, the nibble pads the last pair.
    const int b = read_member_byte(*s.in);
    if (b < 0) return input_end(s);
    const int code = (s.nibble << 8) | b;
    s.nibble = -1;
    return code;
}

size_t crunch_read(CrunchState& s, const uint8_t*& block) {
    size_t n = 0;
    while (n < CRUNCH_BLOCK && s.status == DECODE_MORE) n += decode_code(s, s.block + n);
    // A string too long for the stack drops the block it was found in.
    if (s.status == DECODE_TOO_LONG) n = 0;
    block = s.block;
    return n;
}

void crunch_start(CrunchState& s, const DecoderInput& input) { crunch_init(s, input.method, *input.in); }

DecodedBlock crunch_block(CrunchState& s) {
    const uint8_t* block = nullptr;
    const size_t n = crunch_read(s, block);
    return {block, n, n > 0 ? DECODE_MORE : s.status, 0, 0};
}
