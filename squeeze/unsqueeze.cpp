// The SQ decoder: the header reader, the symbol decoder over the node
// table and the run-length layer, a byte or a whole stream at a time.
#include "squeeze/unsqueeze.h"

#include <algorithm>
#include <cstring>

#include "core/store.h"
#include "squeeze/sq_format.h"

// Nothing is decoded before a header has been read.
UsqDecoder usq = {nullptr, nullptr, 0, 0, 0, 0, {false, 0, 0, {nullptr, nullptr}}, true, {}};

namespace {

// A squeezed file reads to its end; a method 4 member no further than its
// packed size.
int raw_byte() { return reader_getc(*usq.in); }

// A little-endian word, or -1 when the input ends inside it.
int raw_word() {
    const int low = raw_byte();
    if (low < 0) return -1;
    const int high = raw_byte();
    if (high < 0) return -1;
    return low | high << 8;
}

int end_of_data() {
    usq.ended = true;
    return -1;
}

}  // namespace

// One symbol of the bit stream: 0..255, or -1 at the end symbol, at the end
// of the input, or when the walk goes round a cycle of the stored table.
int usq_walk_symbol() {
    if (usq.ended) return -1;
    int node = 0;
    // No path through an acyclic table of N nodes makes N steps.
    int steps = 0;
    for (;;) {
        if (usq.bits_left == 0) {
            const int b1 = raw_byte();
            if (b1 < 0) return end_of_data();
            int b2 = raw_byte();
            // The end of the input inside a pair fills the high byte with ones.
            usq.fill_bits = b2 < 0 ? 8 : 0;
            if (b2 < 0) b2 = 0xFF;
            usq.bit_buffer = static_cast<uint16_t>(b1 | b2 << 8);
            usq.bits_left = 16;
        }
        // Data that stops without its end symbol (archivers write such
        // members with an odd length) ends with its last real bit: the
        // fill bits would decode as symbols that were never stored.
        if (usq.bits_left <= usq.fill_bits) return end_of_data();
        const int bit = usq.bit_buffer & 1;
        usq.bit_buffer = static_cast<uint16_t>(usq.bit_buffer >> 1);
        --usq.bits_left;
        const int16_t v = bit != 0 ? usq.tree[node].right : usq.tree[node].left;
        if (v >= 0) {
            if (++steps >= usq.node_count) return end_of_data();
            node = v;
            continue;
        }
        if ((static_cast<uint16_t>(v) >> 8) == SQ_END_LEAF_HIGH) return end_of_data();
        return ~v & 0xFF;
    }
}


namespace {

// The run-length layer's source: one symbol.
int next_symbol(void*) {
    uint8_t symbol;
    return usq_decode_symbols(&symbol, 1) == 1 ? symbol : -1;
}

int next_byte(void*) { return usq_getc(); }

// Fills the entries of every path of up to USQ_LOOKUP_BITS bits below
// `node`, reached after `depth` bits `path`. A path that makes node_count
// steps to inner nodes goes round a cycle: the walk ends the data there.
void fill_lookup(const SqNode* tree, int node_count, UsqLookup* lookup, int node, int depth, unsigned path) {
    for (int bit = 0; bit < 2; ++bit) {
        const int16_t v = bit != 0 ? tree[node].right : tree[node].left;
        const unsigned next = path | static_cast<unsigned>(bit) << depth;
        const int length = depth + 1;
        if (v < 0) {
            if ((static_cast<uint16_t>(v) >> 8) == SQ_END_LEAF_HIGH) continue;
            const UsqLookup leaf = {static_cast<int16_t>(~v & 0xFF), static_cast<uint8_t>(length), USQ_LEAF};
            for (unsigned i = next; i < static_cast<unsigned>(USQ_LOOKUP_SIZE); i += 1u << length) lookup[i] = leaf;
        } else if (length < node_count) {
            if (length == USQ_LOOKUP_BITS)
                lookup[next] = {v, static_cast<uint8_t>(length), USQ_DEEPER};
            else
                fill_lookup(tree, node_count, lookup, v, length, next);
        }
    }
}

}  // namespace

