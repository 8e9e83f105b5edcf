// The SQ encoder: run-length layer, weights, tree and codes, exact bytes of
// small files worked out by hand, the 16-bit code limit, and round trips
// through the decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/buffer_io.h"
#include "platform/dos.h"
#include "squeeze/squeeze.h"
#include "squeeze/unsqueeze.h"
#include "squeeze_fixture.h"
#include "squeeze_reference.h"

namespace {

using squeeze_test::Decoded;
using squeeze_test::SqueezeFiles;

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

std::string repeat(int byte, size_t n) { return std::string(n, static_cast<char>(byte)); }

std::string random_bytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(gen() & 0xFF);
    return out;
}

// Text-like bytes with a skewed distribution and no long runs.
std::string skewed_bytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::geometric_distribution<int> pick(0.15);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>('a' + pick(gen) % 40);
    return out;
}

// Data whose run-length output holds symbol 'A' + i exactly counts[i] times:
// rounds over the symbols still due, largest first, the largest sent twice
// in a round while it is ahead (a pair is two plain bytes, never a run).
std::string data_with_counts(std::vector<int> counts) {
    std::string out;
    const int top = static_cast<int>(counts.size()) - 1;
    for (;;) {
        bool any = false;
        for (int i = top; i >= 0; --i) {
            if (counts[i] == 0) continue;
            any = true;
            out += static_cast<char>('A' + i);
            --counts[i];
            if (i == top && top > 0 && counts[i] > counts[i - 1]) {
                out += static_cast<char>('A' + i);
                --counts[i];
            }
        }
        if (!any) return out;
    }
}

std::vector<int> fibonacci(int n) {
    std::vector<int> f = {1, 1};
    while (static_cast<int>(f.size()) < n) f.push_back(f[f.size() - 1] + f[f.size() - 2]);
    return f;
}

class SqueezeCodec : public SqueezeFiles {
protected:
    // The run-length layer's output over `data`, and the checksum it kept:
    // the squeezer's pass, which the reference state machine must agree with.
    std::string rle_of(const std::string& data, uint16_t* checksum = nullptr) {
        put_c("rle.bin", data);
        int handle = -1;
        EXPECT_EQ(dos_open("RLE.BIN", 0, handle), DOS_OK);
        InputArea in = input_area(handle, 7);   // small chunks: runs cross refills
        std::string out;
        bool ended = false;
        const auto take = [&](int v) {
            EXPECT_FALSE(ended) << "values after the end";
            if (v == SQ_END)
                ended = true;
            else
                out += static_cast<char>(v);
            return true;
        };
        const uint16_t sum = sq_rle_pass(in, take);
        EXPECT_TRUE(ended);

        dos_seek(handle, 0, 0);
        in = input_area(handle, 7);
        squeeze_ref::RleMachine machine;
        squeeze_ref::rle_start(machine, in);
        std::string reference;
        for (int guard = 0; guard < 1 << 20; ++guard) {
            const int v = squeeze_ref::sq_rle_next(machine);
            if (v < 0) break;
            reference += static_cast<char>(v);
        }
        EXPECT_LT(squeeze_ref::sq_rle_next(machine), 0) << "the end repeats";
        EXPECT_EQ(out, reference) << "the pass and the state machine differ";
        EXPECT_EQ(sum, machine.checksum);
        dos_close(handle);
        if (checksum != nullptr) *checksum = sum;
        return out;
    }
};

TEST_F(SqueezeCodec, RunLengthLayerWritesRunsAndLiteralMarkers) {
    const struct {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"300 A then B", repeat('A', 300) + "B", bytes({0x41, 0x90, 0xFF, 0x41, 0x90, 0x2D, 0x42})},
        {"256 equal bytes", repeat('A', 256), bytes({0x41, 0x90, 0xFF, 0x41})},
        {"255 equal bytes", repeat('A', 255), bytes({0x41, 0x90, 0xFF})},
        {"510 equal bytes", repeat('A', 510), bytes({0x41, 0x90, 0xFF, 0x41, 0x90, 0xFF})},
        {"511 equal bytes", repeat('A', 511), bytes({0x41, 0x90, 0xFF, 0x41, 0x90, 0xFF, 0x41})},
        {"two 90h", repeat(0x90, 2), bytes({0x90, 0x00, 0x90, 0x00})},
        {"five 90h never a run", repeat(0x90, 5), bytes({0x90, 0, 0x90, 0, 0x90, 0, 0x90, 0, 0x90, 0})},
        {"run of two stays plain", "AAB", "AAB"},
        {"run of three", "AAAB", bytes({0x41, 0x90, 0x03, 0x42})},
        {"run after a marker", bytes({0x90, 0x41, 0x41, 0x41}), bytes({0x90, 0x00, 0x41, 0x90, 0x03})},
        {"marker after a run", bytes({0x41, 0x41, 0x41, 0x90}), bytes({0x41, 0x90, 0x03, 0x90, 0x00})},
        {"run of zeros", repeat(0, 4), bytes({0x00, 0x90, 0x04})},
        {"one byte", "Z", "Z"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        uint16_t checksum = 0;
        EXPECT_EQ(rle_of(c.in, &checksum), c.out) << c.what;
        uint16_t sum = 0;
        for (unsigned char b : c.in) sum = static_cast<uint16_t>(sum + b);
        EXPECT_EQ(checksum, sum) << c.what;
    }
}

