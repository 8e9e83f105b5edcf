// Cross-checks with the `arc` archiver: its method 4 ("Squeezed") members
// use the SQ node table, bit stream and run-length layer without the magic,
// checksum and name, so our decoder must read them and it must read ours.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "arc/member.h"
#include "core/buffer_io.h"
#include "core/state.h"
#include "platform/dos.h"
#include "squeeze/unsqueeze.h"
#include "squeeze_fixture.h"

namespace {

using squeeze_test::Decoded;
using squeeze_test::SqueezeFiles;
using test_support::need_tool;
using test_support::read_file;
using test_support::run_shell;
using test_support::write_file;

// CRC-16 as ARC archives carry it: reflected 0xA001, initial 0.
uint16_t crc16(const std::string& data) {
    uint16_t crc = 0;
    for (unsigned char b : data) {
        crc = static_cast<uint16_t>(crc ^ b);
        for (int i = 0; i < 8; ++i) crc = static_cast<uint16_t>((crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

void put_le(std::string& out, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t get_le(const std::string& in, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(in[at + i]);
    return value;
}

// Bytes with a skewed distribution over many values and little repetition:
// Huffman coding beats LZW on them, so arc squeezes them.
std::string geometric_bytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::geometric_distribution<int> pick(0.08);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(std::min(pick(gen), 255));
    return out;
}

struct Member {
    int method = -1;
    std::string data;   // the packed bytes
    uint16_t crc = 0;
    uint32_t length = 0;
};

// The first member of an archive (header: 1A, method, 13-byte name, packed
// size, date, time, CRC, length, then the packed data).
Member first_member(const std::string& archive) {
    Member m;
    if (archive.size() < 29 || archive[0] != '\x1a') return m;
    m.method = static_cast<unsigned char>(archive[1]);
    const uint32_t packed = get_le(archive, 15, 4);
    m.crc = static_cast<uint16_t>(get_le(archive, 23, 2));
    m.length = get_le(archive, 25, 4);
    m.data = archive.substr(29, packed);
    return m;
}

using SqueezeArcPeer = SqueezeFiles;

TEST_F(SqueezeArcPeer, ArcSqueezedMemberDecodes) {
    if (!need_tool("arc")) GTEST_SKIP() << "arc is not installed";
    const std::string data = geometric_bytes(30000, 3);
    write_file(c_dir() + "/geo.bin", data);
    ASSERT_EQ(run_shell("cd '" + c_dir() + "' && arc a geo.arc geo.bin >/dev/null 2>&1"), 0);
    const Member m = first_member(read_file(c_dir() + "/geo.arc"));
    ASSERT_EQ(m.method, 4) << "arc chose another method for this fixture";
    ASSERT_EQ(m.length, data.size());
    ASSERT_EQ(m.crc, crc16(data));

    // As the body of a squeezed file.
    int sum = 0;
    for (unsigned char b : data) sum += b;
    std::string file = "\x76\xff";
    put_le(file, static_cast<uint32_t>(sum & 0xFFFF), 2);
    file += std::string("GEO.BIN", 8);
    const Decoded back = unsqueeze_bytes(file + m.data);
    EXPECT_EQ(back.header, 0);
    EXPECT_EQ(back.result, 0);
    EXPECT_TRUE(back.bytes == data);

    // As a member: only the table and the data, read within the packed size.
    write_file(c_dir() + "/member.bin", m.data + "trailing bytes of the next member");
    int handle = -1;
    ASSERT_EQ(dos_open("MEMBER.BIN", 0, handle), DOS_OK);
    InputArea in = input_area(handle, 2048);
    ByteReader reader = budget_reader(in, m.data.size());
    SqHeader header;
    SqHeaderInfo info;
    EXPECT_EQ(sq_read_header(usq, reader, SQ_MEMBER_TREE, &header, &info), SQ_HEADER_OK);
    std::string decoded;
    for (int c = usq_getc(usq); c >= 0; c = usq_getc(usq)) decoded += static_cast<char>(c);
    dos_close(handle);
    EXPECT_TRUE(decoded == data) << decoded.size() << " bytes of " << data.size();
    EXPECT_EQ(crc16(decoded), m.crc);
}

TEST_F(SqueezeArcPeer, OurSqueezedDataExtractsWithBothPeers) {
    const bool have_arc = need_tool("arc");
    const bool have_nomarch = need_tool("nomarch");
    if (!have_arc && !have_nomarch) GTEST_SKIP() << "neither arc nor nomarch is installed";
    std::string all;
    for (int v = 0; v < 256; ++v) all += static_cast<char>(v);
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"skewed bytes", geometric_bytes(20000, 8)},
        {"runs and markers", std::string(300, 'r') + std::string(3, '\x90') + "x" + std::string(256, 'r') + all},
        {"text", std::string(2000, ' ') + "The quick brown fox jumps over the lazy dog.\r\n"},
    };
    for (const auto& c : cases) {
        // Our squeezed file less magic, checksum and the name "X" with its NUL.
        const std::string packed = squeeze_bytes(c.data, "X").substr(6);
        std::string archive = "\x1a\x04";
        std::string name = "SQ.DAT";
        name.resize(13, '\0');
        archive += name;
        put_le(archive, static_cast<uint32_t>(packed.size()), 4);
        put_le(archive, 0x5A21, 2);
        put_le(archive, 0x6C45, 2);
        put_le(archive, crc16(c.data), 2);
        put_le(archive, static_cast<uint32_t>(c.data.size()), 4);
        archive += packed;
        archive += std::string("\x1a\x00", 2);
        const std::string dir = scratch_.path() + "/x";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directory(dir);
        write_file(dir + "/t.arc", archive);
        if (have_arc) {
            EXPECT_EQ(run_shell("cd '" + dir + "' && arc x t.arc >/dev/null 2>&1"), 0) << c.what;
            const std::string out = squeeze_test::host_file(dir, "SQ.DAT");
            ASSERT_FALSE(out.empty()) << c.what;
            EXPECT_TRUE(read_file(out) == c.data) << c.what;
        }
        if (have_nomarch) {
            EXPECT_EQ(run_shell("cd '" + dir + "' && nomarch -p t.arc > nomarch.out 2>/dev/null"), 0) << c.what;
            EXPECT_TRUE(read_file(dir + "/nomarch.out") == c.data) << c.what << " (nomarch)";
        }
    }
    if (!have_arc || !have_nomarch) GTEST_SKIP() << (have_arc ? "nomarch" : "arc") << " is not installed";
}

}   // namespace
