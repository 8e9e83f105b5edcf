// The member decoders fed from memory: the repeat layer, the hashed LZW of
// methods 5 to 7 and the variable-width LZW of methods 8 and 9, on edge
// cases, on reference-packed data of every shape, and on damaged streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "arc/lzw_hashed.h"
#include "arc/lzw_variable.h"
#include "arc/member.h"
#include "arc_fixture.h"
#include "arc_reference.h"
#include "arc_test_codec.h"
#include "core/state.h"
#include "platform/test_hooks.h"

namespace {

using arc_test::Bytes;
using arc_test::bytes_of;
using arc_test::drain;
using arc_test::MemoryMember;

// Decoded bytes of a member; its messages (message 21 for a method 8 member
// cut before its width byte) are kept off the test output.
Bytes decode(int method, const Bytes& packed) {
    MemoryMember member(packed);
    console_test_capture();
    member_start(zoom_decoder, arc_test::member_entry(method), member.reader());
    Bytes decoded = drain(member_source(zoom_decoder));
    console_test_output();
    console_test_release();
    return decoded;
}

// The variable-width decoder the tests look into.
LzwState lzw;

// The same member decoded by `lzw` as extraction does, a block at a time.
Bytes decode_blocks(int method, const Bytes& packed) {
    MemoryMember member(packed);
    lzw_init(lzw, method, member.reader());
    Bytes decoded;
    const uint8_t* start = nullptr;
    for (int length; (length = lzw_next_string(lzw, start)) > 0;) decoded.insert(decoded.end(), start, start + length);
    return decoded;
}

Bytes sample_text() {
    std::mt19937 rng(11);
    const char* words[] = {"archive ", "member ", "crunch ", "squash\n", "\x90", "\x90\x90\x90\x90", "........ "};
    Bytes text;
    while (text.size() < 12000) {
        const char* w = words[rng() % 7];
        while (*w != '\0') text.push_back(static_cast<uint8_t>(*w++));
    }
    return text;
}

Bytes random_bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes data(n);
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    return data;
}

// ---- Repeat layer -----------------------------------------------------------

struct RepeatCase {
    const char* what;
    Bytes packed;
    Bytes expanded;
};

TEST(ArcRepeats, ByteSourceTable) {
    const RepeatCase cases[] = {
        {"run of five", {0x41, 0x90, 0x05}, {0x41, 0x41, 0x41, 0x41, 0x41}},
        {"run then byte", {0x41, 0x90, 0x03, 0x42}, {0x41, 0x41, 0x41, 0x42}},
        {"literal marker", {0x41, 0x90, 0x00, 0x42}, {0x41, 0x90, 0x42}},
        {"literal marker leaves the repeated byte", {0x41, 0x90, 0x00, 0x90, 0x05}, {0x41, 0x90, 0x41, 0x41, 0x41, 0x41}},
        {"count 1 adds nothing", {0x41, 0x90, 0x01, 0x42}, {0x41, 0x42}},
        {"count 2 adds one copy", {0x41, 0x90, 0x02, 0x42}, {0x41, 0x41, 0x42}},
        {"marker cut off at the end", {0x41, 0x90}, {0x41}},
        {"marker before any byte repeats 00", {0x90, 0x03}, {0x00, 0x00}},
        {"two runs in a row", {0x41, 0x90, 0x03, 0x90, 0x03}, {0x41, 0x41, 0x41, 0x41, 0x41}},
    };
    for (const RepeatCase& c : cases) EXPECT_EQ(decode(ARC_PACKED, c.packed), c.expanded) << c.what;
    const Bytes longest = decode(ARC_PACKED, {0x41, 0x90, 0xFF});
    EXPECT_EQ(longest, Bytes(255, 0x41));
}

TEST(ArcRepeats, ReferencePackedRunsComeBack) {
    Bytes data;
    for (int run : {1, 2, 3, 4, 254, 255, 256, 300, 511, 1000}) data.insert(data.end(), static_cast<size_t>(run), static_cast<uint8_t>(run));
    data.insert(data.end(), 7, 0x90);
    EXPECT_EQ(decode(ARC_PACKED, arc_test::pack_repeats(data)), data);
}