// 100 bytes of 41h named A.TXT: run-length output 41 90 64, four leaves of
// weight 1, merges 257 = (41, end), 258 = (64, 90), 259 = (258, 257), every
// code two bits, and the one data byte C9 ends exactly at the end symbol.
TEST_F(SqueezeCodec, HundredEqualBytesGiveTheHandWorkedFile) {
    const std::string file = squeeze_bytes(repeat('A', 100), "A.TXT");
    EXPECT_EQ(file, bytes({0x76, 0xFF, 0x64, 0x19, 0x41, 0x2E, 0x54, 0x58, 0x54, 0x00, 0x03, 0x00, 0x01,
                           0x00, 0x02, 0x00, 0x9B, 0xFF, 0x6F, 0xFF, 0xBE, 0xFF, 0xFF, 0xFE, 0xC9}));
    EXPECT_EQ(estimate_, 37);
    EXPECT_EQ(sq.root, 259);
    EXPECT_EQ(sq.node[257].left, 0x41);
    EXPECT_EQ(sq.node[257].right, SQ_END);
    EXPECT_EQ(sq.node[258].left, 0x64);
    EXPECT_EQ(sq.node[258].right, 0x90);
    const struct {
        int symbol, code, length;
    } codes[] = {{0x41, 1, 2}, {0x64, 0, 2}, {0x90, 2, 2}, {SQ_END, 3, 2}};
    for (const auto& c : codes) {
        EXPECT_EQ(sq.code[c.symbol], c.code) << c.symbol;
        EXPECT_EQ(sq.code_len[c.symbol], c.length) << c.symbol;
    }
}

// Weights 41 = 1, 42 = 2, 43 = 1, end = 1: at the second merge 42 (weight 2,
// depth 0) is lighter than node 257 (weight 2, depth 1), so all four codes
// are two bits long. Bits, first bit lowest: 42 = 11, 41 = 00, 42 = 11,
// 43 = 10, end = 01, packed as 73 02; the drive prefix of the name is dropped.
TEST_F(SqueezeCodec, EqualWeightsPreferTheShallowerNode) {
    const std::string file = squeeze_bytes("BABC", "C:B");
    EXPECT_EQ(file, bytes({0x76, 0xFF, 0x08, 0x01, 0x42, 0x00, 0x03, 0x00, 0x02, 0x00, 0x01, 0x00, 0xBC, 0xFF,
                           0xBD, 0xFF, 0xBE, 0xFF, 0xFF, 0xFE, 0x73, 0x02}));
    EXPECT_EQ(estimate_, 37);
    for (int symbol : {0x41, 0x42, 0x43, SQ_END}) EXPECT_EQ(sq.code_len[symbol], 2) << symbol;
}

