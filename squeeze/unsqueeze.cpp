// The SQ decoder: the header reader, the look-up tables and the walk over
// the node table, the blocks of symbols around the fast loop (which lives
// in unsqueeze_fast.cpp), and the run-length layer over the symbols, a byte
// or a block at a time.
#include "squeeze/unsqueeze.h"

#include <algorithm>

#include "core/crc16.h"
#include "core/store.h"
#include "squeeze/sq_format.h"
#include "squeeze/unsqueeze_fast.h"

namespace {

constexpr unsigned LOOKUP_MASK = USQ_LOOKUP_SIZE - 1;

// A squeezed file reads to its end; a method 4 member no further than its
// packed size.
int raw_byte(UsqDecoder& d) { return read_member_byte(*d.in); }

// A little-endian word, or -1 when the input ends inside it.
int raw_word(UsqDecoder& d) {
    const int low = raw_byte(d);
    if (low < 0) return -1;
    const int high = raw_byte(d);
    if (high < 0) return -1;
    return low | high << 8;
}

bool is_end_leaf(int16_t v) { return (static_cast<uint16_t>(v) >> 8) == SQ_END_LEAF_HIGH; }

int end_of_data(UsqDecoder& d, DecodeStatus why) {
    d.status = why;
    return -1;
}

// One symbol by the walk from the root, a bit at a time: 0..255, or -1 at
// the end symbol, at the end of the input, or where the walk goes round a
// cycle of the stored table or reaches a child that pointed beyond it. A
// refill takes two raw bytes; the end of the input inside the pair fills
// its high byte with ones.
int walk_symbol(UsqDecoder& d) {
    int node = 0;
    // No path through an acyclic table of N nodes makes N steps.
    int steps = 0;
    for (;;) {
        if (d.bits_left == 0) {
            const int b1 = raw_byte(d);
            if (b1 < 0) return end_of_data(d, DECODE_TRUNCATED);
            int b2 = raw_byte(d);
            d.fill_bits = b2 < 0 ? 8 : 0;
            if (b2 < 0) b2 = 0xFF;
            d.bit_buffer = static_cast<uint16_t>(b1 | b2 << 8);
            d.bits_left = 16;
        }
        // Data that stops without its end symbol (archivers write such
        // members with an odd length) ends with its last real bit: the
        // fill bits would decode as symbols that were never stored.
        if (d.bits_left <= d.fill_bits) return end_of_data(d, DECODE_TRUNCATED);
        const int bit = d.bit_buffer & 1;
        d.bit_buffer = static_cast<uint16_t>(d.bit_buffer >> 1);
        --d.bits_left;
        const int16_t v = bit != 0 ? d.tree[node].right : d.tree[node].left;
        if (v >= 0) {
            if (++steps >= d.node_count) return end_of_data(d, DECODE_CORRUPT);
            node = v;
            continue;
        }
        if (is_end_leaf(v)) return end_of_data(d, (d.damaged[node] >> bit & 1) != 0 ? DECODE_CORRUPT : DECODE_DONE);
        return ~v & 0xFF;
    }
}

// The code table's entries for every path of up to USQ_LOOKUP_BITS bits
// below `node`, reached after `depth` bits `path`: a byte leaf settles the
// entries that begin with its path. A path that makes node_count steps to
// inner nodes goes round a cycle and is left to the walk, as are the end
// symbol and the paths still inside the tree after all the bits.
void fill_codes(const SqNode* tree, int node_count, UsqCode* codes, int node, int depth, unsigned path) {
    for (int bit = 0; bit < 2; ++bit) {
        const int16_t v = bit != 0 ? tree[node].right : tree[node].left;
        const unsigned next = path | static_cast<unsigned>(bit) << depth;
        const int length = depth + 1;
        if (v < 0) {
            if (is_end_leaf(v)) continue;
            const UsqCode code = static_cast<UsqCode>((~v & 0xFF) | length << USQ_CODE_LENGTH_SHIFT);
            for (unsigned i = next; i < static_cast<unsigned>(USQ_LOOKUP_SIZE); i += 1u << length) codes[i] = code;
        } else if (length < node_count && length < USQ_LOOKUP_BITS) {
            fill_codes(tree, node_count, codes, v, length, next);
        }
    }
}

int code_length(UsqCode code) { return code >> USQ_CODE_LENGTH_SHIFT; }

// The mean length of the codes that begin the table's indexes, in 1/256
// bits, as a first guess at the stream's: a code of n bits begins 1/2^n of
// them, as it begins that share of a stream whose symbols are as frequent
// as their codes say. A code the table does not settle counts as one bit
// longer than the index.
int mean_code_bits(const UsqCode* codes) {
    int sum = 0;
    for (int i = 0; i < USQ_LOOKUP_SIZE; ++i) sum += codes[i] != 0 ? code_length(codes[i]) : USQ_LOOKUP_BITS + 1;
    return sum * 256 / USQ_LOOKUP_SIZE;
}

// The run-length layer's input: whether symbols decoded ahead are left.
bool have_symbols(UsqDecoder& d) {
    if (d.symbol_pos < d.symbol_end) return true;
    d.symbol_pos = 0;
    d.symbol_end = usq_decode_symbols(d, d.symbols, USQ_SYMBOL_BLOCK);
    return d.symbol_end > 0;
}

int next_byte(void* d) { return usq_getc(*static_cast<UsqDecoder*>(d)); }

}   // namespace

