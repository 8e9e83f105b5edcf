// The squeezer's two passes run the run-length layer as one loop over the
// input area. Against the layer's state machine (sq_rle_next) and the
// encoder's byte source (sq_next_out_byte): the same counts, tree, header
// and coded bytes, the same checksum, and the input left as the machine
// leaves it, for inputs whose runs cross every refill of small areas.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/store.h"
#include "platform/dos.h"
#include "squeeze/buffer_io.h"
#include "squeeze/squeeze.h"
#include "squeeze_fixture.h"

namespace {

using squeeze_test::SqueezeFiles;

std::string random_bytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(gen());
    return out;
}

// Runs of every length around the layer's limits (2, 3, 255, 256, 510),
// of 90h among them, between plain bytes.
std::string runs(uint32_t seed, int count = 300) {
    std::mt19937 gen(seed);
    const int lengths[] = {1, 2, 3, 4, 254, 255, 256, 257, 509, 510, 511, 1000};
    const char bytes[] = {'a', 'b', '\x90', '\0', '\xFF'};
    std::string out;
    for (int i = 0; i < count; ++i) out += std::string(static_cast<size_t>(lengths[gen() % 12]), bytes[gen() % 5]);
    return out;
}

// Counts past 65535, which saturate.
std::string saturating() {
    std::string out;
    for (int i = 0; i < 70000; ++i) out += i % 3 == 0 ? "xy" : "yx";
    return out;
}

class SqueezePasses : public SqueezeFiles {
protected:
    struct Result {
        std::string file;        // header and coded data
        uint16_t checksum;
        uint16_t limit_after;    // in_limit after the first pass
        int encode_result;
    };

    // Both passes the state machine's way: counts from sq_rle_next, the code
    // built from them, the header, then sq_next_out_byte byte by byte.
    Result reference(const std::string& data, unsigned area) {
        Result r{};
        put_c("ref.bin", data);
        int in = -1;
        EXPECT_EQ(dos_open("REF.BIN", 0, in), DOS_OK);
        in_handle = in;
        in_limit = static_cast<uint16_t>(area);
        in_pos = IN_EMPTY;
        sq.checksum = 0;
        sq.rle_state = RLE_START;
        for (HuffNode& node : sq.node) node = HuffNode{0, 0, -1, -1};
        for (;;) {
            int s = sq_rle_next();
            if (s < 0) s = SQ_END;
            if (sq.node[s].weight != SQ_MAX_WEIGHT) ++sq.node[s].weight;
            if (s == SQ_END) break;
        }
        r.limit_after = in_limit;
        sq_build_code();
        sq.cur_bits = 0;
        sq.cur_sym = 0;
        out_start = out_pos = static_cast<uint16_t>(area);
        out_end = static_cast<uint16_t>(memory_buffer_size);
        EXPECT_EQ(sq_write_header(-1, "IN.BIN"), 0);
        r.file.assign(reinterpret_cast<const char*>(memory_buffer + out_start), out_pos - out_start);
        dos_seek(in, 0, 0);
        in_limit = static_cast<uint16_t>(area);
        in_pos = IN_EMPTY;
        const uint16_t first_pass = sq.checksum;
        sq.checksum = 0;
        sq.unknown_symbol = false;
        sq.rle_state = RLE_START;
        for (int b; (b = sq_next_out_byte()) >= 0;) r.file += static_cast<char>(b);
        r.checksum = sq.checksum;
        r.encode_result = sq.unknown_symbol || sq.checksum != first_pass ? 1 : 0;
        dos_close(in);
        return r;
    }

    // The program's passes: sq_analyze and sq_encode_all.
    Result passes(const std::string& data, unsigned area) {
        Result r{};
        put_c("in.bin", data);
        int in = -1;
        EXPECT_EQ(dos_open("IN.BIN", 0, in), DOS_OK);
        in_handle = in;
        in_limit = static_cast<uint16_t>(area);
        in_pos = IN_EMPTY;
        sq.checksum = 0;
        sq.rle_state = RLE_START;
        sq_analyze();
        r.limit_after = in_limit;
        dos_seek(in, 0, 0);
        in_limit = static_cast<uint16_t>(area);
        in_pos = IN_EMPTY;
        out_start = out_pos = static_cast<uint16_t>(area);
        out_end = static_cast<uint16_t>(2 * area);
        int out = -1;
        EXPECT_EQ(dos_create("OUT.SQ", 0, out), DOS_OK);
        r.encode_result = sq_encode_all(out, "IN.BIN");
        r.checksum = sq.checksum;
        dos_close(out);
        dos_close(in);
        r.file = test_support::read_file(squeeze_test::host_file(c_dir(), "OUT.SQ"));
        return r;
    }
};