TEST(ArcRepeats, AbandonedRunDoesNotLeakIntoTheNextMember) {
    {
        MemoryMember member({0x41, 0x90, 0xFF});
        member_start(zoom_decoder, arc_test::member_entry(ARC_PACKED), member.reader());
        const ByteSource source = member_source(zoom_decoder);
        EXPECT_EQ(source_next(source), 0x41);
        EXPECT_EQ(source_next(source), 0x41);   // in the middle of the run
    }
    EXPECT_EQ(decode(ARC_PACKED, {0x42}), Bytes{0x42});
    EXPECT_EQ(decode(ARC_CRUNCHED_RLE, arc_test::pack_member(ARC_CRUNCHED_RLE, {0x43})), Bytes{0x43});
}

// ---- Hashed LZW (methods 5 to 7) ------------------------------------------

// The decoder the tests below look into.
CrunchState crunch;

// The table as a member's decoding starts it; no data is read.
void fresh_table(int method) {
    static InputArea nothing = input_area(-1, 0);
    static ByteReader none = budget_reader(nothing, 0);
    crunch_init(crunch, method, none);
}

// A member decoded by `crunch` itself, a block at a time.
Bytes decode_hashed(int method, const Bytes& packed) {
    MemoryMember member(packed);
    crunch_init(crunch, method, member.reader());
    Bytes decoded;
    const uint8_t* block = nullptr;
    for (size_t n; (n = crunch_read(crunch, block)) > 0;) decoded.insert(decoded.end(), block, block + n);
    return decoded;
}

int slot_of_single(uint8_t c) {
    for (int s = 0; s < CRUNCH_TABLE_SIZE; ++s)
        if (crunch.table[s].in_use != 0 && crunch.table[s].prefix_code == CRUNCH_NO_PREFIX && crunch.table[s].suffix_byte == c)
            return s;
    return -1;
}

int displaced_singles(int (*hash)(uint16_t, uint8_t)) {
    int displaced = 0;
    for (int c = 0; c < 256; ++c)
        if (slot_of_single(static_cast<uint8_t>(c)) != hash(CRUNCH_NO_PREFIX, static_cast<uint8_t>(c))) ++displaced;
    return displaced;
}

TEST(ArcCrunch, InitialTableWithTheOldHash) {
    fresh_table(5);
    EXPECT_EQ(crunch_hash_old(CRUNCH_NO_PREFIX, 0x00), 2048);
    EXPECT_EQ(slot_of_single(0x00), 2048);
    EXPECT_EQ(crunch_hash_old(CRUNCH_NO_PREFIX, 0x41), 64);
    EXPECT_EQ(slot_of_single(0x41), 165);
    EXPECT_EQ(displaced_singles(crunch_hash_old), 8);
    EXPECT_EQ(crunch.entries_left, 3840);
}

TEST(ArcCrunch, InitialTableWithTheNewHash) {
    fresh_table(7);
    EXPECT_EQ(slot_of_single(0x00), 1311);
    EXPECT_EQ(slot_of_single(0x41), 2112);
    EXPECT_EQ(displaced_singles(crunch_hash_new), 0);
}

TEST(ArcCrunch, CodesArePackedTwoInThreeBytes) {
    MemoryMember member({0x41, 0x23, 0x45, 0x67, 0x89});
    crunch_init(crunch, 5, member.reader());
    EXPECT_EQ(crunch_read_code(crunch), 0x412);
    EXPECT_EQ(crunch_read_code(crunch), 0x345);
    EXPECT_EQ(crunch_read_code(crunch), 0x678);
    EXPECT_EQ(crunch_read_code(crunch), -1);   // the lone nibble 9 is no code
}

