// The squeezed-data decoder finds symbols by table look-up and leaves the
// rest to the walk one bit at a time. On a table of trees, sound and
// damaged, the look-up gives the walk's symbols, ends where the walk ends
// and takes exactly the raw bytes the walk takes (the trailer is read from
// where the data stops); the table itself agrees with the walk entry by
// entry; whole files decode to the walk's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "arc/member.h"
#include "core/buffer_io.h"
#include "core/crc16.h"
#include "core/state.h"
#include "platform/dos.h"
#include "squeeze/sq_format.h"
#include "squeeze/unsqueeze.h"
#include "squeeze_fixture.h"
#include "squeeze_reference.h"

namespace {

using squeeze_test::SqueezeFiles;
using Nodes = std::vector<std::pair<int, int>>;

int leaf(int symbol) { return ~symbol & 0xFFFF; }

// A full tree over `symbols`, the first 2^k of them, leaf i on the path
// of the bits of i.
Nodes balanced(int k, int first_symbol = 0) {
    Nodes nodes;
    const int inner = (1 << k) - 1;
    for (int i = 0; i < inner; ++i) {
        const int l = 2 * i + 1;
        const int r = 2 * i + 2;
        nodes.push_back({l < inner ? l : leaf(first_symbol + l - inner), r < inner ? r : leaf(first_symbol + r - inner)});
    }
    return nodes;
}

// Node i: a byte on the left, node i + 1 on the right; the end symbol
// last, at depth n.
Nodes chain(int n) {
    Nodes nodes;
    for (int i = 0; i < n; ++i) nodes.push_back({leaf(0x20 + i), i + 1 < n ? i + 1 : leaf(SQ_END)});
    return nodes;
}

// Random shape over all 257 symbols: 256 inner nodes, children numbered
// after their parents.
Nodes random_full(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<int> symbols;
    for (int s = 0; s <= SQ_END; ++s) symbols.push_back(s);
    std::shuffle(symbols.begin(), symbols.end(), rng);
    // Split leaf ranges top-down; each inner node's range is [lo, hi).
    Nodes nodes;
    std::vector<std::pair<int, int>> ranges = {{0, SQ_SYMBOLS}};
    for (size_t i = 0; i < ranges.size(); ++i) {
        const auto [lo, hi] = ranges[i];
        const int cut = lo + 1 + static_cast<int>(rng() % static_cast<unsigned>(hi - lo - 1));
        int children[2];
        const std::pair<int, int> halves[2] = {{lo, cut}, {cut, hi}};
        for (int side = 0; side < 2; ++side) {
            if (halves[side].second - halves[side].first == 1) {
                children[side] = leaf(symbols[static_cast<size_t>(halves[side].first)]);
            } else {
                children[side] = static_cast<int>(ranges.size());
                ranges.push_back(halves[side]);
            }
        }
        nodes.push_back({children[0], children[1]});
    }
    return nodes;
}

struct TreeCase {
    const char* what;
    Nodes nodes;
};

std::vector<TreeCase> trees() {
    Nodes end_first = balanced(4, 'a');
    for (auto& [l, r] : end_first) {
        if (l >= 0 && l < 0x8000) ++l;
        if (r >= 0 && r < 0x8000) ++r;
    }
    end_first.insert(end_first.begin(), {leaf(SQ_END), 1});
    Nodes deep_cycle = chain(15);
    deep_cycle[14].second = 2;
    Nodes beyond = balanced(3);
    beyond[2].first = 9;
    Nodes odd_leaves = {{1, 2}, {0x8000, 0xFE00}, {0xFF90, leaf(SQ_END)}};
    Nodes shared = {{1, 1}, {2, leaf('B')}, {leaf('C'), leaf(SQ_END)}};
    return {
        {"eight leaves", balanced(3)},
        {"all bytes, 8 bits each", balanced(8)},
        {"chain of 20: codes past the table", chain(20)},
        {"chain of 40", chain(40)},
        {"random over 257 symbols", random_full(1)},
        {"another random over 257", random_full(2)},
        {"end symbol on bit 0", end_first},
        {"one node", {{leaf('x'), leaf(SQ_END)}}},
        {"root loops to itself", {{0, leaf('A')}}},
        {"cycle below the table's depth", deep_cycle},
        {"child beyond the table", beyond},
        {"leaf values of every high byte", odd_leaves},
        {"two branches to one node", shared},
    };
}

void put_word(std::string& out, int word) {
    out += static_cast<char>(word & 0xFF);
    out += static_cast<char>((word >> 8) & 0xFF);
}

std::string table_words(const Nodes& nodes) {
    std::string out;
    put_word(out, static_cast<int>(nodes.size()));
    for (const auto& [l, r] : nodes) {
        put_word(out, l);
        put_word(out, r);
    }
    return out;
}

std::string sq_file(const Nodes& nodes, const std::string& data) {
    std::string out;
    put_word(out, SQ_MAGIC);
    put_word(out, 0);
    out += "T.TXT";
    out += '\0';
    return out + table_words(nodes) + data;
}

std::string random_data(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

// The decoder's state after a symbol: what it gave and what of the input
// it has taken.
struct Step {
    int symbol;
    int in_pos;
    int bits_left;
    int pending;   // the bits not yet used
    uint64_t budget;

    bool operator==(const Step&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Step& s) {
    return os << "{symbol " << s.symbol << ", in_pos " << s.in_pos << ", bits " << s.bits_left << ", pending "
              << s.pending << ", budget " << s.budget << "}";
}

Step state_after(const UsqDecoder& usq, int symbol) {
    return {symbol, usq.in->in->in_pos, usq.bits_left, usq.bit_buffer & ((1 << usq.bits_left) - 1), usq.in->member_remaining};
}

Step walker_after(const squeeze_ref::Walker& w, int symbol) {
    return {symbol, w.in->in->in_pos, w.bits_left, w.bit_buffer & ((1 << w.bits_left) - 1), w.in->member_remaining};
}

// The reference walk; the decoder a symbol at a time (its code table); the
// decoder in blocks of 7 symbols (runs of codes, then single codes for the
// last ones) and of the readers' USQ_SYMBOL_BLOCK.
enum class Way {
    Walk,
    LookupOne,
    LookupBlocks,
    LookupBigBlocks
};

class SqueezeLookup : public SqueezeFiles {
protected:
    // Decodes `file` (whole squeezed file, or with a budget a method 4
    // member's data with a budget of `budget` bytes) through an input area of
    // `area` bytes, the way given; the steps, then the next raw byte.
    std::vector<Step> decode(const std::string& file, unsigned area, Way way, uint64_t budget = READ_WHOLE_FILE) {
        put_c("in.sq", file);
        int handle = -1;
        EXPECT_EQ(dos_open("IN.SQ", 0, handle), DOS_OK);
        InputArea in = input_area(handle, area);
        ByteReader reader = budget_reader(in, budget);
        const SqLayout layout = budget == READ_WHOLE_FILE ? SQ_FILE_HEADER : SQ_MEMBER_TREE;
        SqHeader header;
        SqHeaderInfo info;
        std::vector<Step> steps;
        if (sq_read_header(usq, reader, layout, &header, &info) != SQ_HEADER_OK) {
            ADD_FAILURE() << "unusable header";
            dos_close(handle);
            return steps;
        }
        squeeze_ref::Walker walker;
        squeeze_ref::walker_start(walker, reader, header.nodes, header.node_count);
        for (int guard = 0; guard < 1 << 20; ++guard) {
            if (way == Way::LookupBlocks || way == Way::LookupBigBlocks) {
                const int block = way == Way::LookupBlocks ? 7 : USQ_SYMBOL_BLOCK;
                std::vector<uint8_t> symbols(static_cast<size_t>(block));
                const int n = usq_decode_symbols(usq, symbols.data(), block);
                for (int i = 0; i < n; ++i) steps.push_back({symbols[static_cast<size_t>(i)], 0, 0, 0, 0});
                if (n < block) break;
                continue;
            }
            if (way == Way::Walk) {
                const int symbol = squeeze_ref::walk_symbol(walker);
                steps.push_back(walker_after(walker, symbol));
                if (symbol < 0) break;
                continue;
            }
            int symbol = -1;
            uint8_t one;
            if (usq_decode_symbols(usq, &one, 1) == 1) symbol = one;
            steps.push_back(state_after(usq, symbol));
            if (symbol < 0) break;
        }
        // Where the input stands: the state at the end and the next raw byte.
        steps.push_back(way == Way::Walk ? walker_after(walker, -2) : state_after(usq, -2));
        steps.back().symbol = read_member_byte(reader);
        dos_close(handle);
        return steps;
    }

    // Symbols only, for comparing blocks with single steps.
    static std::vector<int> symbols_of(const std::vector<Step>& steps) {
        std::vector<int> out;
        for (size_t i = 0; i + 1 < steps.size(); ++i)
            if (steps[i].symbol >= 0) out.push_back(steps[i].symbol);
        return out;
    }
};

// Random data of several lengths, odd and even, and data of mostly 1 bits,
// which follows the longest paths of the chains and goes round their cycles.
std::vector<std::string> data_cases() {
    std::vector<std::string> cases;
    for (size_t size : {0, 1, 2, 3, 5, 16, 17, 500, 4001})
        cases.push_back(random_data(size, static_cast<unsigned>(size) * 7 + 1));
    cases.push_back(std::string(41, '\xFF'));
    // Fifteen 1 bits, then a 0: once round the cycle of 15 nodes and out.
    cases.push_back("\xFF\x7F" + random_data(30, 4));
    std::string ones = random_data(3000, 9);
    for (size_t i = 0; i < ones.size(); ++i)
        if (i % 11 != 0) ones[i] = '\xFF';
    cases.push_back(ones);
    return cases;
}

const unsigned areas[] = {5, 64, 32760};

TEST_F(SqueezeLookup, LookupStepsAreTheWalksSteps) {
    for (const TreeCase& tree : trees()) {
        for (const std::string& data : data_cases()) {
            const std::string file = sq_file(tree.nodes, data);
            for (unsigned area : areas) {
                const std::vector<Step> walk = decode(file, area, Way::Walk);
                const std::vector<Step> one = decode(file, area, Way::LookupOne);
                ASSERT_EQ(one, walk) << tree.what << ", " << data.size() << " data bytes, area " << area;
                for (const Way blocks_way : {Way::LookupBlocks, Way::LookupBigBlocks}) {
                    const std::vector<Step> blocks = decode(file, area, blocks_way);
                    EXPECT_EQ(symbols_of(blocks), symbols_of(walk)) << tree.what << ", " << data.size() << " bytes, area " << area;
                    EXPECT_EQ(blocks.back(), walk.back()) << tree.what << ", " << data.size() << " bytes, area " << area;
                }
            }
        }
    }
}

// A method 4 member: only the node table, and a budget that may end
// anywhere in the data, also inside a pair of bytes.
TEST_F(SqueezeLookup, MemberBudgetIsTakenAsTheWalkTakesIt) {
    for (const TreeCase& tree : trees()) {
        std::string member = table_words(tree.nodes) + random_data(3000, 5);
        for (size_t i = member.size() - 1500; i < member.size(); ++i)
            if (i % 13 != 0) member[i] = '\xFF';
        for (uint32_t cut : {0u, 1u, 2u, 3u, 101u, 2999u, 3000u}) {
            const uint32_t budget = static_cast<uint32_t>(table_words(tree.nodes).size()) + cut;
            for (unsigned area : {7u, 32760u}) {
                const std::vector<Step> walk = decode(member, area, Way::Walk, budget);
                const std::vector<Step> one = decode(member, area, Way::LookupOne, budget);
                ASSERT_EQ(one, walk) << tree.what << ", budget " << budget << ", area " << area;
                const std::vector<Step> blocks = decode(member, area, Way::LookupBigBlocks, budget);
                EXPECT_EQ(symbols_of(blocks), symbols_of(walk)) << tree.what << ", budget " << budget << ", area " << area;
                EXPECT_EQ(blocks.back(), walk.back()) << tree.what << ", budget " << budget << ", area " << area;
            }
        }
    }
}

// Every entry of the tables says what the walk over its bits finds: the
// code table the first byte and its length, the run table the bytes whose
// codes follow one another within the bits (up to USQ_RUN_MAX); nothing
// where the walk meets the end symbol, a path of node_count inner steps,
// or the end of the bits first.
TEST_F(SqueezeLookup, TableEntriesAreWhatTheWalkFinds) {
    for (const TreeCase& tree : trees()) {
        put_c("t.sq", sq_file(tree.nodes, ""));
        int handle = -1;
        ASSERT_EQ(dos_open("T.SQ", 0, handle), DOS_OK);
        InputArea in = input_area(handle, 4096);
        ByteReader reader = file_reader(in);
        SqHeader header;
        SqHeaderInfo info;
        ASSERT_EQ(sq_read_header(usq, reader, SQ_FILE_HEADER, &header, &info), SQ_HEADER_OK) << tree.what;
        dos_close(handle);
        int settled = 0;
        int in_runs = 0;
        for (int index = 0; index < USQ_LOOKUP_SIZE; ++index) {
            // The bytes the walk finds one after another in the index's bits.
            std::vector<std::pair<int, int>> found;   // byte, code length
            int bit = 0;
            while (found.size() < static_cast<size_t>(USQ_RUN_MAX)) {
                int node = 0;
                int steps = 0;
                int symbol = -1;
                const int start = bit;
                while (bit < USQ_LOOKUP_BITS) {
                    const int16_t v = ((index >> bit) & 1) != 0 ? header.nodes[node].right : header.nodes[node].left;
                    ++bit;
                    if (v < 0) {
                        if ((static_cast<uint16_t>(v) >> 8) != SQ_END_LEAF_HIGH) symbol = ~v & 0xFF;
                        break;
                    }
                    if (++steps >= header.node_count) break;
                    node = v;
                }
                if (symbol < 0) break;
                found.push_back({symbol, bit - start});
            }
            const UsqCode code = usq.codes[index];
            if (found.empty()) {
                EXPECT_EQ(code, 0) << tree.what << ", entry " << index;
                EXPECT_EQ(usq.runs[index], 0u) << tree.what << ", entry " << index;
                continue;
            }
            ++settled;
            EXPECT_EQ(code & 0xFF, found[0].first) << tree.what << ", entry " << index;
            EXPECT_EQ(code >> USQ_CODE_LENGTH_SHIFT, found[0].second) << tree.what << ", entry " << index;
            const UsqRun run = usq.runs[index];
            int total = 0;
            for (size_t i = 0; i < found.size(); ++i) {
                EXPECT_EQ(static_cast<int>((run >> (8 * i)) & 0xFF), found[i].first) << tree.what << ", entry " << index;
                total += found[i].second;
            }
            EXPECT_EQ(static_cast<int>(run >> USQ_RUN_COUNT_SHIFT), static_cast<int>(found.size())) << tree.what << ", entry " << index;
            EXPECT_EQ(static_cast<int>(run >> USQ_RUN_LENGTH_SHIFT) & 31, total) << tree.what << ", entry " << index;
            in_runs += static_cast<int>(found.size());
        }
        // Codes of 3 bits: every entry is settled, with a full run.
        if (std::string(tree.what) == "eight leaves") {
            EXPECT_EQ(settled, USQ_LOOKUP_SIZE);
            EXPECT_EQ(in_runs, USQ_RUN_MAX * USQ_LOOKUP_SIZE);
        }
    }
}

// Whole files, through the run-length layer into the output area: the
// bytes and the checksum verdict of the walk and its run-length layer.
TEST_F(SqueezeLookup, WholeFilesDecodeToTheWalksBytes) {
    for (const TreeCase& tree : trees()) {
        for (size_t size : {size_t{17}, size_t{4001}, size_t{90000}}) {
            std::string data = random_data(size, 3);
            const std::string file = sq_file(tree.nodes, data);
            // The walk's bytes through the byte source's run-length layer.
            put_c("in.sq", file);
            int handle = -1;
            ASSERT_EQ(dos_open("IN.SQ", 0, handle), DOS_OK);
            InputArea in = input_area(handle, 64);
            ByteReader reader = file_reader(in);
            SqHeader header;
            SqHeaderInfo info;
            ASSERT_EQ(sq_read_header(usq, reader, SQ_FILE_HEADER, &header, &info), SQ_HEADER_OK);
            squeeze_ref::Walker walker;
            squeeze_ref::walker_start(walker, reader, header.nodes, header.node_count);
            squeeze_ref::ByteRepeats walked;
            squeeze_ref::repeats_start(walked, {[](void* w) { return squeeze_ref::walk_symbol(*static_cast<squeeze_ref::Walker*>(w)); }, &walker});
            std::string expected;
            uint16_t sum = 0;
            for (int c; (c = squeeze_ref::expand_repeats(walked)) >= 0;) {
                expected += static_cast<char>(c);
                sum = static_cast<uint16_t>(sum + c);
            }
            dos_close(handle);

            // The stored checksum is 0: a sum of 0 is "matched".
            const squeeze_test::Decoded got = unsqueeze_bytes(file, 64);
            ASSERT_EQ(got.header, 0);
            EXPECT_TRUE(got.bytes == expected) << tree.what << ", " << size << " bytes: " << got.bytes.size() << " vs "
                                               << expected.size();
            EXPECT_EQ(got.result, sum == 0 ? 0 : 1) << tree.what;

            // The same bytes a byte at a time (view and print) and in blocks
            // of other sizes, whose ends fall inside runs; and with their
            // CRC, which the decoder takes as it goes (extraction), in such
            // blocks, where the runs outpace the CRC's steps, and whole.
            struct Reading {
                size_t chunk;
                bool with_crc;
            };
            for (const Reading way : {Reading{1, false}, Reading{7, false}, Reading{300, false}, Reading{7, true},
                                      Reading{300, true}, Reading{100000, true}}) {
                const size_t chunk = way.chunk;
                ASSERT_EQ(dos_open("IN.SQ", 0, handle), DOS_OK);
                in = input_area(handle, 64);
                reader = file_reader(in);
                ASSERT_EQ(sq_read_header(usq, reader, SQ_FILE_HEADER, &header, &info), SQ_HEADER_OK);
                std::string read;
                std::vector<uint8_t> block(chunk);
                uint16_t crc = 0;
                for (int guard = 0; guard < 1 << 24; ++guard) {
                    if (chunk == 1) {
                        const int c = usq_getc(usq);
                        if (c < 0) break;
                        read += static_cast<char>(c);
                        continue;
                    }
                    // The CRC of the block as the member layer takes it:
                    // pending while the decoder writes, folded after.
                    PendingCrc pending = {block.data(), block.data(), crc};
                    if (way.with_crc) usq.crc = &pending;
                    const size_t n = usq_read(usq, block.data(), chunk);
                    usq.crc = nullptr;
                    crc16_fold(pending);
                    crc = pending.crc;
                    read.append(reinterpret_cast<const char*>(block.data()), n);
                    if (n < chunk) break;
                }
                dos_close(handle);
                EXPECT_TRUE(read == expected) << tree.what << ", " << size << " bytes, chunks of " << chunk;
                if (way.with_crc) {
                    EXPECT_EQ(crc, crc16_block(0, reinterpret_cast<const uint8_t*>(expected.data()), expected.size()))
                        << tree.what << ", " << size << " bytes, chunks of " << chunk;
                }
            }
        }
    }
}

}   // namespace

namespace {

// A code of exactly 64 bits that starts a block, when the decoder holds
// 64 bits: taking it must leave none, not all of them again, or its last
// bit comes back over the next code. '6' is 0^k 1 for k below 63; 0^63 1
// is 'X' and 0^63 0 is 'Z'.
TEST_F(SqueezeLookup, CodeOfAllTheBitsInHand) {
    Nodes nodes;
    for (int i = 0; i < 63; ++i) nodes.push_back({i + 1, leaf('6')});
    nodes.push_back({leaf('Z'), leaf('X')});
    const std::string data = std::string(7, '\0') + "\x80" + std::string(8, '\0') + "\x01";
    const std::string expected = "XZ6";
    const std::string file = sq_file(nodes, data);
    for (unsigned area : areas) {
        const std::vector<Step> walk = decode(file, area, Way::Walk);
        std::string walked;
        for (int s : symbols_of(walk)) walked += static_cast<char>(s);
        ASSERT_EQ(walked, expected) << "area " << area;
        const std::vector<Step> blocks = decode(file, area, Way::LookupBlocks);
        std::string looked_up;
        for (int s : symbols_of(blocks)) looked_up += static_cast<char>(s);
        EXPECT_EQ(looked_up, expected) << "area " << area;
        EXPECT_EQ(decode(file, area, Way::LookupOne), walk) << "area " << area;
        // Whole files through the output area.
        const squeeze_test::Decoded back = unsqueeze_bytes(file, area);
        EXPECT_EQ(back.bytes, expected) << "area " << area;
    }
}

}   // namespace

namespace {

// The bits of each symbol's code in stream order, found by a walk over the
// table from the root.
std::map<int, std::string> codes_of(const Nodes& nodes) {
    std::map<int, std::string> codes;
    std::vector<std::pair<int, std::string>> todo = {{0, ""}};
    while (!todo.empty()) {
        const auto [node, path] = todo.back();
        todo.pop_back();
        for (int bit = 0; bit < 2; ++bit) {
            const int child = bit != 0 ? nodes[static_cast<size_t>(node)].second : nodes[static_cast<size_t>(node)].first;
            const std::string next = path + static_cast<char>('0' + bit);
            if (child < 0x8000) {
                todo.push_back({child, next});
            } else {
                codes[~child & 0x1FF] = next;
            }
        }
    }
    return codes;
}

// The symbols coded with the table's codes, first bit lowest, the last
// byte padded with 0 bits.
std::string coded(const Nodes& nodes, const std::vector<int>& symbols) {
    const std::map<int, std::string> codes = codes_of(nodes);
    std::string bits;
    for (int s : symbols) bits += codes.at(s);
    std::string out((bits.size() + 7) / 8, '\0');
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1') out[i / 8] = static_cast<char>(out[i / 8] | 1 << (i % 8));
    return out;
}

// `count` symbols drawn from `common`, with one of `rare` in place of about
// every `rare_every`-th.
std::vector<int> drawn(size_t count, const std::vector<int>& common, const std::vector<int>& rare, unsigned rare_every,
                       unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<int> out;
    for (size_t i = 0; i < count; ++i) {
        const bool is_rare = !rare.empty() && rng() % rare_every == 0;
        const std::vector<int>& from = is_rare ? rare : common;
        out.push_back(from[rng() % from.size()]);
    }
    return out;
}

std::vector<int> range_of(int first, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(first + i);
    return out;
}

// Short codes below the root's left branch (eight bytes of 4 bits), and a
// chain of 24 below its right one: bytes whose codes run from 2 to 25 bits,
// most of them longer than the look-up's index, and the end symbol last.
Nodes short_and_deep() {
    Nodes nodes = {{1, 8}};
    const Nodes eight = balanced(3, 'a');
    for (const auto& [l, r] : eight) nodes.push_back({l < 0x8000 ? l + 1 : l, r < 0x8000 ? r + 1 : r});
    for (int i = 0; i < 24; ++i) nodes.push_back({leaf(0x40 + i), i + 1 < 24 ? 9 + i : leaf(SQ_END)});
    return nodes;
}

// Three byte leaves and the end symbol, all of 2 bits: a look-up holds up
// to three codes, and the end symbol can fall in any place of one.
const Nodes four_leaves = {{1, 2}, {leaf('a'), leaf('b')}, {leaf('c'), leaf(SQ_END)}};

// The fast loop's own edges, against the walk, in blocks as the block
// readers decode them (where it decodes two places of the stream side by
// side): codes that cross every byte and load boundary and whose second
// place never falls into step with the first (codes of one length); codes
// too long for the look-up, in either place and where the two meet; the end
// symbol inside a look-up's run at every place of it, with bytes behind it
// that the decoder must leave; data that ends, without its end symbol, at
// every bit of a look-up; input areas whose ends fall inside codes.
TEST_F(SqueezeLookup, FastLoopEdgesDecodeAsTheWalk) {
    struct EdgeCase {
        std::string what;
        Nodes nodes;
        std::string data;
        size_t member_bytes = 0;   // a method 4 member's budget of data, or 0 for a squeezed file
    };
    std::vector<EdgeCase> cases;
    for (unsigned seed = 0; seed < 3; ++seed) {
        cases.push_back({"7-bit codes, seed " + std::to_string(seed), balanced(7), random_data(30000 + seed, seed + 20)});
        cases.push_back({"3-bit codes, seed " + std::to_string(seed), balanced(3), random_data(30000 + seed, seed + 30)});
    }
    const Nodes deep = short_and_deep();
    for (unsigned every : {7u, 40u, 400u}) {
        std::vector<int> symbols = drawn(40000, range_of('a', 8), range_of(0x40, 24), every, every);
        symbols.push_back(SQ_END);
        cases.push_back({"long codes in 1 of " + std::to_string(every), deep, coded(deep, symbols)});
    }
    // Stretches of codes of 4, 2 and 12 bits: where the stream's codes grow
    // shorter, the first place fills its share of the room before it
    // reaches the second's start; where they grow longer, it falls short.
    std::vector<int> stretches;
    for (int i = 0; i < 12; ++i) {
        const std::vector<int> from = i % 3 == 0 ? range_of('a', 8) : i % 3 == 1 ? std::vector<int>{0x40}
                                                                                 : std::vector<int>{0x4A};
        const std::vector<int> stretch = drawn(3000, from, {}, 1, static_cast<unsigned>(i));
        stretches.insert(stretches.end(), stretch.begin(), stretch.end());
    }
    stretches.push_back(SQ_END);
    cases.push_back({"stretches of short and long codes", deep, coded(deep, stretches)});
    // Short codes, then codes of 12 bits up to the end of a member, and
    // bytes behind it that are not the member's: the second place reaches
    // the end of the bytes before the first reaches the second's start.
    for (size_t longer = 380; longer < 420; longer += 13) {
        std::vector<int> symbols(600, 0x40);
        symbols.insert(symbols.end(), longer, 0x4A);
        const std::string data = coded(deep, symbols);
        cases.push_back({"short codes, then " + std::to_string(longer) + " long ones to the member's end", deep,
                         data + random_data(64, 11), data.size()});
    }
    for (size_t count = 6000; count < 6012; ++count) {
        std::vector<int> symbols = drawn(count, {'a', 'b', 'c'}, {}, 1, static_cast<unsigned>(count));
        symbols.push_back(SQ_END);
        // Behind the end: a trailer's bytes and more, which no symbol takes.
        cases.push_back({"end symbol after " + std::to_string(count) + " symbols", four_leaves,
                         coded(four_leaves, symbols) + "\x77\xFF\x21\x5A\x45\x6C" + random_data(40, 7)});
    }
    for (size_t size = 9000; size < 9008; ++size) {
        std::vector<int> symbols = drawn(size * 4, {'a', 'b', 'c'}, {}, 1, 5);
        cases.push_back({"no end symbol, " + std::to_string(size) + " bytes", four_leaves,
                         coded(four_leaves, symbols).substr(0, size)});
    }
    for (const EdgeCase& c : cases) {
        const bool member = c.member_bytes > 0;
        const std::string file = member ? table_words(c.nodes) + c.data : sq_file(c.nodes, c.data);
        const uint64_t budget = member ? table_words(c.nodes).size() + c.member_bytes : READ_WHOLE_FILE;
        for (unsigned area : {64u, 4097u, 32760u}) {
            const std::vector<Step> walk = decode(file, area, Way::Walk, budget);
            const std::vector<Step> blocks = decode(file, area, Way::LookupBigBlocks, budget);
            ASSERT_GT(walk.size(), 900u) << c.what;
            EXPECT_EQ(symbols_of(blocks), symbols_of(walk)) << c.what << ", area " << area;
            EXPECT_EQ(blocks.back(), walk.back()) << c.what << ", area " << area;
        }
    }
}

}   // namespace
