// Methods 8 and 9 copy each string from its last place in the output
// window, or rebuild it from the prefix chain when it slid out. Extraction,
// the byte source and the reference decoder must give the same bytes on
// data that slides the window, on long strings, with clears, on damaged
// codes, and through an output area smaller than the strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "arc/lzw_variable.h"
#include "arc/member.h"
#include "arc_fixture.h"
#include "arc_reference.h"
#include "arc_test_codec.h"
#include "core/buffer_io.h"
#include "core/store.h"

namespace {

using arc_test::ArcFiles;
using arc_test::Bytes;
using arc_test::Member;

// Words of a small vocabulary with some noise: strings repeat at every
// distance, many of them farther back than the window keeps.
Bytes wordy(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    const char* words[] = {"window ", "string ", "prefix ", "chain ", "copy\r\n", "\x90\x90\x90\x90", "slide "};
    Bytes out;
    while (out.size() < n) {
        if (rng() % 16 == 0) {
            out.push_back(static_cast<uint8_t>(rng()));
            continue;
        }
        for (const char* w = words[rng() % 7]; *w != '\0'; ++w) out.push_back(static_cast<uint8_t>(*w));
    }
    out.resize(n);
    return out;
}

Bytes random_bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (uint8_t& b : out) b = static_cast<uint8_t>(rng());
    return out;
}

// Long runs make strings thousands of bytes long.
Bytes runs(size_t n) {
    Bytes out;
    for (int i = 0; out.size() < n; ++i) out.insert(out.end(), 20000 + 3000 * (i % 5), static_cast<uint8_t>('a' + i % 3));
    out.resize(n);
    return out;
}

// A member whose packed bytes are `codes` (the method 8 width byte first).
Member member_of(const std::string& name, int method, const Bytes& codes, uint32_t length = 0) {
    Member m;
    m.name = name;
    m.method = method;
    m.packed = codes;
    if (method == ARC_CRUNCHED) m.packed.insert(m.packed.begin(), 12);
    m.length = length;
    m.crc = 0;
    return m;
}

// The member's LZW stage as the program decodes it, a block at a time,
// straight from the archive.
Bytes stage_of(const FileEntry& entry) {
    static LzwState lzw;
    select_member(entry);
    InputArea in = input_area(archive_handle, memory_buffer_size / 2);
    ByteReader reader = member_reader(in);
    lzw_init(lzw, entry.method, reader);
    Bytes out;
    const uint8_t* text;
    for (int length; (length = lzw_next_string(lzw, text)) > 0;) out.insert(out.end(), text, text + length);
    return out;
}

struct Shape {
    const char* what;
    Bytes data;
    int clear_every;
};

TEST_F(ArcFiles, WindowCopiesGiveTheChainsBytes) {
    const Shape shapes[] = {
        {"text past two windows", wordy(1300000, 1), 0},
        {"text with clears", wordy(700000, 2), 3000},
        {"text with a clear every 150 codes: slides while the table fills", wordy(1200000, 6), 150},
        {"noise: few repeats", random_bytes(300000, 3), 0},
        {"long runs", runs(900000), 0},
        {"runs with clears", runs(300000), 700},
    };
    for (const Shape& shape : shapes) {
        for (int method : {ARC_CRUNCHED, ARC_SQUASHED}) {
            const Bytes stage = method == ARC_CRUNCHED ? arc_test::pack_repeats(shape.data) : shape.data;
            const int width = method == ARC_CRUNCHED ? 12 : 13;
            Member m = member_of("W.BIN", method, arc_test::crunch_variable(stage, width, shape.clear_every),
                                 static_cast<uint32_t>(shape.data.size()));
            m.crc = arc_test::crc16_of(shape.data);
            put("w.arc", arc_test::archive_of({m}));
            const std::vector<FileEntry> entries = open_archive("W.ARC");
            ASSERT_EQ(entries.size(), 1u);
            const arc_test::Extracted x = extract(entries[0]);
            EXPECT_EQ(x.result, 0) << shape.what << " method " << method;
            EXPECT_EQ(x.messages, "") << shape.what << " method " << method;
            EXPECT_TRUE(x.bytes == shape.data) << shape.what << " method " << method;
            EXPECT_TRUE(view(entries[0]) == shape.data) << shape.what << " method " << method;
        }
    }
}