TEST(ArcCrunch, ReferencePackedDataComesBack) {
    const Bytes text = sample_text();
    const Bytes random = random_bytes(6000, 5);
    const Bytes one_byte(3000, 'x');
    for (int method : {ARC_CRUNCHED_OLD, ARC_CRUNCHED_RLE, ARC_CRUNCHED_NEW}) {
        EXPECT_EQ(decode(method, arc_test::pack_member(method, text)), text) << method;
        EXPECT_EQ(decode(method, arc_test::pack_member(method, random)), random) << method;
        EXPECT_EQ(decode(method, arc_test::pack_member(method, one_byte)), one_byte) << method;
        EXPECT_TRUE(decode(method, {}).empty()) << method;
    }
}

TEST(ArcCrunch, FullTableGoesOnDecoding) {
    const Bytes random = random_bytes(6000, 9);
    int codes = 0;
    const Bytes packed = arc_test::crunch_hashed(random, false, &codes);
    EXPECT_GT(codes, 3840 + 1000);
    EXPECT_EQ(decode(ARC_CRUNCHED_OLD, packed), random);
    EXPECT_EQ(decode_hashed(ARC_CRUNCHED_OLD, packed), random);
    EXPECT_EQ(crunch.entries_left, 0);
}

TEST(ArcCrunch, CodeOfTheSlotBeingFilledIsThePreviousStringAndItsFirstByte) {
    // "aaa": the second code names the slot of "aa", which the decoder
    // fills only in that very step.
    fresh_table(5);
    const int a = slot_of_single('a');
    const int aa = crunch_place(crunch, static_cast<uint16_t>(a), 'a');
    EXPECT_EQ(decode(ARC_CRUNCHED_OLD, arc_test::crunch_hashed(bytes_of("aaa"), false)), bytes_of("aaa"));
    fresh_table(5);
    EXPECT_EQ(crunch.table[aa].in_use, 0);
    const Bytes packed = {static_cast<uint8_t>(a >> 4), static_cast<uint8_t>(((a & 0xF) << 4) | (aa >> 8)),
                          static_cast<uint8_t>(aa & 0xFF)};
    EXPECT_EQ(decode(ARC_CRUNCHED_OLD, packed), bytes_of("aaa"));
}

Bytes two_codes(int first, int second) {
    return {static_cast<uint8_t>(first >> 4), static_cast<uint8_t>(((first & 0xF) << 4) | (second >> 8)),
            static_cast<uint8_t>(second & 0xFF)};
}

TEST(ArcCrunch, DamagedStreamsEndTheData) {
    fresh_table(5);
    const int a = slot_of_single('a');
    int free_slot = 0;
    const int filled_next = crunch_place(crunch, static_cast<uint16_t>(a), 'a');
    fresh_table(5);
    while (crunch.table[free_slot].in_use != 0 || free_slot == filled_next) ++free_slot;
    // A free slot that is not the one being filled names no string.
    EXPECT_EQ(decode(ARC_CRUNCHED_OLD, two_codes(a, free_slot)), bytes_of("a"));
    // A first code can only be a single byte.
    EXPECT_TRUE(decode(ARC_CRUNCHED_OLD, two_codes(free_slot, a)).empty());
}

// ---- Variable-width LZW (methods 8 and 9) ----------------------------------

TEST(ArcLzw, TwoCodesAndAnIncompleteRest) {
    EXPECT_EQ(decode(ARC_SQUASHED, {0x41, 0x84, 0x00}), bytes_of("AB"));
}

TEST(ArcLzw, CodeBeingDefinedDecodesToPreviousStringAndItsFirstByte) {
    EXPECT_EQ(decode(ARC_SQUASHED, {0x41, 0x84, 0x04, 0x1C, 0x08}), bytes_of("ABABABA"));
    EXPECT_EQ(decode(ARC_CRUNCHED, {0x0C, 0x41, 0x84, 0x04, 0x1C, 0x08}), bytes_of("ABABABA"));
    MemoryMember member({0x41, 0x84, 0x04, 0x1C, 0x08});
    lzw_init(lzw, 9, member.reader());
    const int expected[] = {0x041, 0x042, 0x101, 0x103};
    for (int code : expected) EXPECT_EQ(lzw_read_code(lzw), code);
}