TEST_F(SqueezeCodec, FibonacciCountsAreScaledUntilCodesFitSixteenBits) {
    // Counts 1, 2, 3, 5, ... 17711 and the end symbol's 1 make a chain 21
    // deep whose sum (46,367) needs no scaling for the first ceiling.
    std::vector<int> counts = fibonacci(22);
    counts.erase(counts.begin());
    const std::string data = data_with_counts(counts);
    // The fixture really has these counts after the run-length layer.
    const std::string symbols = rle_of(data);
    for (size_t i = 0; i < counts.size(); ++i)
        ASSERT_EQ(std::count(symbols.begin(), symbols.end(), static_cast<char>('A' + i)), counts[i]) << i;
    ASSERT_EQ(symbols.size(), data.size());

    // Unscaled, the tree is deeper than 16.
    for (HuffNode& node : sq.node) node = HuffNode{0, 0, -1, -1};
    for (size_t i = 0; i < counts.size(); ++i) sq.node['A' + i].weight = static_cast<uint16_t>(counts[i]);
    sq.node[SQ_END].weight = 1;
    int16_t list[SQ_SYMBOLS];
    int n = 0;
    for (int s = 0; s < SQ_SYMBOLS; ++s)
        if (sq.node[s].weight != 0) list[n++] = static_cast<int16_t>(s);
    heap_build(sq, list, n);
    huff_build_tree(sq, list, n);
    EXPECT_EQ(huff_assign_codes(sq, 0, sq.root), 1);

    const std::string file = squeeze_bytes(data, "FIB.DAT");
    int longest = 0;
    double kraft = 0;
    for (int s = 0; s < SQ_SYMBOLS; ++s) {
        if (sq.code_len[s] == 0) continue;
        longest = std::max<int>(longest, sq.code_len[s]);
        kraft += 1.0 / (1 << sq.code_len[s]);
    }
    EXPECT_LE(longest, SQ_MAX_CODE_BITS);
    EXPECT_GE(longest, 12) << "the code stays skewed";
    EXPECT_DOUBLE_EQ(kraft, 1.0) << "a complete prefix code";

    const Decoded back = unsqueeze_bytes(file);
    EXPECT_EQ(back.result, 0);
    EXPECT_TRUE(back.bytes == data);
}

// Two values 70,000 times each count 65,535 each; the scaling then divides
// by 3 (the raised end weight counts once more over the ceiling), giving
// weights 21845, 21845, 1 and codes of 2, 1 and 2 bits.
TEST_F(SqueezeCodec, CountsSaturateAndTheEstimateUsesTheDivisor) {
    std::string data;
    for (int i = 0; i < 70000; ++i) data += "AB";
    const std::string file = squeeze_bytes(data, "AB.DAT");
    EXPECT_EQ(sq.node[0x41].weight, 21845);
    EXPECT_EQ(sq.node[0x42].weight, 21845);
    EXPECT_EQ(sq.node[SQ_END].weight, 1);
    EXPECT_EQ(estimate_, (160 + 21845 * 3 * 2 + 32 + 21845 * 3 * 1 + 32 + 1 * 3 * 2 + 32) / 8);
    const Decoded back = unsqueeze_bytes(file);
    EXPECT_EQ(back.result, 0);
    EXPECT_TRUE(back.bytes == data);
}

TEST_F(SqueezeCodec, ScalingNeverDropsAWeight) {
    for (HuffNode& node : sq.node) node = HuffNode{0, 0, -1, -1};
    for (int s = 0; s < 200; ++s) sq.node[s].weight = 60000;
    sq.node[200].weight = 1;
    sq.node[SQ_END].weight = 1;
    const uint16_t divisor = sq_scale_weights(sq, 0xFFFF);
    EXPECT_GT(divisor, 1);
    for (int s = 0; s <= 200; ++s) EXPECT_GT(sq.node[s].weight, 0) << s;
    EXPECT_GT(sq.node[SQ_END].weight, 0);
    EXPECT_EQ(sq.node[201].weight, 0);
}

TEST_F(SqueezeCodec, EveryKindOfInputRoundTrips) {
    std::string all;
    for (int v = 0; v < 256; ++v) all += static_cast<char>(v);
    std::string triples;
    for (int v = 0; v < 256; ++v) triples += repeat(v, 3);
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"one byte", "A"},
        {"one 90h", repeat(0x90, 1)},
        {"two different bytes", "AB"},
        {"all 256 values", all},
        {"every value three times", triples},
        {"90h runs", repeat(0x90, 2) + "x" + repeat(0x90, 3) + "y" + repeat(0x90, 300)},
        {"run of 255", repeat('r', 255)},
        {"run of 256", repeat('r', 256)},
        {"run of 257", repeat('r', 257)},
        {"run of 300", repeat('r', 300) + "s"},
        {"runs of 510 and 511", repeat('r', 510) + "s" + repeat('r', 511)},
        {"zeros", repeat(0, 1000)},
        {"runs around markers", "AAAA" + repeat(0x90, 2) + "AAAA" + repeat(0x90, 1) + repeat('A', 3)},
        {"skewed text", skewed_bytes(30000, 7)},
        {"random 100 KB that will not shrink", random_bytes(100 * 1024, 11)},
    };
    for (const unsigned area : {0u, 64u}) {
        for (const auto& c : cases) {
            const std::string file = squeeze_bytes(c.data, "T.DAT", area);
            const Decoded back = unsqueeze_bytes(file, area);
            EXPECT_EQ(back.header, 0) << c.what << " area " << area;
            EXPECT_EQ(back.result, 0) << c.what << " area " << area;
            EXPECT_TRUE(back.bytes == c.data) << c.what << " area " << area << ": " << back.bytes.size()
                                              << " bytes back of " << c.data.size();
            EXPECT_EQ(back.stored, "T.DAT");
        }
    }
}