void usq_build_lookup(const SqNode* tree, int node_count, UsqLookup* lookup) {
    for (int i = 0; i < USQ_LOOKUP_SIZE; ++i) lookup[i] = {0, 0, USQ_WALK};
    fill_lookup(tree, node_count, lookup, 0, 0, 0);
}

int usq_decode_symbols(uint8_t* symbols, int max) {
    constexpr uint64_t LOOKUP_MASK = USQ_LOOKUP_SIZE - 1;
    int n = 0;
    while (n < max && !usq.ended) {
        if (usq.fill_bits == 0) {
            // The pending bits and the raw bytes ahead, a pair at a time as
            // the walk would take them, are looked at together; only the
            // pairs whose bits were used are taken at the end.
            const uint8_t* first = nullptr;
            const int ahead = static_cast<int>(reader_ahead(*usq.in, first) & ~size_t{1});
            const uint8_t* p = first;
            const uint8_t* const stop = first + ahead;
            uint64_t bits = usq.bit_buffer & ((1u << usq.bits_left) - 1);
            int have = usq.bits_left;
            while (n < max) {
                while (have <= 48 && stop - p >= 2) {
                    bits |= static_cast<uint64_t>(p[0] | p[1] << 8) << have;
                    p += 2;
                    have += 16;
                }
                const UsqLookup entry = usq.lookup[bits & LOOKUP_MASK];
                int length = entry.length;
                int symbol = entry.value;
                if (entry.kind == USQ_DEEPER) {
                    // A longer code: on from the node, a bit at a time, while
                    // the bits in hand last.
                    int node = entry.value;
                    int steps = USQ_LOOKUP_BITS;
                    symbol = -1;
                    while (length < have) {
                        const int16_t v = ((bits >> length) & 1) != 0 ? usq.tree[node].right : usq.tree[node].left;
                        ++length;
                        if (v >= 0) {
                            if (++steps >= usq.node_count) break;
                            node = v;
                            continue;
                        }
                        if ((static_cast<uint16_t>(v) >> 8) != SQ_END_LEAF_HIGH) symbol = ~v & 0xFF;
                        break;
                    }
                    if (symbol < 0) break;
                } else if (entry.kind != USQ_LEAF || length > have) {
                    break;
                }
                // A code may take all 64 bits in hand; a shift by 64 would
                // leave them all.
                bits = length < 64 ? bits >> length : 0;
                have -= length;
                symbols[n++] = static_cast<uint8_t>(symbol);
            }
            // Whole pairs still unused go back to the input.
            int unused = have / 16;
            if (unused > (p - first) / 2) unused = static_cast<int>((p - first) / 2);
            p -= 2 * unused;
            have -= 16 * unused;
            usq.bits_left = have;
            usq.bit_buffer = static_cast<uint16_t>(bits & ((1u << have) - 1));
            if (p != first) reader_skip(*usq.in, static_cast<size_t>(p - first));
            if (n == max) break;
        }
        // The end symbol, a damaged path, a code longer than the bits in
        // hand, the end of the input area or of the input: the walk.
        const int symbol = usq_walk_symbol();
        if (symbol < 0) break;
        symbols[n++] = static_cast<uint8_t>(symbol);
    }
    return n;
}