// The reference decoder's strings for the same codes, one at a time.
TEST(ArcLzw, StringsComeWhole) {
    arc_ref::LzwStrings strings(ARC_SQUASHED, {0x41, 0x84, 0x04, 0x1C, 0x08});
    const char* expected[] = {"A", "B", "AB", "ABA"};
    std::string text;
    for (const char* want : expected) {
        ASSERT_TRUE(strings.next(text));
        EXPECT_EQ(text, want);
    }
    EXPECT_FALSE(strings.next(text));
    EXPECT_FALSE(strings.next(text));
    // The program's blocks hold the same strings, and nothing after them.
    EXPECT_EQ(decode_blocks(ARC_SQUASHED, {0x41, 0x84, 0x04, 0x1C, 0x08}), bytes_of("ABABABA"));
}

TEST(ArcLzw, ClearStartsANineBitGroup) {
    // 'A' and the clear fill two codes of a nine-byte group; 'B' follows
    // in a group of its own, so the first group is padded to nine bytes.
    const Bytes packed = arc_test::pack_codes({0x41, 256, 0x42}, 13);
    EXPECT_EQ(packed.size(), 9u + 2u);
    EXPECT_EQ(decode(ARC_SQUASHED, packed), bytes_of("AB"));
}

TEST(ArcLzw, ReferencePackedDataComesBack) {
    const Bytes text = sample_text();
    const Bytes random = random_bytes(20000, 2);
    for (int width : {12, 13}) {
        const int method = width == 12 ? ARC_CRUNCHED : ARC_SQUASHED;
        EXPECT_EQ(decode(method, arc_test::pack_member(method, text)), text) << method;
        EXPECT_EQ(decode(method, arc_test::pack_member(method, random)), random) << method;
        // Clear codes after every 300 and every 1000 codes.
        for (int every : {300, 1000}) {
            Bytes stream = arc_test::crunch_variable(method == ARC_CRUNCHED ? arc_test::pack_repeats(text) : text, width, every);
            if (method == ARC_CRUNCHED) stream.insert(stream.begin(), 12);
            EXPECT_EQ(decode(method, stream), text) << method << " clear every " << every;
        }
    }
}

TEST(ArcLzw, FullTwelveBitTableStaysAtTheTopWidth) {
    const Bytes random = random_bytes(40000, 4);
    EXPECT_EQ(decode(ARC_CRUNCHED, arc_test::pack_member(ARC_CRUNCHED, random)), random);
    decode_blocks(ARC_CRUNCHED, arc_test::pack_member(ARC_CRUNCHED, random));
    EXPECT_EQ(lzw.next_free, 4096);
    EXPECT_EQ(lzw.width, 12);
}

TEST(ArcLzw, CodesBeyondTheNextFreeOneEndTheData) {
    struct Case {
        const char* what;
        std::vector<int> codes;
        const char* decoded;
    } cases[] = {
        {"two past the next free code", {'A', 'B', 259}, "AB"},
        {"largest nine-bit code", {'A', 'B', 'C', 511}, "ABC"},
        {"string code right after a clear", {'A', 'B', 256, 257}, "AB"},
        {"first code is no single byte", {300, 'A'}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(ARC_SQUASHED, arc_test::pack_codes(c.codes, 13)), bytes_of(c.decoded)) << c.what;
        EXPECT_EQ(arc_ref::lzw_decoded(ARC_SQUASHED, arc_test::pack_codes(c.codes, 13)), bytes_of(c.decoded))
            << c.what << " (reference)";
    }
}