void usq_build_tables(const SqNode* tree, int node_count, UsqCode* codes, UsqRun* runs) {
    std::fill(codes, codes + USQ_LOOKUP_SIZE, UsqCode{0});
    fill_codes(tree, node_count, codes, 0, 0, 0);
    // The bytes of a run follow one another: each code begins where the one
    // before it ended, and all of them lie within the index's bits.
    for (unsigned i = 0; i < static_cast<unsigned>(USQ_LOOKUP_SIZE); ++i) {
        UsqRun run = 0;
        int length = 0;
        int count = 0;
        while (count < USQ_RUN_MAX) {
            const UsqCode code = codes[i >> length];
            const int n = code_length(code);
            if (n == 0 || length + n > USQ_LOOKUP_BITS) break;
            run |= static_cast<UsqRun>(code & 0xFF) << (8 * count);
            length += n;
            ++count;
        }
        if (count > 0)
            run |= static_cast<UsqRun>(length) << USQ_RUN_LENGTH_SHIFT |
                   static_cast<UsqRun>(count) << USQ_RUN_COUNT_SHIFT;
        runs[i] = run;
    }
}

int usq_decode_symbols(UsqDecoder& d, uint8_t* symbols, int max) {
    // Without a CRC to step, the fast loop steps one that has nothing pending.
    PendingCrc no_crc = {nullptr, nullptr, 0};
    PendingCrc& crc = d.crc != nullptr ? *d.crc : no_crc;
    int n = 0;
    while (n < max && d.status == DECODE_MORE) {
        if (d.fill_bits == 0) {
            // The pending bits and the whole pairs of raw bytes ahead are
            // looked at together; afterwards only the pairs whose bits were
            // used are taken, as the walk would have taken them.
            const uint8_t* first = nullptr;
            const size_t ahead = reader_ahead(*d.in, first) & ~size_t{1};
            const uint8_t* const end = first + ahead;
            const int held = d.bits_left;
            UsqLane lane = {d.bit_buffer & ((1u << held) - 1), held, first, symbols + n};
            if (max - n > USQ_FAST_MIN_ROOM && ahead >= USQ_FAST_MIN_BYTES)
                usq_decode_fast(d, lane, end, symbols + max, crc);
            n = static_cast<int>(lane.out - symbols);
            uint64_t bits = lane.bits;
            int have = lane.have;
            const uint8_t* p = lane.p;
            const UsqRun* const runs = d.runs;
            const UsqCode* const codes = d.codes;
            // Near the end of the bytes ahead or of the room: a byte at a
            // time, a code at a time for the last symbols.
            for (;;) {
                while (have <= 56 && p != end) {
                    bits |= static_cast<uint64_t>(*p++) << have;
                    have += 8;
                }
                int length;
                if (max - n >= USQ_RUN_MAX) {
                    const UsqRun run = runs[bits & LOOKUP_MASK];
                    length = static_cast<int>(run >> USQ_RUN_LENGTH_SHIFT) & 31;
                    if (run == 0 || length > have) break;
                    symbols[n] = static_cast<uint8_t>(run);
                    symbols[n + 1] = static_cast<uint8_t>(run >> 8);
                    symbols[n + 2] = static_cast<uint8_t>(run >> 16);
                    n += static_cast<int>(run >> USQ_RUN_COUNT_SHIFT);
                } else {
                    const UsqCode code = codes[bits & LOOKUP_MASK];
                    length = code_length(code);
                    if (code == 0 || length > have) break;
                    symbols[n++] = static_cast<uint8_t>(code);
                }
                bits >>= length;
                have -= length;
                if (n == max) break;
            }
            // The bits used beyond the pending ones need whole pairs; the
            // rest of the last pair stays pending.
            const int used = held + static_cast<int>(8 * (p - first)) - have;
            const int pairs = used > held ? (used - held + 15) / 16 : 0;
            d.bits_left = held + 16 * pairs - used;
            d.bit_buffer = static_cast<uint16_t>(bits & ((1u << d.bits_left) - 1));
            if (pairs > 0) reader_skip(*d.in, static_cast<size_t>(2 * pairs));
            if (n == max) break;
        }
        // What the tables do not settle, the end of the input area and the
        // end of the input: the walk.
        const int symbol = walk_symbol(d);
        if (symbol < 0) break;
        symbols[n++] = static_cast<uint8_t>(symbol);
    }
    return n;
}

