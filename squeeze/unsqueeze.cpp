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

// Nothing is decoded before a header has been read.
UsqDecoder usq = {nullptr, nullptr, 0, 0, 0, 0, true, {false, 0, 0, {nullptr, nullptr}}, 0, 0, 0, {}, {}, {}};

namespace {

constexpr unsigned LOOKUP_MASK = USQ_LOOKUP_SIZE - 1;

// The CRC that usq_read_crc continues. Empty outside usq_read_crc.
UsqPendingCrc pending_crc = {nullptr, nullptr, 0};

// A squeezed file reads to its end; a method 4 member no further than its
// packed size.
int raw_byte() { return read_member_byte(*usq.in); }

// A little-endian word, or -1 when the input ends inside it.
int raw_word() {
    const int low = raw_byte();
    if (low < 0) return -1;
    const int high = raw_byte();
    if (high < 0) return -1;
    return low | high << 8;
}

bool is_end_leaf(int16_t v) { return (static_cast<uint16_t>(v) >> 8) == SQ_END_LEAF_HIGH; }

int end_of_data() {
    usq.ended = true;
    return -1;
}

// One symbol by the walk from the root, a bit at a time: 0..255, or -1 at
// the end symbol, at the end of the input, or where the walk goes round a
// cycle of the stored table. A refill takes two raw bytes; the end of the
// input inside the pair fills its high byte with ones.
int walk_symbol() {
    int node = 0;
    // No path through an acyclic table of N nodes makes N steps.
    int steps = 0;
    for (;;) {
        if (usq.bits_left == 0) {
            const int b1 = raw_byte();
            if (b1 < 0) return end_of_data();
            int b2 = raw_byte();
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
        if (is_end_leaf(v)) return end_of_data();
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

// The run-length layer's input: the next symbol decoded ahead, or -1.
bool have_symbols() {
    if (usq.symbol_pos < usq.symbol_end) return true;
    usq.symbol_pos = 0;
    usq.symbol_end = usq_decode_symbols(usq.symbols, USQ_SYMBOL_BLOCK);
    return usq.symbol_end > 0;
}

int next_byte(void*) { return usq_getc(); }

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

int usq_decode_symbols(uint8_t* symbols, int max) {
    int n = 0;
    while (n < max && !usq.ended) {
        if (usq.fill_bits == 0) {
            // The pending bits and the whole pairs of raw bytes ahead are
            // looked at together; afterwards only the pairs whose bits were
            // used are taken, as the walk would have taken them.
            const uint8_t* first = nullptr;
            const size_t ahead = reader_ahead(*usq.in, first) & ~size_t{1};
            const uint8_t* const end = first + ahead;
            const int held = usq.bits_left;
            UsqLane lane = {usq.bit_buffer & ((1u << held) - 1), held, first, symbols + n};
            if (max - n > USQ_FAST_MIN_ROOM && ahead >= USQ_FAST_MIN_BYTES)
                usq_decode_fast(usq, lane, end, symbols + max, pending_crc);
            n = static_cast<int>(lane.out - symbols);
            uint64_t bits = lane.bits;
            int have = lane.have;
            const uint8_t* p = lane.p;
            const UsqRun* const runs = usq.runs;
            const UsqCode* const codes = usq.codes;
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
            usq.bits_left = held + 16 * pairs - used;
            usq.bit_buffer = static_cast<uint16_t>(bits & ((1u << usq.bits_left) - 1));
            if (pairs > 0) reader_skip(*usq.in, static_cast<size_t>(2 * pairs));
            if (n == max) break;
        }
        // What the tables do not settle, the end of the input area and the
        // end of the input: the walk.
        const int symbol = walk_symbol();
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
    usq.ended = true;
    repeat_start(usq.repeat, empty_source());
    usq.symbol_pos = 0;
    usq.symbol_end = 0;
    info->name = header->name;
    info->checksum = 0;
    header->node_count = 0;
    header->name[0] = '\0';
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
            header->name[n++] = static_cast<char>(c);
        }
        header->name[n] = '\0';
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
    usq_build_tables(header->nodes, count, usq.codes, usq.runs);
    usq.symbol_bits = mean_code_bits(usq.codes);
    usq.ended = false;
    return SQ_HEADER_OK;
}

size_t usq_read(uint8_t* to, size_t count) {
    size_t done = 0;
    while (done < count) {
        const bool more = have_symbols();
        size_t used = 0;
        done += repeat_expand(usq.repeat, usq.symbols + usq.symbol_pos,
                              static_cast<size_t>(usq.symbol_end - usq.symbol_pos), used, to + done, count - done);
        usq.symbol_pos += static_cast<int>(used);
        if (pending_crc.at != nullptr) pending_crc.end = to + done;
        // The copies a last marker owes are written; then the data has ended.
        if (!more && usq.repeat.repeat_left == 0) break;
    }
    return done;
}

size_t usq_read_crc(uint8_t* to, size_t count, uint16_t& crc) {
    pending_crc = {to, to, crc};
    const size_t done = usq_read(to, count);
    crc = crc16_block(pending_crc.crc, pending_crc.at, static_cast<size_t>(pending_crc.end - pending_crc.at));
    pending_crc = {nullptr, nullptr, 0};
    return done;
}

int usq_getc() {
    uint8_t byte;
    return usq_read(&byte, 1) == 1 ? byte : -1;
}

ByteSource usq_source() { return {next_byte, nullptr}; }

UsqResult usq_decode_all(OutputArea& out, int out_handle, uint16_t expected_checksum) {
    // The sum is taken over each area before it is written; it is kept
    // modulo 65536, as stored.
    uint16_t sum = 0;
    const auto flush = [&] {
        for (unsigned i = out.out_start; i < out.out_pos; ++i) sum = static_cast<uint16_t>(sum + memory_buffer[i]);
        return buf_flush(out, out_handle);
    };
    for (;;) {
        const size_t room = static_cast<size_t>(out.out_end - out.out_pos);
        const size_t got = usq_read(memory_buffer + out.out_pos, room);
        out.out_pos = static_cast<uint16_t>(out.out_pos + got);
        if (got < room) break;
        if (flush() != 0) return USQ_WRITE_FAILED;
    }
    if (flush() != 0) return USQ_WRITE_FAILED;
    return sum != expected_checksum ? USQ_CHECKSUM_DIFFERS : USQ_DONE;
}