// A member that starts with 256 starts with the byte 00h: that code clears
// nothing yet, the codes after it follow in the same group, and it is the
// previous code of the string defined next. As a prefix it is what its
// table entry holds at the start of a member, prefix 0 and suffix 0: the
// two bytes 00h 00h (the arc peer extracts every case below the same).
// Extraction (whole blocks) and view (a string at a time) agree.
TEST(ArcLzw, LeadingClearCodeIsTheByteZero) {
    struct Case {
        const char* what;
        std::vector<int> codes;
        Bytes decoded;
    } cases[] = {
        {"single bytes after it", {256, 'A', 'B'}, {0, 'A', 'B'}},
        {"a string with it as prefix", {256, 'A', 'B', 257}, {0, 'A', 'B', 0, 0, 'A'}},
        {"a string after that one", {256, 'A', 257, 258}, {0, 'A', 0, 0, 'A', 'A', 0}},
        {"the code being defined from it", {256, 257}, {0, 0, 0, 0}},
        {"and the one defined after it", {256, 257, 258}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a real clear after it", {256, 'A', 256, 'B'}, {0, 'A', 'B'}},
    };
    for (const Case& c : cases) {
        const Bytes packed = arc_test::pack_codes(c.codes, 13);
        EXPECT_EQ(decode(ARC_SQUASHED, packed), c.decoded) << c.what;
        Bytes crunched = packed;
        crunched.insert(crunched.begin(), 12);
        EXPECT_EQ(decode(ARC_CRUNCHED, crunched), c.decoded) << c.what << " (method 8)";
        EXPECT_EQ(decode_blocks(ARC_SQUASHED, packed), c.decoded) << c.what << " (extracted)";
        EXPECT_EQ(arc_ref::lzw_decoded(ARC_SQUASHED, packed), c.decoded) << c.what << " (reference)";
    }
}

// ---- Two decodes at once ---------------------------------------------------

// Two members decoded side by side, a block of a few bytes to a few
// thousand from one, then from the other: each gives its own data, as a
// decoder that kept any of its state outside its MemberDecoder would not.
TEST(ArcDecoders, TwoMembersDecodedInterleavedGiveTheirOwnData) {
    struct Pair {
        int first;
        int second;
    };
    const Pair pairs[] = {{ARC_CRUNCHED, ARC_CRUNCHED}, {ARC_SQUASHED, ARC_SQUASHED}, {ARC_CRUNCHED, ARC_SQUASHED}, {ARC_CRUNCHED_NEW, ARC_CRUNCHED_RLE}, {ARC_CRUNCHED_OLD, ARC_SQUASHED}, {ARC_PACKED, ARC_CRUNCHED}, {ARC_STORED, ARC_CRUNCHED_NEW}};
    const Bytes text = sample_text();
    Bytes noise = random_bytes(9000, 5);
    // Runs, so that a marker's copies are owed from one block to the next.
    noise.insert(noise.begin() + 3000, 700, 0x41);
    unsigned seed = 29;
    for (const Pair& pair : pairs) {
        MemoryMember first(arc_test::pack_member(pair.first, text));
        MemoryMember second(arc_test::pack_member(pair.second, noise));
        member_start(zoom_decoder, arc_test::member_entry(pair.first), first.reader());
        member_start(arc_test::other_decoder, arc_test::member_entry(pair.second), second.reader());
        // A decoder that goes on past its data is stopped.
        const std::array<Bytes, 2> got =
            arc_test::read_interleaved(zoom_decoder, arc_test::other_decoder, {2 * text.size(), 2 * noise.size()}, seed++);
        EXPECT_TRUE(got[0] == text) << "method " << pair.first << " beside " << pair.second << ": " << got[0].size()
                                    << " bytes of " << text.size();
        EXPECT_TRUE(got[1] == noise) << "method " << pair.second << " beside " << pair.first << ": " << got[1].size()
                                     << " bytes of " << noise.size();
        EXPECT_EQ(zoom_decoder.status, DECODE_DONE) << "method " << pair.first;
        EXPECT_EQ(arc_test::other_decoder.status, DECODE_DONE) << "method " << pair.second;
    }
}

// ---- All decoders: truncation and mutation ---------------------------------

TEST(ArcDecoders, TruncatedMembersDecodeToAPrefix) {
    const Bytes sample = sample_text();
    const Bytes text(sample.begin(), sample.begin() + 3000);
    for (int method : {ARC_PACKED, ARC_CRUNCHED_OLD, ARC_CRUNCHED_RLE, ARC_CRUNCHED_NEW, ARC_CRUNCHED, ARC_SQUASHED}) {
        const Bytes packed = arc_test::pack_member(method, text);
        for (size_t cut = 0; cut < packed.size(); cut += 7) {
            const Bytes part(packed.begin(), packed.begin() + static_cast<long>(cut));
            const Bytes decoded = decode(method, part);
            ASSERT_LE(decoded.size(), text.size()) << method << " cut at " << cut;
            EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), text.begin())) << method << " cut at " << cut;
        }
    }
}