SqHeaderResult sq_read_header(UsqDecoder& d, ByteReader& in, SqLayout layout, SqHeader* header,
                              SqHeaderInfo* info) {
    d.in = &in;
    d.tree = header->nodes;
    d.node_count = 0;
    d.bits_left = 0;
    d.fill_bits = 0;
    d.crc = nullptr;
    // Until the header is known whole, the data is ended: cut short, or
    // damaged (a count, or a name, out of bounds).
    d.status = DECODE_TRUNCATED;
    repeat_start(d.repeat);
    d.symbol_pos = 0;
    d.symbol_end = 0;
    info->name = header->name;
    info->checksum = 0;
    header->node_count = 0;
    header->name[0] = '\0';
    if (layout == SQ_FILE_HEADER) {
        const int magic = raw_word(d);
        if (magic != SQ_MAGIC) {
            if (magic >= 0) d.status = DECODE_CORRUPT;
            return SQ_HEADER_NOT_SQUEEZED;
        }
        const int checksum = raw_word(d);
        if (checksum < 0) return SQ_HEADER_DAMAGED;
        int n = 0;
        for (;;) {
            const int c = raw_byte(d);
            if (c < 0) return SQ_HEADER_DAMAGED;
            if (c == 0) break;
            if (n == SQ_NAME_FIELD_MAX - 1) {
                d.status = DECODE_CORRUPT;
                return SQ_HEADER_DAMAGED;
            }
            header->name[n++] = static_cast<char>(c);
        }
        header->name[n] = '\0';
        info->checksum = static_cast<uint16_t>(checksum);
    }
    const int count = raw_word(d);
    if (count < 0) return SQ_HEADER_DAMAGED;
    if (count == 0 || count > SQ_MAX_NODES) {
        d.status = DECODE_CORRUPT;
        return count == 0 ? SQ_HEADER_DAMAGED : SQ_HEADER_TOO_MANY_NODES;
    }
    for (int i = 0; i < count; ++i) {
        int16_t children[2];
        d.damaged[i] = 0;
        for (int side = 0; side < 2; ++side) {
            const int word = raw_word(d);
            if (word < 0) return SQ_HEADER_DAMAGED;
            int16_t child = static_cast<int16_t>(word);
            // A child beyond the table is damage: reaching it ends the data
            // as corrupt, and the checksum (or the member's CRC) reports it.
            if (child >= count) {
                child = SQ_END_LEAF;
                d.damaged[i] = static_cast<uint8_t>(d.damaged[i] | 1 << side);
            }
            children[side] = child;
        }
        header->nodes[i].left = children[0];
        header->nodes[i].right = children[1];
    }
    header->node_count = count;
    d.node_count = count;
    usq_build_tables(header->nodes, count, d.codes, d.runs);
    d.symbol_bits = mean_code_bits(d.codes);
    d.status = DECODE_MORE;
    return SQ_HEADER_OK;
}

size_t usq_read(UsqDecoder& d, uint8_t* to, size_t count) {
    size_t done = 0;
    while (done < count) {
        const bool more = have_symbols(d);
        size_t used = 0;
        done += repeat_expand(d.repeat, d.symbols + d.symbol_pos, static_cast<size_t>(d.symbol_end - d.symbol_pos),
                              used, to + done, count - done);
        d.symbol_pos += static_cast<int>(used);
        if (d.crc != nullptr) d.crc->end = to + done;
        // The copies a last marker owes are written; then the data has ended.
        if (!more && d.repeat.repeat_left == 0) break;
    }
    return done;
}

int usq_getc(UsqDecoder& d) {
    uint8_t byte;
    return usq_read(d, &byte, 1) == 1 ? byte : -1;
}

ByteSource usq_source(UsqDecoder& d) { return {next_byte, &d}; }

UsqResult usq_decode_all(UsqDecoder& d, OutputArea& out, int out_handle, uint16_t expected_checksum) {
    // The sum is taken over each area before it is written; it is kept
    // modulo 65536, as stored.
    uint16_t sum = 0;
    const auto flush = [&] {
        for (unsigned i = out.out_start; i < out.out_pos; ++i) sum = static_cast<uint16_t>(sum + memory_buffer[i]);
        return buf_flush(out, out_handle);
    };
    const auto read = [&](uint8_t* to, size_t room) { return usq_read(d, to, room); };
    if (buf_fill_and_flush(out, read, flush) != 0 || flush() != 0) return USQ_WRITE_FAILED;
    return sum != expected_checksum ? USQ_CHECKSUM_DIFFERS : USQ_DONE;
}
