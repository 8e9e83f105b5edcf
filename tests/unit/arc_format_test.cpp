// The archive format layer: saving factor, stored names made safe, header
// reading with its messages, the directory walk and the listing line.
#include <gtest/gtest.h>

#include <cstring>

#include "arc/arc_format.h"
#include "arc/listing.h"
#include "arc_fixture.h"
#include "platform/dos.h"

namespace {

using arc_test::ArcFiles;
using arc_test::Bytes;
using arc_test::bytes_of;
using arc_test::make_member;
using arc_test::Member;

TEST(ArcFormat, SavingFactor) {
    struct Case {
        uint32_t packed, length;
        int64_t factor;
    } cases[] = {
        {600, 1000, 40},
        {1001, 1000, 0},   // 100100 / 1000 truncates to 100
        {1100, 1000, -10},
        {0, 0, 100},
        {12, 0, 100},
        {0, 1000, 100},
        {999, 1000, 1},
        {21474836, 21474836, 0},         // the largest product that fits 32 bits
        {21474837, 100000000, 79},       // just past it: the 32-bit product wrapped
        {30000000, 100000000, 70},       // 32 bits would have shown 112
        {1000000000, 3000000000u, 67},   // length above 2^31: 32 bits showed 100
        {4000000000u, 4000000000u, 0},
        {199, 100, -99},
        {200, 100, -100},   // the column widens below -99
        {2, 1, -100},
        {1000, 10, -9900},
        {150000, 1000, -14900},
        {400, 1, -39900},                  // 16 bits would have shown 25636
        {0xFFFFFFFFu, 10, -42949672850},   // below the range of a 32-bit figure
        {4000000000u, 1, -399999999900},
    };
    for (const Case& c : cases) EXPECT_EQ(saving_factor(c.packed, c.length), c.factor) << c.packed << "/" << c.length;
}

TEST(ArcFormat, StowageTexts) {
    const char* expected[] = {"Unknown!", "   --   ", "   --   ", " Packed ", "Squeezed", "crunched",
                              "crunched", "crunched", "Crunched", "Squashed", "Unknown!"};
    for (int method = 0; method <= 10; ++method) EXPECT_STREQ(stowage_text(method), expected[method]) << method;
    EXPECT_STREQ(stowage_text(255), "Unknown!");
}

// ---- Reading headers from files --------------------------------------------

Bytes header_bytes(int method, const std::string& name, uint32_t packed, uint32_t length) {
    Member m;
    m.name = name;
    m.method = method;
    m.packed.assign(packed, 'x');
    m.length = length;
    m.crc = 0x00A3;
    return arc_test::archive_of({m});
}

TEST_F(ArcFiles, ReadHeaderTable) {
    const Bytes whole = header_bytes(2, "A.TXT", 0, 0);
    struct Case {
        const char* what;
        Bytes file;
        int result;
        std::string messages;
    } cases[] = {
        {"a member", header_bytes(2, "A.TXT", 3, 3), 1, ""},
        {"end mark", {0x1A, 0x00}, 0, ""},
        {"not an archive", bytes_of("PK\x03\x04 and so on"), 0, "\a\nFile is not an archive.\n"},
        {"method 10", header_bytes(10, "A.TXT", 0, 0), 0, "\a\nSorry, I don't know how to deal with this version (10)\n"},
        {"method 255", header_bytes(255, "A.TXT", 0, 0), 0, "\a\nSorry, I don't know how to deal with this version (255)\n"},
        {"empty file", {}, 0, ""},
        {"one byte", {0x1A}, 0, ""},
        {"marker and method only", {0x1A, 0x02}, 0, ""},
        {"header cut short", Bytes(whole.begin(), whole.begin() + 28), 0, ""},
    };
    for (const Case& c : cases) {
        put("h.arc", c.file);
        int handle = -1;
        ASSERT_EQ(dos_open("H.ARC", 0, handle), DOS_OK);
        ArcHeader record{};
        EXPECT_EQ(read_arc_header(handle, record), c.result) << c.what;
        EXPECT_EQ(messages(), c.messages) << c.what;
        dos_close(handle);
    }
}

// A handle open for writing only: every read fails, as on a bad disk,
// and no reader takes that for the end of the archive.
TEST_F(ArcFiles, ReadFailureIsNotTheEnd) {
    put("h.arc", header_bytes(2, "A.TXT", 3, 3));
    int handle = -1;
    ASSERT_EQ(dos_open("H.ARC", 1, handle), DOS_OK);
    ArcHeader record{};
    EXPECT_EQ(read_arc_header(handle, record), -1);
    std::vector<ArcHeader> records(ARC_MAX_MEMBERS);
    bool read_failed = false;
    EXPECT_EQ(read_arc_directory(handle, records.data(), read_failed), 0);
    EXPECT_TRUE(read_failed);
    EXPECT_EQ(arc_member_follows(handle), -1);
    EXPECT_EQ(messages(), "");
    dos_close(handle);
}

TEST_F(ArcFiles, HeaderFieldsAndNameWithoutNul) {
    Member m = make_member("ABCDEFGHIJKLM", 8, bytes_of("data"));
    m.date = 0x5A96;
    m.time = 0x1B8A;
    put("n.arc", arc_test::archive_of({m}));
    int handle = -1;
    ASSERT_EQ(dos_open("N.ARC", 0, handle), DOS_OK);
    ArcHeader record{};
    ASSERT_EQ(read_arc_header(handle, record), 1);
    EXPECT_STREQ(record.name, "ABCDEFGHIJKL");   // 13 bytes without NUL: cut at 12
    // The record is packed: its fields are compared as values.
    EXPECT_EQ(record.method, 8);
    EXPECT_EQ(uint32_t{record.packed_size}, m.packed.size());
    EXPECT_EQ(uint32_t{record.length}, 4u);
    EXPECT_EQ(uint16_t{record.crc}, m.crc);
    EXPECT_EQ(uint16_t{record.date}, 0x5A96);
    EXPECT_EQ(uint16_t{record.time}, 0x1B8A);
    dos_close(handle);
}

TEST_F(ArcFiles, DirectoryWalk) {
    std::vector<Member> members;
    for (int i = 0; i < 130; ++i)
        members.push_back(make_member("M" + std::to_string(i) + ".TXT", i % 2 == 0 ? 1 : 2, bytes_of("member " + std::to_string(i))));
    put("many.arc", arc_test::archive_of(members));
    std::vector<ArcHeader> headers;
    std::vector<FileEntry> entries = open_archive("MANY.ARC", &headers);
    ASSERT_EQ(entries.size(), 128u);
    EXPECT_STREQ(headers[127].name, "M127.TXT");
    EXPECT_EQ(messages(), "");
    // Method 1 members have the same 29-byte header: the data of each is found.
    const arc_test::Extracted x = extract(entries[126]);
    EXPECT_EQ(x.bytes, bytes_of("member 126"));
    EXPECT_EQ(entries[126].method, 1);

    // Without an end mark, and with a damaged third header.
    put("open.arc", arc_test::archive_of({members[0], members[1]}, false));
    EXPECT_EQ(open_archive("OPEN.ARC").size(), 2u);
    EXPECT_EQ(messages(), "");
    Bytes damaged = arc_test::archive_of({members[0], members[1], members[2]});
    damaged[2 * ARC_HEADER_SIZE + members[0].packed.size() + members[1].packed.size()] = 0x1B;
    put("bad.arc", damaged);
    EXPECT_EQ(open_archive("BAD.ARC").size(), 2u);
    EXPECT_EQ(messages(), "\a\nFile is not an archive.\n");
}

// Headers are read in chunks: members of every size put headers across
// the chunks' ends, at their starts and far beyond them, and a damaged
// header or an end mark past a boundary is still seen where it is.
TEST_F(ArcFiles, DirectoryAcrossReadChunks) {
    std::vector<Member> members;
    uint32_t at = 0;
    for (int i = 0; i < 60; ++i) {
        // Sizes that land headers 1, 2, 13, 28 and 29 bytes before 16 KiB
        // boundaries, one member of 70 KB, the rest small.
        size_t size = 40 + static_cast<size_t>(i) * 7;
        if (i % 9 == 4) {
            const uint32_t boundary = (at / 16384 + 1) * 16384;
            const uint32_t back[] = {1, 2, 13, 28, 29};
            const uint32_t want = boundary - back[(i / 9) % 5];
            size = want > at + ARC_HEADER_SIZE ? want - at - ARC_HEADER_SIZE : size;
        }
        if (i == 30) size = 70000;
        Bytes data(size);
        for (size_t k = 0; k < size; ++k) data[k] = static_cast<uint8_t>(k * 13 + static_cast<size_t>(i));
        members.push_back(make_member("C" + std::to_string(i) + ".BIN", 2, data));
        at += ARC_HEADER_SIZE + static_cast<uint32_t>(size);
    }
    const Bytes archive = arc_test::archive_of(members);
    put("chunks.arc", archive);
    std::vector<ArcHeader> headers;
    const std::vector<FileEntry> entries = open_archive("CHUNKS.ARC", &headers);
    ASSERT_EQ(entries.size(), members.size());
    EXPECT_EQ(messages(), "");
    for (size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(std::string(headers[i].name), members[i].name) << i;
        EXPECT_EQ(uint32_t{headers[i].packed_size}, members[i].packed.size()) << i;
    }
    EXPECT_TRUE(extract(entries[59]).bytes == members[59].packed);
    // A header damaged past the first chunk ends the listing there.
    Bytes damaged = archive;
    damaged[static_cast<size_t>(entries[41].data_offset) - ARC_HEADER_SIZE] = 0x1B;
    put("bad.arc", damaged);
    EXPECT_EQ(open_archive("BAD.ARC").size(), 41u);
    EXPECT_EQ(messages(), "\a\nFile is not an archive.\n");
}

// ---- Stored members under the old 25-byte header --------------------------

// A method 1 member as the oldest archivers wrote it: marker, method 1,
// name[13], packed size u32, date, time, CRC, and no length field; the
// data follows at offset 25.
Bytes old_form(const std::string& name, const std::string& data) {
    const Bytes plain = bytes_of(data);
    const uint32_t packed = static_cast<uint32_t>(plain.size());
    const uint16_t crc = arc_test::crc16_of(plain);
    Bytes out = {0x1A, 0x01};
    for (size_t i = 0; i < 13; ++i) out.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    for (int shift : {0, 8, 16, 24}) out.push_back(static_cast<uint8_t>(packed >> shift));
    for (uint16_t field : {uint16_t{0x1CE1}, uint16_t{0x7000}, crc}) {
        out.push_back(static_cast<uint8_t>(field));
        out.push_back(static_cast<uint8_t>(field >> 8));
    }
    out.insert(out.end(), plain.begin(), plain.end());
    return out;
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A method 1 member is read with the 29-byte header, unless that reading
// finds no next header (its marker, or the end of the file) after the
// member's data and the 25-byte reading does: the member is then taken in
// the old form, its length being its packed size.
TEST_F(ArcFiles, OldFormStoredMembers) {
    const std::string hello = "Hello, old world\n";
    const Member packed = make_member("NEXT.TXT", 3, bytes_of("AAAAAAAAAA and so on"));
    const Member stored = make_member("ONE.TXT", 1, bytes_of("the design's form\n"));
    const Member after = make_member("TWO.TXT", 2, bytes_of("two"));
    const Bytes end = {0x1A, 0x00};
    struct Listed {
        const char* name;
        uint32_t data_offset;
        std::string data;
    };
    struct Case {
        const char* what;
        Bytes archive;
        std::vector<Listed> members;
        std::string messages;
    } cases[] = {
        {"old form, end mark", joined({old_form("HELLO.TXT", hello), end}), {{"HELLO.TXT", 25, hello}}, ""},
        {"old form, no end mark", old_form("HELLO.TXT", hello), {{"HELLO.TXT", 25, hello}}, ""},
        {"old form, then a packed member",
         joined({old_form("HELLO.TXT", hello), arc_test::archive_of({packed})}),
         {{"HELLO.TXT", 25, hello}, {"NEXT.TXT", 25 + 17 + 29, "AAAAAAAAAA and so on"}},
         ""},
        {"two old forms, then a stored member",
         joined({old_form("A.TXT", "a"), old_form("B.TXT", "bb"), arc_test::archive_of({after})}),
         {{"A.TXT", 25, "a"}, {"B.TXT", 25 + 1 + 25, "bb"}, {"TWO.TXT", 25 + 1 + 25 + 2 + 29, "two"}},
         ""},
        // Headers shorter than 29 bytes with the file's end after them.
        {"empty old form, end mark", joined({old_form("E.TXT", ""), end}), {{"E.TXT", 25, ""}}, ""},
        {"empty old form, no end mark", old_form("E.TXT", ""), {{"E.TXT", 25, ""}}, ""},
        {"three bytes in the old form", old_form("S.TXT", "abc"), {{"S.TXT", 25, "abc"}}, ""},
        // The design's 29-byte member, wherever the next header is found.
        {"29 bytes, then a member", arc_test::archive_of({stored, after}), {{"ONE.TXT", 29, "the design's form\n"}, {"TWO.TXT", 29 + 18 + 29, "two"}}, ""},
        {"29 bytes, no end mark", arc_test::archive_of({stored}, false), {{"ONE.TXT", 29, "the design's form\n"}}, ""},
        // Neither reading finds a header: the 29-byte one stands.
        {"29 bytes, then no header", joined({arc_test::archive_of({stored}, false), bytes_of("junk")}), {{"ONE.TXT", 29, "the design's form\n"}}, "\a\nFile is not an archive.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("old.arc", c.archive);
        std::vector<ArcHeader> headers;
        const std::vector<FileEntry> entries = open_archive("OLD.ARC", &headers);
        EXPECT_EQ(messages(), c.messages);
        ASSERT_EQ(entries.size(), c.members.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const Listed& want = c.members[i];
            EXPECT_STREQ(headers[i].name, want.name);
            EXPECT_EQ(uint32_t{entries[i].size}, want.data.size()) << want.name;
            EXPECT_EQ(uint32_t{entries[i].data_offset}, want.data_offset) << want.name;
            const arc_test::Extracted x = extract(entries[i]);
            EXPECT_EQ(x.result, 0);
            EXPECT_EQ(x.messages, "") << want.name;
            EXPECT_EQ(x.bytes, bytes_of(want.data)) << want.name;
        }
    }
}

// Only method 1 has the old form: a method 2 member in the 25-byte layout
// is read with the 29-byte header, as the design reads every method.
TEST_F(ArcFiles, OldFormIsMethodOneOnly) {
    Bytes archive = joined({old_form("HELLO.TXT", "Hello, old world\n"),
                            arc_test::archive_of({make_member("TWO.TXT", 2, bytes_of("two"))})});
    archive[1] = 2;
    put("two.arc", archive);
    const std::vector<FileEntry> entries = open_archive("TWO.ARC");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(uint32_t{entries[0].size}, 0x6C6C6548u);   // "Hell" taken for the length
    EXPECT_EQ(messages(), "\a\nFile is not an archive.\n");
}

// The single-header reader takes the same form, and leaves the archive at
// the member's data.
TEST_F(ArcFiles, ReadHeaderOfAnOldFormMember) {
    struct Case {
        const char* what;
        Bytes archive;
        uint32_t length;
        int64_t data_at;
    } cases[] = {
        {"old form", joined({old_form("HELLO.TXT", "Hello, old world\n"), {0x1A, 0x00}}), 17, 25},
        {"design form", arc_test::archive_of({make_member("HELLO.TXT", 1, bytes_of("Hello, old world\n"))}), 17, 29},
    };
    for (const Case& c : cases) {
        put("h.arc", c.archive);
        int handle = -1;
        ASSERT_EQ(dos_open("H.ARC", 0, handle), DOS_OK);
        ArcHeader record{};
        EXPECT_EQ(read_arc_header(handle, record), 1) << c.what;
        EXPECT_STREQ(record.name, "HELLO.TXT") << c.what;
        EXPECT_EQ(uint32_t{record.length}, c.length) << c.what;
        EXPECT_EQ(uint32_t{record.packed_size}, 17u) << c.what;
        EXPECT_EQ(dos_seek(handle, 0, 1), c.data_at) << c.what;
        EXPECT_EQ(messages(), "") << c.what;
        dos_close(handle);
    }
}

// The list holds 128 members; whether the archive goes on after them is
// seen from the next header's first two bytes, without a message.
TEST_F(ArcFiles, MembersBeyondTheList) {
    struct Case {
        const char* what;
        int members;
        bool end_mark;
        int follows;
    } cases[] = {
        {"one more", 129, true, 1},
        {"many more", 200, true, 1},
        {"exactly 128", 128, true, 0},
        {"exactly 128, no end mark", 128, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<Member> members;
        for (int i = 0; i < c.members; ++i) members.push_back(make_member("M" + std::to_string(i), 2, bytes_of("m")));
        put("n.arc", arc_test::archive_of(members, c.end_mark));
        int handle = -1;
        ASSERT_EQ(dos_open("N.ARC", 0, handle), DOS_OK);
        std::vector<ArcHeader> records(ARC_MAX_MEMBERS);
        bool read_failed = true;
        EXPECT_EQ(read_arc_directory(handle, records.data(), read_failed), ARC_MAX_MEMBERS) << c.what;
        EXPECT_FALSE(read_failed) << c.what;
        EXPECT_EQ(arc_member_follows(handle), c.follows) << c.what;
        EXPECT_EQ(messages(), "") << c.what;
        dos_close(handle);
    }
}

TEST_F(ArcFiles, ListingLine) {
    ArcHeader record{};
    std::strcpy(record.name, "README.TXT");
    record.length = 1000;
    record.packed_size = 1100;
    record.method = 3;
    record.crc = 0x00A3;
    record.date = 0x5A96;   // 22 Apr 2025
    record.time = 0x1B8A;   // 3:28 in the morning
    print_member_line(record);
    EXPECT_EQ(messages(), "README.TXT        1000   Packed   -10%      1100  22 Apr 25   3:28a  00a3\n");
    // A figure wider than three places widens its column.
    record.length = 10;
    record.packed_size = 1000;
    print_member_line(record);
    EXPECT_EQ(messages(), "README.TXT          10   Packed   -9900%      1000  22 Apr 25   3:28a  00a3\n");

    std::memcpy(record.name, "\x1b[2J\x07.EXE\0", 11);
    record.length = 0;
    record.packed_size = 0;
    record.method = 9;
    record.crc = 0xBEEF;
    print_member_line(record);
    EXPECT_EQ(messages(), "?[2J?.EXE            0  Squashed  100%         0  22 Apr 25   3:28a  beef\n");
}

}   // namespace