// Damaged bytes anywhere must never crash, hang or read outside the tables.
TEST(ArcDecoders, MutatedMembersEndWithoutHarm) {
    std::mt19937 rng(1);
    const Bytes sample = sample_text();
    const Bytes text(sample.begin(), sample.begin() + 4000);
    for (int method : {ARC_PACKED, ARC_CRUNCHED_OLD, ARC_CRUNCHED_RLE, ARC_CRUNCHED_NEW, ARC_CRUNCHED, ARC_SQUASHED}) {
        const Bytes packed = arc_test::pack_member(method, text);
        for (int round = 0; round < 150; ++round) {
            Bytes damaged = packed;
            const int hits = 1 + static_cast<int>(rng() % 8);
            size_t first_hit = damaged.size();
            for (int h = 0; h < hits; ++h) {
                const size_t at = 1 + rng() % (damaged.size() - 1);
                damaged[at] = static_cast<uint8_t>(rng());
                first_hit = std::min(first_hit, at);
            }
            // What came before the damage decodes as before it.
            const Bytes intact = decode(method, Bytes(damaged.begin(), damaged.begin() + static_cast<long>(first_hit)));
            const Bytes decoded = decode(method, damaged);
            ASSERT_GE(decoded.size(), intact.size()) << method << " round " << round;
            EXPECT_TRUE(std::equal(intact.begin(), intact.end(), decoded.begin())) << method << " round " << round;
        }
    }
}

// Methods 8 and 9 against the reference decoder, code by code: whole and
// cut streams, and streams with damage anywhere (codes not yet defined,
// widths and clears out of step, the table full), the program's blocks and
// its byte source give the reference's strings.
TEST(ArcDecoders, VariableWidthLzwIsTheReferences) {
    std::mt19937 rng(21);
    const Bytes sample = sample_text();
    const Bytes random = random_bytes(30000, 8);
    for (int method : {ARC_CRUNCHED, ARC_SQUASHED}) {
        const int width = method == ARC_CRUNCHED ? 12 : 13;
        std::vector<Bytes> streams;
        for (int every : {0, 40, 700}) {
            for (const Bytes* data : {&sample, &random}) {
                Bytes stream = arc_test::crunch_variable(*data, width, every);
                if (method == ARC_CRUNCHED) stream.insert(stream.begin(), 12);
                streams.push_back(stream);
            }
        }
        for (int round = 0; round < 60; ++round) {
            Bytes damaged = streams[static_cast<size_t>(round) % streams.size()];
            if (round % 5 == 0) damaged.resize(damaged.size() * (round % 7 + 1) / 8);
            for (int hit = 0; hit < 1 + round % 6; ++hit)
                damaged[1 + rng() % (damaged.size() - 1)] = static_cast<uint8_t>(rng());
            streams.push_back(damaged);
        }
        for (size_t i = 0; i < streams.size(); ++i) {
            const Bytes want = arc_ref::lzw_decoded(method, streams[i]);
            EXPECT_TRUE(decode_blocks(method, streams[i]) == want) << method << ", stream " << i;
            // The same through the method table's start and block read.
            MemoryMember member(streams[i]);
            ByteReader& reader = member.reader();
            lzw_start(lzw, {&reader, method, nullptr});
            Bytes blocks;
            for (DecodedBlock b; (b = lzw_block(lzw)).count > 0;) blocks.insert(blocks.end(), b.bytes, b.bytes + b.count);
            EXPECT_TRUE(blocks == want) << method << ", stream " << i;
        }
    }
}

}   // namespace