SqHeaderResult sq_read_header(ByteReader& in, SqLayout layout, SqHeader* header, SqHeaderInfo* info) {
    usq.in = &in;
    usq.tree = header->nodes;
    usq.node_count = 0;
    usq.bits_left = 0;
    usq.fill_bits = 0;
    repeat_start(usq.repeat, {next_symbol, nullptr});
    usq.ended = true;
    info->stored_name = header->stored_name;
    info->checksum = 0;
    header->node_count = 0;
    header->stored_name[0] = '\0';
    if (layout == SQ_FILE_HEADER) {
        if (raw_word() != SQ_MAGIC) return SQ_HEADER_NOT_SQUEEZED;
        const int checksum = raw_word();
        if (checksum < 0) return SQ_HEADER_DAMAGED;
        int n = 0;
        for (;;) {
            const int c = raw_byte();
            if (c < 0) return SQ_HEADER_DAMAGED;
            if (c == 0) break;
            if (n == SQ_NAME_FIELD_MAX - 1) return SQ_HEADER_DAMAGED;
            header->stored_name[n++] = static_cast<char>(c);
        }
        header->stored_name[n] = '\0';
        info->checksum = static_cast<uint16_t>(checksum);
    }
    const int count = raw_word();
    if (count < 0) return SQ_HEADER_DAMAGED;
    if (count > SQ_MAX_NODES) return SQ_HEADER_TOO_MANY_NODES;
    if (count == 0) return SQ_HEADER_DAMAGED;
    for (int i = 0; i < count; ++i) {
        int16_t children[2];
        for (int16_t& child : children) {
            const int word = raw_word();
            if (word < 0) return SQ_HEADER_DAMAGED;
            child = static_cast<int16_t>(word);
            // A child beyond the table is damage: reaching it ends the data,
            // and the checksum (or the member's CRC) reports it.
            if (child >= count) child = SQ_END_LEAF;
        }
        header->nodes[i].left = children[0];
        header->nodes[i].right = children[1];
    }
    header->node_count = count;
    usq.node_count = count;
    usq_build_lookup(header->nodes, count, usq.lookup);
    usq.ended = false;
    return SQ_HEADER_OK;
}

int usq_getc() { return repeat_next(usq.repeat); }

ByteSource usq_source() { return {next_byte, nullptr}; }

UsqResult usq_decode_all(OutputArea& out, int out_handle, uint16_t expected_checksum) {
    // The symbols a block at a time through the run-length layer into the
    // output area; the sum is taken over each area before it is written.
    constexpr int SYMBOL_BLOCK = 4096;
    uint8_t symbols[SYMBOL_BLOCK];
    uint32_t sum = 0;
    const auto flush = [&] {
        for (unsigned i = out.out_start; i < out.out_pos; ++i) sum += memory_buffer[i];
        return buf_flush(out, out_handle);
    };
    const auto bytes = [&](const uint8_t* from, size_t count) {
        while (count > 0) {
            const size_t n = std::min(count, static_cast<size_t>(out.out_end - out.out_pos));
            std::memcpy(memory_buffer + out.out_pos, from, n);
            out.out_pos = static_cast<uint16_t>(out.out_pos + n);
            from += n;
            count -= n;
            if (out.out_pos >= out.out_end && flush() != 0) return 1;
        }
        return 0;
    };
    const auto run = [&](uint8_t byte, size_t count) {
        while (count > 0) {
            const size_t n = std::min(count, static_cast<size_t>(out.out_end - out.out_pos));
            std::memset(memory_buffer + out.out_pos, byte, n);
            out.out_pos = static_cast<uint16_t>(out.out_pos + n);
            count -= n;
            if (out.out_pos >= out.out_end && flush() != 0) return 1;
        }
        return 0;
    };
    RepeatState& repeat = usq.repeat;
    // Copies that the byte source still owed.
    if (run(repeat.last, static_cast<size_t>(repeat.copies_left)) != 0) return USQ_WRITE_FAILED;
    repeat.copies_left = 0;
    for (int n = SYMBOL_BLOCK; n == SYMBOL_BLOCK;) {
        n = usq_decode_symbols(symbols, SYMBOL_BLOCK);
        if (repeat_expand(repeat, symbols, static_cast<size_t>(n), bytes, run) != 0) return USQ_WRITE_FAILED;
    }
    if (flush() != 0) return USQ_WRITE_FAILED;
    return static_cast<uint16_t>(sum) != expected_checksum ? USQ_CHECKSUM_DIFFERS : USQ_DONE;
}