// Damaged codes: whatever they decode to, extraction and the byte source
// agree byte for byte, the LZW stage is the reference decoder's, and
// neither strays.
TEST_F(ArcFiles, DamagedCodesDecodeAlikeBothWays) {
    std::mt19937 rng(7);
    const Bytes data = wordy(600000, 4);
    for (int method : {ARC_CRUNCHED, ARC_SQUASHED}) {
        const Bytes stage = method == ARC_CRUNCHED ? arc_test::pack_repeats(data) : data;
        const Bytes codes = arc_test::crunch_variable(stage, method == ARC_CRUNCHED ? 12 : 13, 0);
        for (int round = 0; round < 12; ++round) {
            Bytes damaged = codes;
            for (int hit = 0; hit < 1 + round % 4; ++hit) {
                // Most hits late, where the window has slid and the table is full.
                const size_t at = round % 3 == 0 ? rng() % 4000 : damaged.size() / 2 + rng() % (damaged.size() / 2);
                damaged[at] = static_cast<uint8_t>(rng());
            }
            put("d.arc", arc_test::archive_of({member_of("D.BIN", method, damaged, 0xFFFFFFFFu)}));
            const std::vector<FileEntry> entries = open_archive("D.ARC");
            ASSERT_EQ(entries.size(), 1u);
            const arc_test::Extracted x = extract(entries[0]);
            const Bytes seen = view(entries[0]);
            EXPECT_NE(x.result, EXTRACT_WRITE_FAILED);
            EXPECT_TRUE(x.bytes == seen) << "method " << method << " round " << round << ": extracted " << x.bytes.size()
                                         << " bytes, viewed " << seen.size();
            Bytes packed = damaged;
            if (method == ARC_CRUNCHED) packed.insert(packed.begin(), 12);
            EXPECT_TRUE(stage_of(entries[0]) == arc_ref::lzw_decoded(method, packed)) << "method " << method << " round " << round;
        }
    }
}

// Blocks from the window that slide many times while the table fills and
// clears, with strings rebuilt from the chain after each slide: the
// reference decoder's bytes, and the byte source's.
TEST_F(ArcFiles, WindowBlocksAreTheReferenceStrings) {
    const Bytes data = wordy(900000, 5);
    for (int every : {150, 0}) {
        const Bytes codes = arc_test::crunch_variable(data, 13, every);
        put("m.arc", arc_test::archive_of({member_of("M.BIN", ARC_SQUASHED, codes)}));
        const std::vector<FileEntry> entries = open_archive("M.ARC");
        ASSERT_EQ(entries.size(), 1u);
        ASSERT_TRUE(arc_ref::lzw_decoded(ARC_SQUASHED, codes) == data);
        const Bytes blocks = stage_of(entries[0]);
        EXPECT_TRUE(blocks == data) << "clear every " << every << ": " << blocks.size() << " bytes";
        EXPECT_TRUE(view(entries[0]) == data) << "clear every " << every;
    }
}

// An output area of 8 bytes: strings longer than the area are written in
// pieces, and the repeat layer's runs cross every flush.
TEST_F(ArcFiles, TinyOutputAreaTakesStringsInPieces) {
    const Bytes data = runs(100000);
    Member squashed = member_of("S.BIN", ARC_SQUASHED, arc_test::crunch_variable(data, 13, 0),
                                static_cast<uint32_t>(data.size()));
    squashed.crc = arc_test::crc16_of(data);
    Member crunched = member_of("C.BIN", ARC_CRUNCHED, arc_test::crunch_variable(arc_test::pack_repeats(data), 12, 0),
                                static_cast<uint32_t>(data.size()));
    crunched.crc = squashed.crc;
    put("t.arc", arc_test::archive_of({squashed, crunched}));
    const std::vector<FileEntry> entries = open_archive("T.ARC");
    ASSERT_EQ(entries.size(), 2u);
    const unsigned saved = memory_buffer_size;
    memory_buffer_size = 16;
    for (const FileEntry& entry : entries) {
        const arc_test::Extracted x = extract(entry);
        EXPECT_EQ(x.result, 0);
        EXPECT_EQ(x.messages, "");
        EXPECT_TRUE(x.bytes == data) << x.bytes.size() << " bytes";
    }
    memory_buffer_size = saved;
}

}   // namespace