TEST_F(SqueezePasses, SameBytesAsTheStateMachine) {
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"one byte", "Q"},
        {"one marker", "\x90"},
        {"two markers", "\x90\x90"},
        {"runs around the limits", runs(1)},
        {"other runs", runs(2)},
        {"noise", random_bytes(70000, 3)},
        {"counts that saturate", saturating()},
        {"a run to the end", std::string(1000, 'z')},
        {"a pair at the end", "abcc"},
    };
    for (const auto& c : cases) {
        for (unsigned area : {7u, 64u, 4096u}) {
            const Result want = reference(c.data, area);
            const Result got = passes(c.data, area);
            EXPECT_TRUE(got.file == want.file) << c.what << ", area " << area << ": " << got.file.size() << " bytes, not "
                                                << want.file.size();
            EXPECT_EQ(got.checksum, want.checksum) << c.what << ", area " << area;
            EXPECT_EQ(got.limit_after, want.limit_after) << c.what << ", area " << area;
            EXPECT_EQ(got.encode_result, want.encode_result) << c.what << ", area " << area;
        }
    }
}

// The file left in memory by the first pass (one read, less than half the
// buffer) is served again from the same bytes.
TEST_F(SqueezePasses, FileInMemoryIsReadOnce) {
    const std::string data = runs(3, 60);
    ASSERT_LT(data.size(), memory_buffer_size / 2);
    const Result want = reference(data, memory_buffer_size / 2);
    put_c("in.bin", data);
    int in = -1;
    ASSERT_EQ(dos_open("IN.BIN", 0, in), DOS_OK);
    in_handle = in;
    in_limit = static_cast<uint16_t>(memory_buffer_size);
    in_pos = IN_EMPTY;
    sq.checksum = 0;
    sq.rle_state = RLE_START;
    sq_analyze();
    ASSERT_EQ(in_limit, data.size());
    // The file is gone: only the bytes in memory can give the data back.
    dos_close(in);
    in_handle = -1;
    in_pos = 0;
    out_start = out_pos = in_limit;
    out_end = static_cast<uint16_t>(memory_buffer_size);
    int out = -1;
    ASSERT_EQ(dos_create("OUT.SQ", 0, out), DOS_OK);
    EXPECT_EQ(sq_encode_all(out, "IN.BIN"), 0);
    dos_close(out);
    EXPECT_TRUE(test_support::read_file(squeeze_test::host_file(c_dir(), "OUT.SQ")) == want.file);
}

// A source that changed between the passes to bytes the first pass never
// counted, with the same sum: the unknown symbols give it away.
TEST_F(SqueezePasses, NewSymbolsWithTheSameSumAreCaught) {
    std::string first(5000, 'c');
    for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
    first[100] = 'c';
    first[101] = 'e';
    std::string second = first;
    second[100] = 'A';
    second[101] = '\x87';   // 'c' + 'e' == 'A' + 87h
    put_c("in.bin", first);
    int in = -1;
    ASSERT_EQ(dos_open("IN.BIN", 0, in), DOS_OK);
    in_handle = in;
    in_limit = 512;
    in_pos = IN_EMPTY;
    sq.checksum = 0;
    sq.rle_state = RLE_START;
    sq_analyze();
    dos_close(in);
    put_c("in.bin", second);
    ASSERT_EQ(dos_open("IN.BIN", 0, in), DOS_OK);
    in_handle = in;
    in_pos = IN_EMPTY;
    out_start = out_pos = 512;
    out_end = 1024;
    int out = -1;
    ASSERT_EQ(dos_create("OUT.SQ", 0, out), DOS_OK);
    EXPECT_EQ(sq_encode_all(out, "IN.BIN"), 1);
    dos_close(out);
    dos_close(in);
}

}  // namespace
