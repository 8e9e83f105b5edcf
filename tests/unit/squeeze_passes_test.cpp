// The squeezer's two passes run the run-length layer as one loop over the
// input area. Against the reference state machine and byte packer: the
// same counts, tree, header and coded bytes, the same checksum, and the
// input left as the machine leaves it, for inputs whose runs cross every
// refill of small areas.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/buffer_io.h"
#include "core/store.h"
#include "platform/dos.h"
#include "squeeze/squeeze.h"
#include "squeeze_fixture.h"
#include "squeeze_reference.h"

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
        std::string file;       // header and coded data
        uint16_t checksum;      // sum of the bytes the second pass read
        uint16_t limit_after;   // in_limit after the first pass
        int encode_result;      // sq_encode_all's result (the reference: 0, or 1 for a source that changed)
    };

    // Both passes the reference way: counts from the state machine, the
    // code built from them, the header, then the packer byte by byte.
    Result reference(const std::string& data, unsigned area) {
        Result r{};
        put_c("ref.bin", data);
        int handle = -1;
        EXPECT_EQ(dos_open("REF.BIN", 0, handle), DOS_OK);
        InputArea in = input_area(handle, area);
        squeeze_ref::RleMachine machine;
        squeeze_ref::rle_start(machine, in);
        for (HuffNode& node : sq.node) node = HuffNode{0, 0, -1, -1};
        for (;;) {
            int s = squeeze_ref::sq_rle_next(machine);
            if (s < 0) s = SQ_END;
            if (sq.node[s].weight != SQ_MAX_WEIGHT) ++sq.node[s].weight;
            if (s == SQ_END) break;
        }
        r.limit_after = in.in_limit;
        sq_build_code(sq);
        sq.checksum = machine.checksum;
        OutputArea out = output_area(area, memory_buffer_size);
        EXPECT_EQ(sq_write_header(sq, out, -1, "IN.BIN"), 0);
        r.file.assign(reinterpret_cast<const char*>(memory_buffer + out.out_start), out.out_pos - out.out_start);
        dos_seek(handle, 0, 0);
        in = input_area(handle, area);
        const uint16_t first_pass = machine.checksum;
        squeeze_ref::BytePacker packer;
        squeeze_ref::packer_start(packer, sq, in);
        for (int b; (b = squeeze_ref::sq_next_out_byte(packer)) >= 0;) r.file += static_cast<char>(b);
        r.checksum = packer.rle.checksum;
        r.encode_result = packer.unknown_symbol || packer.rle.checksum != first_pass ? 1 : 0;
        dos_close(handle);
        return r;
    }

    // The program's passes: sq_count_symbols, sq_analyze and sq_encode_all.
    Result passes(const std::string& data, unsigned area) {
        Result r{};
        put_c("in.bin", data);
        int handle = -1;
        EXPECT_EQ(dos_open("IN.BIN", 0, handle), DOS_OK);
        InputArea in = input_area(handle, area);
        sq_count_symbols(sq, in);
        sq_analyze(sq);
        r.limit_after = in.in_limit;
        dos_seek(handle, 0, 0);
        in = input_area(handle, area);
        OutputArea out = output_area(area, 2 * area);
        int out_handle = -1;
        EXPECT_EQ(dos_create("OUT.SQ", 0, out_handle), DOS_OK);
        r.encode_result = sq_encode_all(sq, in, out, out_handle, "IN.BIN");
        r.checksum = sq.checksum;
        dos_close(out_handle);
        dos_close(handle);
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
    int handle = -1;
    ASSERT_EQ(dos_open("IN.BIN", 0, handle), DOS_OK);
    InputArea in = input_area(handle, memory_buffer_size);
    sq_count_symbols(sq, in);
    sq_analyze(sq);
    ASSERT_EQ(in.in_limit, data.size());
    // The file is gone: only the bytes in memory can give the data back.
    dos_close(handle);
    in.in_handle = -1;
    in.in_pos = 0;
    OutputArea out = output_area(in.in_limit, memory_buffer_size);
    int out_handle = -1;
    ASSERT_EQ(dos_create("OUT.SQ", 0, out_handle), DOS_OK);
    EXPECT_EQ(sq_encode_all(sq, in, out, out_handle, "IN.BIN"), SQ_ENCODED);
    dos_close(out_handle);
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
    int handle = -1;
    ASSERT_EQ(dos_open("IN.BIN", 0, handle), DOS_OK);
    InputArea in = input_area(handle, 512);
    sq_count_symbols(sq, in);
    sq_analyze(sq);
    dos_close(handle);
    put_c("in.bin", second);
    ASSERT_EQ(dos_open("IN.BIN", 0, handle), DOS_OK);
    in.in_handle = handle;
    in.in_pos = IN_EMPTY;
    OutputArea out = output_area(512, 1024);
    int out_handle = -1;
    ASSERT_EQ(dos_create("OUT.SQ", 0, out_handle), DOS_OK);
    EXPECT_EQ(sq_encode_all(sq, in, out, out_handle, "IN.BIN"), SQ_SOURCE_CHANGED);
    dos_close(out_handle);
    dos_close(handle);
}

}   // namespace
