// The SQ decoder on hand-made files: header results, leaf values, repeat
// markers, damaged tables and data, stored names longer than 12
// characters, and the reduction of stored names to plain DOS names.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/names.h"
#include "platform/dos.h"
#include "squeeze/squeeze.h"
#include "squeeze/unsqueeze.h"
#include "squeeze_fixture.h"

namespace {

using squeeze_test::Decoded;
using squeeze_test::SqueezeFiles;

void put_word(std::string& out, int word) {
    out += static_cast<char>(word & 0xFF);
    out += static_cast<char>((word >> 8) & 0xFF);
}

// Bits given in stream order as '0' and '1', packed first bit lowest.
std::string pack_bits(const std::string& bits) {
    std::string out((bits.size() + 7) / 8, '\0');
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1') out[i / 8] = static_cast<char>(out[i / 8] | 1 << (i % 8));
    return out;
}

using Nodes = std::vector<std::pair<int, int>>;

int leaf(int symbol) { return ~symbol & 0xFFFF; }

// A squeezed file from its parts: checksum, stored name, node table, data.
std::string sq_file(int checksum, const std::string& name, const Nodes& nodes, const std::string& data) {
    std::string out;
    put_word(out, SQ_MAGIC);
    put_word(out, checksum);
    out += name;
    out += '\0';
    put_word(out, static_cast<int>(nodes.size()));
    for (const auto& [left, right] : nodes) {
        put_word(out, left);
        put_word(out, right);
    }
    return out + data;
}

// A balanced table of eight leaves: leaf i has the three-bit code given by
// its index, highest bit first in the stream.
Nodes eight_leaves(const std::vector<int>& symbols) {
    Nodes nodes = {{1, 2}, {3, 4}, {5, 6}};
    for (int i = 0; i < 8; i += 2) nodes.push_back({leaf(symbols[i]), leaf(symbols[i + 1])});
    return nodes;
}

std::string codes_of(const std::vector<int>& leaves, const std::vector<int>& stream) {
    std::string bits;
    for (int symbol : stream) {
        const int i = static_cast<int>(std::find(leaves.begin(), leaves.end(), symbol) - leaves.begin());
        bits += (i & 4) != 0 ? '1' : '0';
        bits += (i & 2) != 0 ? '1' : '0';
        bits += (i & 1) != 0 ? '1' : '0';
    }
    return bits;
}

int sum_of(const std::string& data) {
    int sum = 0;
    for (unsigned char b : data) sum += b;
    return sum & 0xFFFF;
}

using SqueezeDecoder = SqueezeFiles;

TEST_F(SqueezeDecoder, HeaderResults) {
    std::string long_name(254, 'N');
    const Nodes one = {{leaf('A'), leaf(SQ_END)}};
    std::string count_0;
    put_word(count_0, SQ_MAGIC);
    put_word(count_0, 0);
    count_0 += std::string("X\0", 2);
    std::string count_258 = count_0;
    std::string count_ffff = count_0;
    std::string half_node = count_0;
    put_word(count_0, 0);
    put_word(count_258, 258);
    put_word(count_ffff, 0xFFFF);
    put_word(half_node, 1);
    put_word(half_node, leaf('A'));
    const struct {
        const char* what;
        std::string file;
        int result;
    } cases[] = {
        {"empty file", "", 1},
        {"one byte", "\x76", 1},
        {"other magic", sq_file(0, "X", one, "").replace(1, 1, "\xFE"), 1},
        {"magic only", sq_file(0, "X", one, "").substr(0, 2), 3},
        {"cut in the checksum", sq_file(0, "X", one, "").substr(0, 3), 3},
        {"cut in the name", sq_file(0, "XYZ", one, "").substr(0, 6), 3},
        {"cut in the node count", sq_file(0, "X", one, "").substr(0, 7), 3},
        {"node count 0", count_0, 3},
        {"node count 258", count_258, 2},
        {"node count FFFF", count_ffff, 2},
        {"cut in a node", half_node, 3},
        {"one node", sq_file(0, "X", one, ""), 0},
        {"254-character name", sq_file(0, long_name, one, ""), 0},
        {"no NUL in 255 bytes", sq_file(0, long_name + "N", one, ""), 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unsqueeze_bytes(c.file).header, c.result) << c.what;
        // After any failed header the decoder yields nothing.
        if (c.result != 0) {
            EXPECT_LT(usq_getc(usq), 0) << c.what;
        }
    }
}

// FF41 is the leaf of BEh; any value with high byte FE is the end symbol.
TEST_F(SqueezeDecoder, LeafValuesDecodeByTheirLowByte) {
    const Nodes nodes = {{0xFF41, 1}, {0xFE00, 0xFEFF}};
    const Decoded back = unsqueeze_bytes(sq_file(0xBE * 2, "L", nodes, pack_bits("0010")));
    EXPECT_EQ(back.bytes, "\xBE\xBE");
    EXPECT_EQ(back.result, 0);
    const Decoded other_end = unsqueeze_bytes(sq_file(0xBE, "L", nodes, pack_bits("011")));
    EXPECT_EQ(other_end.bytes, "\xBE");
    EXPECT_EQ(other_end.result, 0);
}

TEST_F(SqueezeDecoder, RepeatMarkers) {
    const std::vector<int> leaves = {'A', 'B', 0x90, 0x00, 0x01, 0x03, 0xFF, SQ_END};
    // clang-format off
    const struct {
        const char* what;
        std::vector<int> stream;
        std::string out;
    } cases[] = {
        {"n copies in all", {'A', 0x90, 3, SQ_END}, "AAA"},
        {"literal marker keeps the repeated byte", {'A', 0x90, 0x00, 0x90, 3, SQ_END}, "A\x90" "AA"},
        {"count 255", {'B', 0x90, 0xFF, SQ_END}, std::string(255, 'B')},
        {"count 1 adds nothing", {'B', 0x90, 1, SQ_END}, "B"},
        {"marker before the end", {'A', 0x90, SQ_END}, "A"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const Decoded back =
            unsqueeze_bytes(sq_file(sum_of(c.out), "R", eight_leaves(leaves), pack_bits(codes_of(leaves, c.stream))));
        EXPECT_EQ(back.bytes, c.out) << c.what;
        EXPECT_EQ(back.result, 0) << c.what;
    }
}

// A child beyond the table ends the data where the walk reaches it.
TEST_F(SqueezeDecoder, ChildOutsideTheTableEndsTheData) {
    for (const int bad : {1, 2, 257, 0x7FFF}) {
        const Nodes nodes = {{leaf('A'), bad}};
        const Decoded back = unsqueeze_bytes(sq_file('A' * 3, "D", nodes, pack_bits("0001000000000000")));
        EXPECT_EQ(back.bytes, "AAA") << bad;
        EXPECT_EQ(back.result, 0) << bad;
    }
    // Within the room of the table but beyond the stored nodes: node 5 is
    // never read (it holds 'Z' leaves here).
    for (const int bad : {3, 5, 256}) {
        const Nodes nodes = {{1, bad}, {leaf('A'), leaf(SQ_END)}, {leaf('B'), leaf('B')}};
        const Decoded back = unsqueeze_bytes(sq_file('A', "D", nodes, pack_bits("00100000")), 0, 'Z');
        EXPECT_EQ(back.bytes, "A") << bad;
    }
    // The checksum then tells that data is missing.
    const Nodes nodes = {{1, leaf('B')}, {leaf('A'), 9}};
    const Decoded back = unsqueeze_bytes(sq_file('A' + 'B' + 'A', "D", nodes, pack_bits("00101")));
    EXPECT_EQ(back.bytes, "AB");
    EXPECT_EQ(back.result, 1);
}

// A table that points back at itself is not a tree: the walk stops instead of
// running round it for as long as the data lasts.
TEST_F(SqueezeDecoder, CyclicTableEndsTheData) {
    const struct {
        const char* what;
        Nodes nodes;
        std::string out;
    } cases[] = {
        {"root to itself", {{0, leaf('A')}}, "A"},
        {"two nodes in a ring", {{1, leaf('A')}, {0, leaf('B')}}, "A"},
        {"ring below the root", {{leaf('C'), 1}, {2, leaf('A')}, {1, leaf('B')}}, ""},
    };
    for (const auto& c : cases) {
        // One symbol, then a long run of 0 bits that only a cycle can take,
        // then a 1 that a walk still going round would turn into a letter.
        const std::string bits = "1" + std::string(4000, '0') + "1";
        const Decoded back = unsqueeze_bytes(sq_file(0, "C", c.nodes, pack_bits(bits)));
        EXPECT_EQ(back.bytes, c.out) << c.what;
    }
}

TEST_F(SqueezeDecoder, DataCutShortEndsWithAChecksumDifference) {
    std::string data;
    for (int i = 0; i < 4000; ++i) data += static_cast<char>("etaoinshrdlu"[i * 7 % 12]);
    const std::string file = squeeze_bytes(data, "CUT.TXT");
    ASSERT_GT(file.size(), 1200u);
    for (const size_t keep : {file.size() / 2, file.size() - 600}) {
        const Decoded back = unsqueeze_bytes(file.substr(0, keep));
        EXPECT_EQ(back.header, 0);
        EXPECT_EQ(back.result, 1) << keep;
        EXPECT_LT(back.bytes.size(), data.size()) << keep;
        // The last pair may have been filled with one bits: at most a few
        // symbols of them.
        ASSERT_GT(back.bytes.size(), 3u);
        const size_t sure = back.bytes.size() - 3;
        EXPECT_EQ(back.bytes.substr(0, sure), data.substr(0, sure)) << keep;
    }
    EXPECT_LT(usq_getc(usq), 0) << "the end stays the end";
}

TEST_F(SqueezeDecoder, StoredNamesLongerThanTwelveCharactersReadCorrectly) {
    const std::string data = "a squeezer on another system kept the long name\n";
    for (const std::string& name : std::vector<std::string>{"README.FIRST", "Annual Report.docx", std::string(200, 'q') + ".txt"}) {
        const Decoded back = unsqueeze_bytes(squeeze_bytes(data, name.c_str()));
        ASSERT_EQ(back.header, 0) << name;
        EXPECT_EQ(back.result, 0) << name;
        EXPECT_EQ(back.bytes, data) << name;
        EXPECT_EQ(back.stored, name);
    }
}

// The decoder hands the stored name on exactly as stored; what the file
// action and the pager make of it is the name helpers' work.
TEST_F(SqueezeDecoder, StoredNameIsHandedOnAsStored) {
    const Nodes one = {{leaf('A'), leaf(SQ_END)}};
    // clang-format off
    const std::string stored = "..\\\x1b[2J\x7f" "evil.txt";
    // clang-format on
    const Decoded back = unsqueeze_bytes(sq_file('A', stored, one, pack_bits("01")));
    EXPECT_EQ(back.stored, stored);
    EXPECT_EQ(back.bytes, "A");
    char shown[64];
    printable_name(back.stored.c_str(), shown, sizeof shown);
    EXPECT_STREQ(shown, "..\\?[2J?evil.txt");
    char plain[NAME_EXT_SIZE];
    plain_dos_name(back.stored.c_str(), plain);
    EXPECT_STREQ(plain, "2JEVIL.TXT");
}

// A second decoder beside the fixture's.
UsqDecoder other_usq;

// Two squeezed files decoded side by side, a block of a few bytes to a few
// thousand from one, then from the other, each from an input area of its
// own: each gives its own data, as a decoder that kept any of its state
// (the bits in hand, the symbols decoded ahead, its repeat layer) outside
// its UsqDecoder would not.
TEST_F(SqueezeDecoder, TwoStreamsDecodedInterleavedGiveTheirOwnData) {
    std::mt19937 rng(41);
    std::string text;
    const char* words[] = {"squeeze ", "unsqueeze ", "the ", "node ", "table\r\n", "of ", "codes "};
    while (text.size() < 150000) text += words[rng() % 7];
    // Another tree, with runs whose copies are owed from one block to the
    // next, and literal markers.
    std::string noise;
    while (noise.size() < 120000) {
        const unsigned r = rng() % 16;
        noise.append(r == 0 ? 300 : 1, static_cast<char>(r == 1 ? 0x90 : rng() % (r < 8 ? 4 : 256)));
    }
    const std::string* const data[2] = {&text, &noise};
    const std::string files[2] = {squeeze_bytes(text, "TEXT.TXT"), squeeze_bytes(noise, "NOISE.BIN")};
    UsqDecoder* const decoders[2] = {&usq, &other_usq};
    std::vector<uint8_t> places[2];
    InputArea in[2];
    ByteReader readers[2];
    SqHeader headers[2];
    SqHeaderInfo infos[2];
    for (int k = 0; k < 2; ++k) {
        const std::string name = k == 0 ? "A.SQ" : "B.SQ";
        put_c(name, files[k]);
        int handle = -1;
        ASSERT_EQ(dos_open(name.c_str(), 0, handle), DOS_OK);
        places[k].resize(4096);
        in[k] = input_area(handle, 4096);
        in[k].base = places[k].data();
        readers[k] = file_reader(in[k]);
        ASSERT_EQ(sq_read_header(*decoders[k], readers[k], SQ_FILE_HEADER, &headers[k], &infos[k]), SQ_HEADER_OK);
    }
    std::string got[2];
    bool ended[2] = {false, false};
    for (int turn = 0; !(ended[0] && ended[1]) && turn < 100000; ++turn) {
        const int k = turn % 2;
        if (ended[k]) continue;
        std::vector<uint8_t> block(1 + rng() % (turn % 3 == 0 ? 9 : 6000));
        const size_t n = usq_read(*decoders[k], block.data(), block.size());
        got[k].append(reinterpret_cast<const char*>(block.data()), n);
        // A decoder that goes on past its data is stopped.
        ended[k] = n < block.size() || got[k].size() > 2 * data[k]->size();
    }
    for (int k = 0; k < 2; ++k) {
        dos_close(in[k].in_handle);
        EXPECT_TRUE(got[k] == *data[k]) << "stream " << k << ": " << got[k].size() << " bytes of " << data[k]->size();
        EXPECT_EQ(decoders[k]->status, DECODE_DONE) << "stream " << k;
    }
}

}   // namespace
