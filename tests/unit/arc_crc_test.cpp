// CRC-16/ARC: published check values, the table against the bitwise
// definition, and the running member CRC across flushes.
#include <gtest/gtest.h>

#include <random>

#include "arc_test_codec.h"
#include "core/crc16.h"

namespace {

using arc_test::Bytes;

uint16_t crc_of(const std::string& text) {
    return crc16_block(0, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(ArcCrc, CheckValues) {
    EXPECT_EQ(crc_of("123456789"), 0xBB3D);
    EXPECT_EQ(crc_of(""), 0x0000);
    EXPECT_EQ(crc_of("A"), 0x30C0);
    EXPECT_EQ(crc_of("hello world\n"), 0x9778);   // as the arc peer lists it
}

TEST(ArcCrc, TableMatchesBitwiseDefinitionOnOddAndEvenLengths) {
    std::mt19937 rng(3);
    for (size_t length : {1u, 2u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 255u, 256u, 4097u}) {
        Bytes data(length);
        for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
        EXPECT_EQ(crc16_block(0, data.data(), data.size()), arc_test::crc16_of(data)) << length;
    }
}

// The folding and the tables against the bitwise definition: every length
// around the fold's steps, every start in a word, running registers.
TEST(ArcCrc, FoldingAndTablesAgreeWithTheDefinition) {
    std::mt19937 rng(9);
    Bytes data(5000);
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    for (size_t length = 0; length < 600; length += length < 300 ? 1 : 37) {
        for (size_t start : {size_t{0}, size_t{1}, size_t{7}, size_t{13}}) {
            const uint16_t init = static_cast<uint16_t>(length % 3 == 0 ? 0 : rng());
            const Bytes piece(data.begin() + static_cast<long>(start), data.begin() + static_cast<long>(start + length));
            // The definition: one bit at a time, the register XORed in.
            uint16_t want = init;
            for (uint8_t b : piece) {
                want ^= b;
                for (int bit = 0; bit < 8; ++bit) want = (want & 1) != 0 ? static_cast<uint16_t>((want >> 1) ^ 0xA001) : static_cast<uint16_t>(want >> 1);
            }
            EXPECT_EQ(crc16_block(init, piece.data(), piece.size()), want) << length << " bytes from " << start;
            EXPECT_EQ(crc16_block_tables(init, piece.data(), piece.size()), want) << length << " bytes from " << start;
        }
    }
    const uint16_t whole = crc16_block_tables(0, data.data(), data.size());
    EXPECT_EQ(crc16_block(0, data.data(), data.size()), whole);
    EXPECT_EQ(crc16_block(crc16_block(0, data.data(), 1234), data.data() + 1234, data.size() - 1234), whole);
}

// The CRC of bytes as extraction writes them: pending pieces folded in,
// and a step a decoder takes over pending bytes before the fold.
TEST(ArcCrc, PendingCrcContinuesAcrossPieces) {
    const std::string text = "123456789";
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    PendingCrc pending = {bytes, bytes, 0};
    for (const size_t end : {4, 4, 9}) {
        pending.end = bytes + end;
        crc16_fold(pending);
    }
    EXPECT_EQ(pending.crc, 0xBB3D);
    EXPECT_EQ(pending.at, bytes + 9);

    pending = {bytes, bytes + 9, 0};
    pending.crc = crc16_step(pending.crc, pending.at);
    pending.at += CRC16_SLICES;
    crc16_fold(pending);
    EXPECT_EQ(pending.crc, 0xBB3D);
}

}   // namespace