TEST_F(SqueezeCodec, SourceThatChangesBetweenPassesIsNotPassedOff) {
    const std::string first = skewed_bytes(5000, 1);
    put_c("in.bin", first);
    int handle = -1;
    ASSERT_EQ(dos_open("IN.BIN", 0, handle), DOS_OK);
    InputArea in = input_area(handle, memory_buffer_size / 2);
    sq_count_symbols(sq, in);
    sq_analyze(sq);
    // Same length, other bytes (a symbol the first pass never saw among them).
    std::string second = first;
    second[100] = '#';
    put_c("in.bin", second);
    dos_seek(handle, 0, 0);
    in.in_pos = IN_EMPTY;
    OutputArea out = output_area(in.in_limit, memory_buffer_size);
    int out_handle = -1;
    ASSERT_EQ(dos_create("OUT.SQ", 0, out_handle), DOS_OK);
    EXPECT_EQ(sq_encode_all(sq, in, out, out_handle, "IN.BIN"), SQ_SOURCE_CHANGED);
    dos_close(out_handle);
    dos_close(handle);
}

// Two squeezes side by side, each pass of one followed by the same pass of
// the other, each with an SqEncoder of its own: each file is the one its
// squeeze gives alone, as a squeezer that kept any of its counts, tree or
// codes outside its SqEncoder would not give.
TEST_F(SqueezeCodec, TwoSqueezesSideBySideGiveTheFilesEachGivesAlone) {
    const std::string data[2] = {skewed_bytes(30000, 3), "AAAA" + random_bytes(5000, 4) + repeat(0x90, 40)};
    const char* const names[2] = {"ONE.TXT", "TWO.BIN"};
    const char* const outputs[2] = {"ONE.SQ", "TWO.SQ"};
    std::string alone[2];
    for (int k = 0; k < 2; ++k) alone[k] = squeeze_bytes(data[k], names[k]);
    static SqEncoder encoders[2];
    const unsigned area = memory_buffer_size / 2;
    int handles[2] = {-1, -1};
    for (int k = 0; k < 2; ++k) {
        put_c(names[k], data[k]);
        ASSERT_EQ(dos_open(names[k], 0, handles[k]), DOS_OK);
        InputArea in = input_area(handles[k], area);
        sq_count_symbols(encoders[k], in);
    }
    for (SqEncoder& encoder : encoders) sq_analyze(encoder);
    for (int k = 0; k < 2; ++k) {
        dos_seek(handles[k], 0, 0);
        InputArea in = input_area(handles[k], area);
        OutputArea out = output_area(area, 2 * area);
        int out_handle = -1;
        ASSERT_EQ(dos_create(outputs[k], 0, out_handle), DOS_OK);
        EXPECT_EQ(sq_encode_all(encoders[k], in, out, out_handle, names[k]), SQ_ENCODED) << names[k];
        dos_close(out_handle);
        dos_close(handles[k]);
    }
    for (int k = 0; k < 2; ++k) {
        const std::string file = test_support::read_file(squeeze_test::host_file(c_dir(), outputs[k]));
        EXPECT_TRUE(file == alone[k]) << names[k] << ": " << file.size() << " bytes, alone " << alone[k].size();
    }
}

TEST(SqueezeName, OutputNameTakesQInTheExtension) {
    // clang-format off
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"READ.ME", "READ.MQ"}, {"PROG.C", "PROG.CQ"}, {"DATA", "DATA.QQQ"},
        {"X.C", "X.CQ"},         {"A.TXT", "A.TQT"},   {"LONGNAME.DOC", "LONGNAME.DQC"},
    };
    // clang-format on
    for (const auto& c : cases) {
        char out[NAME_EXT_SIZE];
        sq_output_name(c.in, out);
        EXPECT_STREQ(out, c.out) << c.in;
    }
}

}   // namespace
