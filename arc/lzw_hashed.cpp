// Methods 5 to 7: rebuilds the packing side's hashed string table code by
// code and hands out each decoded string byte by byte.
#include "arc/lzw_hashed.h"

#include <cstring>

#include "core/errors.h"

CrunchState crunch;

namespace {

int crunch_hash(uint16_t pred, uint8_t c) {
    return crunch.new_hash ? crunch_hash_new(pred, c) : crunch_hash_old(pred, c);
}

// The slot crunch_place would pick, without linking it; `chain_end`
// receives the slot to link from, or -1 when the hash slot itself is free.
int find_slot(uint16_t pred, uint8_t c, int& chain_end) {
    chain_end = -1;
    const int h = crunch_hash(pred, c);
    if (crunch.table[h].in_use == 0) return h;
    // Chains only ever grow by a newly filled slot, so they cannot loop;
    // the bounds keep a damaged table from holding the decoder anyway.
    int e = h;
    for (int steps = 0; crunch.table[e].chain_link != 0; ++steps) {
        if (steps >= CRUNCH_TABLE_SIZE) return -1;
        e = crunch.table[e].chain_link;
    }
    int s = (e + CRUNCH_PROBE_STEP) & (CRUNCH_TABLE_SIZE - 1);
    for (int steps = 0; crunch.table[s].in_use != 0; ++steps) {
        if (steps >= CRUNCH_TABLE_SIZE) return -1;
        s = (s + 1) & (CRUNCH_TABLE_SIZE - 1);
    }
    chain_end = e;
    return s;
}

void add_string(int slot, uint16_t pred, uint8_t c) {
    StringEntry& entry = crunch.table[slot];
    entry.in_use = 1;
    entry.chain_link = 0;
    entry.prefix_code = pred;
    entry.suffix_byte = c;
}

void push(uint8_t byte) {
    // Cannot trigger for any code stream the checks below let through
    // (strings are at most 3842 bytes); kept as the last line of defence.
    if (crunch.stack_top >= CRUNCH_STACK_SIZE) abandon(ERR_NO_MEMORY);
    crunch.stack[crunch.stack_top++] = byte;
}

int end_of_data() {
    crunch.ended = true;
    crunch.stack_top = 0;
    return -1;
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

int crunch_place(uint16_t pred, uint8_t c) {
    int chain_end;
    const int slot = find_slot(pred, c, chain_end);
    if (slot >= 0 && chain_end >= 0) crunch.table[chain_end].chain_link = static_cast<uint16_t>(slot);
    return slot;
}

void crunch_init(int method, ByteReader& in) {
    crunch.in = &in;
    crunch.new_hash = method == 7;
    std::memset(crunch.table, 0, sizeof crunch.table);
    for (int c = 0; c < 256; ++c) {
        const int slot = crunch_place(CRUNCH_NO_PREFIX, static_cast<uint8_t>(c));
        add_string(slot, CRUNCH_NO_PREFIX, static_cast<uint8_t>(c));
    }
    crunch.entries_left = CRUNCH_MAX_ADDED;
    crunch.prev_code = 0;
    crunch.lead_byte = 0;
    crunch.nibble = -1;
    crunch.stack_top = 0;
    crunch.first_call = true;
    crunch.ended = false;
}

int crunch_read_code() {
    if (crunch.nibble < 0) {
        const int b1 = read_member_byte(*crunch.in);
        if (b1 < 0) return -1;
        const int b2 = read_member_byte(*crunch.in);
        if (b2 < 0) return -1;
        crunch.nibble = b2 & 0x0F;
        return (b1 << 4) | (b2 >> 4);
    }
    const int b = read_member_byte(*crunch.in);
    if (b < 0) return -1;
    const int code = (crunch.nibble << 8) | b;
    crunch.nibble = -1;
    return code;
}

int crunch_byte() {
    if (crunch.stack_top > 0) return crunch.stack[--crunch.stack_top];
    if (crunch.ended) return -1;

    int code = crunch_read_code();
    if (code < 0) return end_of_data();
    if (crunch.first_call) {
        crunch.first_call = false;
        // Only the single-byte strings exist yet.
        if (crunch.table[code].in_use == 0) return end_of_data();
        crunch.prev_code = code;
        crunch.lead_byte = crunch.table[code].suffix_byte;
        return crunch.lead_byte;
    }

    const int incoming = code;
    if (crunch.table[code].in_use == 0) {
        // A free slot is valid only as the one this very step fills: the
        // previous string followed by its own first byte.
        int chain_end;
        if (crunch.entries_left == 0 ||
            find_slot(static_cast<uint16_t>(crunch.prev_code), crunch.lead_byte, chain_end) != code)
            return end_of_data();
        push(crunch.lead_byte);
        code = crunch.prev_code;
    }
    // Every prefix names a slot filled before its own, so the walk ends.
    while (crunch.table[code].prefix_code != CRUNCH_NO_PREFIX) {
        push(crunch.table[code].suffix_byte);
        code = crunch.table[code].prefix_code;
    }
    crunch.lead_byte = crunch.table[code].suffix_byte;
    push(crunch.lead_byte);

    if (crunch.entries_left > 0) {
        const int slot = crunch_place(static_cast<uint16_t>(crunch.prev_code), crunch.lead_byte);
        if (slot < 0) return end_of_data();
        add_string(slot, static_cast<uint16_t>(crunch.prev_code), crunch.lead_byte);
        --crunch.entries_left;
    }
    crunch.prev_code = incoming;
    return crunch.stack[--crunch.stack_top];
}
