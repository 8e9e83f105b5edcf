// The split buffer I/O and the byte reader: refills and short reads, the
// end of the input kept apart from a failed read, budgets that stop short
// of the bytes after a member, block reads across refills, and flushes.
#include <gtest/gtest.h>

#include <string>

#include "core/buffer_io.h"
#include "platform/dos.h"
#include "squeeze_fixture.h"

namespace {

using squeeze_test::SqueezeFiles;

std::string counting(size_t n) {
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(i * 7 + 1);
    return out;
}

class BufferIo : public SqueezeFiles {
protected:
    int open_c(const std::string& name, const std::string& bytes) {
        put_c(name, bytes);
        int handle = -1;
        EXPECT_EQ(dos_open(name.c_str(), 0, handle), DOS_OK);
        return handle;
    }
};

TEST_F(BufferIo, EndOfInputIsNotAReadError) {
    const std::string data = counting(100);
    const int handle = open_c("a.bin", data);
    InputArea in = input_area(handle, 64);
    std::string got;
    for (int c; (c = buf_getc(in)) >= 0;) got += static_cast<char>(c);
    EXPECT_EQ(got, data);
    // The short second read lowered the limit to what it delivered.
    EXPECT_EQ(in.in_limit, 36);
    EXPECT_FALSE(in.read_failed);
    EXPECT_EQ(buf_getc(in), -1) << "the end stays the end";
    EXPECT_FALSE(in.read_failed);
    dos_close(handle);
}

TEST_F(BufferIo, FailedReadIsAReadError) {
    const int handle = open_c("b.bin", counting(10));
    dos_close(handle);
    InputArea in = input_area(handle, 64);
    ByteReader reader = file_reader(in);
    EXPECT_EQ(read_member_byte(reader), -1);
    EXPECT_TRUE(reader_failed(reader));
    // The failure stays on the area until it is set up again.
    EXPECT_EQ(read_member_byte(reader), -1);
    EXPECT_TRUE(in.read_failed);
    in = input_area(-1, 64);
    EXPECT_FALSE(in.read_failed);
}

// A member's budget ends its bytes wherever the input area stands, however
// they are read; the bytes after it stay unread for whoever reads on.
TEST_F(BufferIo, BudgetStopsAtTheMembersEnd) {
    const std::string data = counting(300);
    const int handle = open_c("c.bin", data);
    for (unsigned area : {1u, 7u, 64u, 4096u}) {
        for (size_t budget : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{299}}) {
            dos_seek(handle, 0, 0);
            InputArea in = input_area(handle, area);
            ByteReader member = budget_reader(in, budget);
            std::string got;
            // Bytes as the area holds them, one at a time and in blocks, in
            // turn.
            for (int turn = 0;; ++turn) {
                if (turn % 3 == 2) {
                    uint8_t block[5];
                    const size_t n = reader_read(member, block, sizeof block);
                    got.append(reinterpret_cast<const char*>(block), n);
                    if (n < sizeof block) break;
                } else if (turn % 3 == 0) {
                    const uint8_t* at = nullptr;
                    const size_t n = reader_take(member, at);
                    if (n == 0) break;
                    got.append(reinterpret_cast<const char*>(at), n);
                } else {
                    const int c = read_member_byte(member);
                    if (c < 0) break;
                    got += static_cast<char>(c);
                }
            }
            EXPECT_EQ(got, data.substr(0, budget)) << "area " << area << ", budget " << budget;
            EXPECT_EQ(member.member_remaining, 0u);
            EXPECT_FALSE(reader_failed(member));
            ByteReader after = file_reader(in);
            EXPECT_EQ(read_member_byte(after), static_cast<unsigned char>(data[budget])) << "area " << area << ", budget " << budget;
        }
    }
    dos_close(handle);
}

// What the area holds ahead is offered only within the budget.
TEST_F(BufferIo, LookAheadStaysInsideTheBudget) {
    const std::string data = counting(50);
    const int handle = open_c("d.bin", data);
    InputArea in = input_area(handle, 64);
    ByteReader member = budget_reader(in, 20);
    const uint8_t* at = nullptr;
    EXPECT_EQ(reader_ahead(member, at), 0u) << "nothing is held before the first refill";
    EXPECT_EQ(read_member_byte(member), static_cast<unsigned char>(data[0]));
    ASSERT_EQ(reader_ahead(member, at), 19u);
    EXPECT_EQ(at[0], static_cast<unsigned char>(data[1]));
    reader_skip(member, 19);
    EXPECT_EQ(reader_ahead(member, at), 0u);
    EXPECT_EQ(read_member_byte(member), -1);
    dos_close(handle);
}

TEST_F(BufferIo, FlushWritesThePendingBytesOnly) {
    int handle = -1;
    ASSERT_EQ(dos_create("OUT.BIN", 0, handle), DOS_OK);
    OutputArea out = output_area(100, 110);
    EXPECT_EQ(buf_flush(out, handle), 0) << "nothing pending writes nothing";
    buf_putc(out, 'A');
    buf_putw(out, 0x4342);
    EXPECT_EQ(out.out_pos, 103);
    EXPECT_EQ(buf_flush(out, handle), 0);
    EXPECT_EQ(out.out_pos, out.out_start);
    dos_close(handle);
    EXPECT_EQ(test_support::read_file(squeeze_test::host_file(c_dir(), "OUT.BIN")), "ABC");
    // A write that fails is reported, and the area is empty after it.
    buf_putc(out, 'D');
    EXPECT_EQ(buf_flush(out, handle), 1);
    EXPECT_EQ(out.out_pos, out.out_start);
}

}   // namespace
