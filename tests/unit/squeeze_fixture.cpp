// Scratch drives, memory and codec helpers for the squeeze tests.
#include "squeeze_fixture.h"

#include <algorithm>
#include <cctype>

#include "core/buffer_io.h"
#include "core/names.h"
#include "core/options.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"
#include "squeeze/squeeze.h"
#include "squeeze/unsqueeze.h"

namespace squeeze_test {

namespace {

std::string upper(std::string text) {
    // The cast to unsigned char matters because std::toupper is undefined for negative values,
    // which a plain char above 0x7F can hold.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Bytes above an output area are marked before a data loop and checked
// after it: nothing may be written beyond out_end.
constexpr uint8_t GUARD_BYTE = 0xA5;
constexpr unsigned GUARD_SIZE = 2048;

// Clips the guard to the end of memory_buffer. The test on from comes first because the unsigned
// subtraction would wrap for a start beyond the end. With the default areas of half the memory
// each, little or nothing is left to guard; a small area such as 64 puts the guard at 128.
unsigned guard_size(unsigned from) { return from >= memory_buffer_size ? 0 : std::min(GUARD_SIZE, memory_buffer_size - from); }

void mark_guard(unsigned from) {
    for (unsigned i = 0; i < guard_size(from); ++i) memory_buffer[from + i] = GUARD_BYTE;
}

bool guard_intact(unsigned from) {
    for (unsigned i = 0; i < guard_size(from); ++i)
        if (memory_buffer[from + i] != GUARD_BYTE) return false;
    return true;
}

}   // namespace

std::string host_file(const std::string& dir, const std::string& dos_name) {
    std::error_code ignored;
    // A directory that cannot be opened yields the end iterator instead of throwing, so the loop
    // is skipped and the result is "".
    for (const auto& item : std::filesystem::directory_iterator(dir, ignored))
        if (upper(item.path().filename().string()) == upper(dos_name)) return item.path().string();
    return "";
}

FileEntry entry_for(const std::string& dos_name, uint32_t size, uint16_t time, uint16_t date) {
    FileEntry entry{};
    parse_to_fcb(entry.name, dos_name.c_str());
    entry.size = size;
    entry.time = time;
    entry.date = date;
    entry.tag = 1;
    return entry;
}

void SqueezeFiles::SetUp() {
    std::filesystem::create_directories(d_dir());
    // Drive D: is mapped before the base set-up runs, so whatever that starts already finds the
    // directory and the variable.
    setenv("TOLVANE_DRIVE_D", d_dir().c_str(), 1);
    ProgramTest::SetUp();
}

std::string SqueezeFiles::squeeze_bytes(const std::string& data, const char* name, unsigned area,
                                        int* encode_result) {
    // Zero splits the memory in two: input takes one half, output the range from area to 2 * area.
    if (area == 0) area = memory_buffer_size / 2;
    put_c("in.bin", data);
    int handle = -1;
    EXPECT_EQ(dos_open("IN.BIN", 0, handle), DOS_OK);
    InputArea in = input_area(handle, area);
    sq_count_symbols(sq, in);
    estimate_ = sq_analyze(sq);
    // Counting has consumed the input, so the encoding pass needs both the file position and the
    // input area started afresh.
    dos_seek(handle, 0, 0);
    in = input_area(handle, area);
    OutputArea out = output_area(area, 2 * area);
    int out_handle = -1;
    EXPECT_EQ(dos_create("OUT.SQ", 0, out_handle), DOS_OK);
    mark_guard(2 * area);
    const int r = sq_encode_all(sq, in, out, out_handle, name);
    EXPECT_TRUE(guard_intact(2 * area)) << "the encoder wrote beyond its output area";
    if (encode_result != nullptr) *encode_result = r;
    // Without encode_result any outcome but SQ_ENCODED fails the test; with it the caller judges
    // the result.
    EXPECT_TRUE(encode_result != nullptr || r == SQ_ENCODED) << "sq_encode_all returned " << r;
    dos_close(handle);
    dos_close(out_handle);
    return test_support::read_file(host_file(c_dir(), "OUT.SQ"));
}

Decoded SqueezeFiles::unsqueeze_bytes(const std::string& file, unsigned area, int fill_symbol) {
    if (area == 0) area = memory_buffer_size / 2;
    put_c("in.sq", file);
    Decoded decoded;
    int handle = -1;
    EXPECT_EQ(dos_open("IN.SQ", 0, handle), DOS_OK);
    InputArea in = input_area(handle, area);
    ByteReader reader = file_reader(in);
    OutputArea out = output_area(area, 2 * area);
    SqHeader header;
    SqHeaderInfo info;
    // A leaf is the complement of its symbol: 65 is stored as -66, and ~(-66) gives 65 back.
    if (fill_symbol >= 0)
        for (SqNode& node : header.nodes) node.left = node.right = static_cast<int16_t>(~fill_symbol);
    decoded.header = sq_read_header(usq, reader, SQ_FILE_HEADER, &header, &info);
    // On an unusable header no output is created, and result stays -1 with bytes empty.
    if (decoded.header == SQ_HEADER_OK) {
        decoded.stored = info.name;
        int out_handle = -1;
        EXPECT_EQ(dos_create("OUT.BIN", 0, out_handle), DOS_OK);
        mark_guard(2 * area);
        // The decoder goes on from the reader that sq_read_header left in usq, so in, reader and
        // the handle must last until here.
        decoded.result = usq_decode_all(usq, out, out_handle, info.checksum);
        EXPECT_TRUE(guard_intact(2 * area)) << "the decoder wrote beyond its output area";
        dos_close(out_handle);
        decoded.bytes = test_support::read_file(host_file(c_dir(), "OUT.BIN"));
    }
    dos_close(handle);
    return decoded;
}

}   // namespace squeeze_test
