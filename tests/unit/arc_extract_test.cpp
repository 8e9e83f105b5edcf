// Member extraction and viewing through the archive: members written by the
// arc peer and by the reference packers, committed fixtures for the methods
// the peer does not write, the method 8 repeat rule, CRC checks, write
// failures and damaged members.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <map>
#include <set>

#include "arc/lzw_variable.h"
#include "arc_fixture.h"
#include "core/buffer_io.h"
#include "core/names.h"
#include "core/store.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"

namespace {

using arc_test::ArcFiles;
using arc_test::Bytes;
using arc_test::bytes_of;
using arc_test::make_member;
using arc_test::Member;

// Compared as whole text, bell included. Cases whose decoder complains first put their own message
// in front of it.
const std::string crc_failed = "\a CRC failed\n";

// Built from the path of this source file, so the fixtures are found beside the tests whatever the
// test directory is, as long as the source tree keeps its place.
std::string fixture(const std::string& name) {
    return (std::filesystem::path(__FILE__).parent_path() / ".." / "fixtures" / "arc" / name).string();
}

Bytes read_fixture(const std::string& name) {
    const std::string text = test_support::read_file(fixture(name));
    return Bytes(text.begin(), text.end());
}

// Gives exactly n bytes, so the last word may be cut off. std::mt19937 has a fixed sequence, so a
// seed stands for the same text on every run and platform. The words mix plain text, runs, and 90h
// both single and in fives, which the repeat layer has to write in its literal form.
Bytes sample(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    const char* words[] = {"zoom ", "member ", "\x90", "stowage\n", "-------- ", "\x90\x90\x90\x90\x90", "CRC "};
    Bytes out;
    while (out.size() < n) {
        // The 7 is the number of entries in words and has to change with it.
        const char* w = words[rng() % 7];
        while (*w != '\0' && out.size() < n) out.push_back(static_cast<uint8_t>(*w++));
    }
    return out;
}

// Where two byte strings part, for failure messages.
std::string first_difference(const Bytes& got, const Bytes& want) {
    // The four-iterator std::mismatch stops at the end of the shorter string. If one is a prefix
    // of the other, the reported offset is therefore the shorter size, and for equal strings it is
    // their common size.
    const auto parted = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    return "sizes " + std::to_string(got.size()) + "/" + std::to_string(want.size()) + ", first difference at " +
           std::to_string(parted.first - got.begin());
}

Bytes random_bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes data(n);
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    return data;
}

// ---- Members written by the arc peer ---------------------------------------

class ArcPeer : public ArcFiles {
protected:
    // Files of the shapes that make the peer pick each of its methods.
    std::vector<std::pair<std::string, Bytes>> originals() {
        // The generator is seeded on each call because the list is built twice in a test, once to
        // write the files and once to know what to expect. Both calls must give the same bytes.
        std::mt19937 rng(21);
        Bytes skewed;
        // Four letters drawn evenly carry about 2 bits each, with few long runs: data that gains
        // from short codes for single bytes rather than from the repeat layer.
        for (int i = 0; i < 2000; ++i) skewed.push_back(static_cast<uint8_t>("abcd"[rng() % 4]));
        Bytes runs;
        // Runs of 25 to 64 bytes. The letter changes with each run, so neighbouring runs never
        // merge into a longer one.
        for (int i = 0; i < 40; ++i) runs.insert(runs.end(), 25 + static_cast<size_t>(i), static_cast<uint8_t>('a' + i % 3));
        Bytes markers = bytes_of("A");
        markers.insert(markers.end(), 10, 0x90);
        markers.insert(markers.end(), 6, 'A');
        markers.push_back(0x90);
        // 300 copies are more than the 255 a one-byte count can hold, so the packer has to split
        // this run.
        markers.insert(markers.end(), 300, 'B');
        // These five bytes look like packed repeat data themselves. They come back unchanged only
        // if each 90h is written as a literal marker; taken as they stand, 90h 05h would expand to
        // a run.
        for (int i = 0; i < 30; ++i) markers.insert(markers.end(), {0x41, 0x90, 0x00, 0x90, 0x05});
        return {{"hello.txt", bytes_of("hello world\n")},
                {"noise.bin", random_bytes(3000, 8)},
                {"skewed.txt", skewed},
                {"runs.txt", runs},
                {"markers.bin", markers},
                {"text.txt", sample(30000, 3)},
                {"big.txt", sample(200000, 4)}};
    }

    // Returns void because the ASSERT macros need it. They leave this helper only, not the test
    // that calls it.
    void make_archives() {
        std::string names;
        for (const auto& [name, bytes] : originals()) {
            put(name, bytes);
            names += " " + name;
        }
        // Each name in the list brings its own leading space, so the list can follow the archive
        // name directly. The same files are packed twice, and the aq form makes the peer squash,
        // which adds method 9 to the methods seen.
        ASSERT_EQ(test_support::run_shell("cd '" + dir() + "' && arc a crunch.arc" + names + " >/dev/null 2>&1"), 0);
        ASSERT_EQ(test_support::run_shell("cd '" + dir() + "' && arc aq squash.arc" + names + " >/dev/null 2>&1"), 0);
    }
};

TEST_F(ArcPeer, EveryMethodThePeerWritesExtractsAndViewsExactly) {
    if (!test_support::need_tool("arc")) GTEST_SKIP() << "arc is not installed";
    make_archives();
    std::map<std::string, Bytes> expected;
    for (const auto& [name, bytes] : originals()) {
        char dos[NAME_EXT_SIZE];
        // The archive holds DOS names, so the expected bytes are filed under the DOS form of each
        // name, the same form fcb_name_text gives below.
        plain_dos_name(name.c_str(), dos);
        expected[dos] = bytes;
    }
    std::set<int> methods;
    for (const char* archive : {"CRUNCH.ARC", "SQUASH.ARC"}) {
        const std::vector<FileEntry> entries = open_archive(archive);
        ASSERT_EQ(entries.size(), expected.size()) << archive;
        for (const FileEntry& entry : entries) {
            const std::string name = fcb_name_text(entry.name);
            // Checked before expected[name] is used, since operator[] on a map would add an empty
            // entry for an unknown name and the failure would then look like a decoding error.
            ASSERT_EQ(expected.count(name), 1u) << name;
            methods.insert(entry.method);
            const arc_test::Extracted x = extract(entry);
            EXPECT_EQ(x.result, 0) << archive << " " << name;
            EXPECT_EQ(x.messages, "") << archive << " " << name << " method " << int(entry.method);
            EXPECT_TRUE(x.bytes == expected[name])
                << archive << " " << name << " method " << int(entry.method) << ": " << first_difference(x.bytes, expected[name]);
            EXPECT_EQ(x.crc, entry.crc);
            const Bytes seen = view(entry);
            EXPECT_TRUE(seen == expected[name])
                << archive << " " << name << " method " << int(entry.method) << ": " << first_difference(seen, expected[name]);
        }
    }
    // Guards the coverage of the test: if the peer chose other methods for these files, the loops
    // above could pass without ever running some decoder.
    EXPECT_EQ(methods, (std::set<int>{2, 3, 4, 8, 9}));
}

// The reference packers are what the decoders are measured against: both
// peers must accept their output as valid members.
TEST_F(ArcPeer, ReferencePackedMembersAreWhatThePeersRead) {
    const bool have_arc = test_support::need_tool("arc");
    const bool have_nomarch = test_support::need_tool("nomarch");
    // One peer is enough to go on. The test is skipped here only if both are absent.
    if (!have_arc && !have_nomarch) GTEST_SKIP() << "neither arc nor nomarch is installed";
    const Bytes text = sample(60000, 14);
    const Bytes noise = random_bytes(9000, 15);
    // Each method gives two members, one of text and one of noise, which is where the counts below
    // come from: seven methods make 14 members, six make 12.
    auto archive = [&](const std::vector<int>& methods) {
        std::vector<Member> members;
        for (int method : methods) {
            members.push_back(make_member("t" + std::to_string(method) + ".txt", method, text));
            members.push_back(make_member("n" + std::to_string(method) + ".bin", method, noise));
        }
        return arc_test::archive_of(members);
    };
    // Counts occurrences instead of just finding one, so that a single member the peer rejects
    // among many good ones is noticed.
    auto count = [](const std::string& output, const std::string& word) {
        size_t n = 0;
        for (size_t at = output.find(word); at != std::string::npos; at = output.find(word, at + 1)) ++n;
        return n;
    };
    if (have_arc) {
        put("all.arc", archive({2, 3, 5, 6, 7, 8, 9}));
        // The exit status is not looked at. The verdict is read from the peer's output, with its
        // error stream sent to the same file.
        test_support::run_shell("cd '" + dir() + "' && arc t all.arc > arc.out 2>&1");
        const std::string output = test_support::read_file(dir() + "/arc.out");
        EXPECT_EQ(count(output, "okay"), 14u) << output;
        EXPECT_NE(output.find("No errors detected"), std::string::npos) << output;
    }
    if (have_nomarch) {
        // nomarch reads no method 7.
        put("six.arc", archive({2, 3, 5, 6, 8, 9}));
        test_support::run_shell("cd '" + dir() + "' && nomarch -t six.arc > nomarch.out 2>&1");
        const std::string output = test_support::read_file(dir() + "/nomarch.out");
        // The tab is part of the search, so that an "ok" inside some other word does not count.
        EXPECT_EQ(count(output, "\tok"), 12u) << output;
    }
    // By now the peer that is installed has been checked. A failure above still fails the test,
    // and otherwise the skip tells that only half of the comparison was made.
    if (!have_arc || !have_nomarch) GTEST_SKIP() << (have_arc ? "nomarch" : "arc") << " is not installed";
}

TEST_F(ArcPeer, ThirteenMegabytesOfOneByteSquashed) {
    // The fixture was written by the peer; when it is installed the same
    // member is made afresh as well.
    std::vector<std::string> archives = {fixture("run13m.arc")};
    const bool have_arc = test_support::need_tool("arc");
    if (have_arc) {
        put("big.txt", Bytes(13000000, 'Z'));
        ASSERT_EQ(test_support::run_shell("cd '" + dir() + "' && arc aq run.arc big.txt >/dev/null 2>&1"), 0);
        archives.push_back(dir() + "/run.arc");
    }
    for (const std::string& archive : archives) {
        // Each archive is copied to the same short name that open_archive can take, so the second
        // round has to overwrite the first copy.
        std::filesystem::copy_file(archive, dir() + "/13m.arc", std::filesystem::copy_options::overwrite_existing);
        const std::vector<FileEntry> entries = open_archive("13M.ARC");
        ASSERT_EQ(entries.size(), 1u);
        ASSERT_EQ(entries[0].method, ARC_SQUASHED);
        const arc_test::Extracted x = extract(entries[0]);
        EXPECT_EQ(x.result, 0);
        EXPECT_EQ(x.messages, "");
        // The size is checked along with the count of 'Z' below. Equal numbers mean that no other
        // byte is among them. The figure is also far beyond 16 bits: a size kept in 16 bits would
        // come out as 23872.
        EXPECT_EQ(x.bytes.size(), 13000000u);
        EXPECT_EQ(std::count(x.bytes.begin(), x.bytes.end(), 'Z'), 13000000);
        const Bytes seen = view(entries[0]);
        EXPECT_EQ(seen.size(), 13000000u);
        EXPECT_EQ(messages(), "");
    }
    if (!have_arc) GTEST_SKIP() << "arc is not installed: only the committed fixture was read";
}

// ---- Committed and reference-packed members --------------------------------

TEST_F(ArcFiles, CraftedMethodsOneAndFiveToSevenExtract) {
    const Bytes plain = read_fixture("plain.txt");
    // Pins the reference text first, so that a changed copy of the fixture, for instance one with
    // other line ends, shows up here and not as four decoder failures.
    ASSERT_EQ(plain.size(), 1981u);
    put("crafted1.arc", read_fixture("crafted1.arc"));
    const std::vector<FileEntry> entries = open_archive("CRAFTED1.ARC");
    ASSERT_EQ(entries.size(), 4u);
    // In the order in which the members stand in the archive. The check for four entries above
    // keeps the index inside this array.
    const int methods[] = {5, 6, 7, 1};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].method, methods[i]);
        const arc_test::Extracted x = extract(entries[i]);
        EXPECT_EQ(x.result, 0);
        EXPECT_EQ(x.messages, "") << int(entries[i].method);
        EXPECT_EQ(x.bytes, plain) << int(entries[i].method);
        EXPECT_EQ(view(entries[i]), plain) << int(entries[i].method);
    }
}

TEST_F(ArcFiles, ReferencePackedMembersOfEveryShape) {
    // Larger than one input or output area, tables filled to the top, runs
    // of 90h and markers falling at string ends.
    const Bytes text = sample(150000, 5);
    const Bytes noise = random_bytes(70000, 6);
    std::vector<Member> members;
    for (int method : {1, 2, 3, 5, 6, 7, 8, 9}) {
        // The method number in the name keeps the names distinct and tells in a failure message
        // which decoder went wrong.
        members.push_back(make_member("T" + std::to_string(method) + ".TXT", method, text));
        members.push_back(make_member("N" + std::to_string(method) + ".BIN", method, noise));
    }
    put("ref.arc", arc_test::archive_of(members));
    const std::vector<FileEntry> entries = open_archive("REF.ARC");
    ASSERT_EQ(entries.size(), members.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // Members were added in pairs, text before noise, so even entries hold text and odd ones
        // noise.
        const Bytes& original = i % 2 == 0 ? text : noise;
        const arc_test::Extracted x = extract(entries[i]);
        EXPECT_EQ(x.result, 0);
        EXPECT_EQ(x.messages, "") << members[i].name;
        EXPECT_TRUE(x.bytes == original) << members[i].name;
        EXPECT_TRUE(view(entries[i]) == original) << members[i].name;
    }
}

TEST_F(ArcFiles, FullThirteenBitTableAndClearCodes) {
    const Bytes noise = random_bytes(120000, 12);
    Member full = make_member("FULL.BIN", 9, noise);
    Member cleared = make_member("CLEAR.BIN", 9, noise);
    // Only the packed form is replaced. Length and CRC still describe noise, which both streams
    // must decode to. With a clear after every 2500 codes the table reaches about 2750 entries and
    // starts again, so it never fills, while the codes widen and fall back to nine bits many
    // times.
    cleared.packed = arc_test::crunch_variable(noise, 13, 2500);
    put("full.arc", arc_test::archive_of({full, cleared}));
    const std::vector<FileEntry> entries = open_archive("FULL.ARC");
    ASSERT_EQ(entries.size(), 2u);
    for (const FileEntry& entry : entries) {
        const arc_test::Extracted x = extract(entry);
        EXPECT_EQ(x.messages, "");
        EXPECT_TRUE(x.bytes == noise);
    }
    // The decoder of the first, run to its end as extraction runs it.
    static LzwState lzw;
    select_member(entries[0]);
    InputArea in = input_area(archive_handle, stream_split(memory_buffer_size));
    ByteReader reader = member_reader(in);
    lzw_init(lzw, entries[0].method, reader);
    const uint8_t* text;
    // The strings are thrown away; only the state the decoder is left in matters. The loop ends
    // when a call returns no more bytes.
    while (lzw_next_string(lzw, text) > 0) {
    }
    // 8192 is one past 8191, the highest 13-bit code. A full table must stop counting there, and
    // the width must stay at 13, since a step to 14 would put every later code out of line.
    EXPECT_EQ(lzw.next_free, 8192);
    EXPECT_EQ(lzw.width, 13);
}

// ---- The repeat layer of method 8 ------------------------------------------

Member crunched_stage(const std::string& name, const Bytes& lzw_stage, const Bytes& extracted) {
    // Builds a method 8 member from the bytes that lie between its two layers. They go to the LZW
    // packer as given, without pack_repeats, so a test decides itself where markers and counts
    // stand.
    Member m;
    m.name = name;
    m.method = 8;
    // The stream of method 8 opens with its code width, ahead of the first code. Any value but 12
    // is refused by the decoder.
    m.packed = {12};
    const Bytes codes = arc_test::crunch_variable(lzw_stage, 12);
    m.packed.insert(m.packed.end(), codes.begin(), codes.end());
    // Length and CRC belong to the data after both layers are undone, not to lzw_stage.
    m.length = static_cast<uint32_t>(extracted.size());
    m.crc = arc_test::crc16_of(extracted);
    return m;
}

// A literal 90h leaves the byte that later markers repeat, in extraction
// and in the byte source alike.
TEST_F(ArcFiles, MethodEightExtractionAndViewAgreeOnALiteralMarker) {
    const Bytes stage = {0x41, 0x90, 0x00, 0x90, 0x05};
    // 41h comes out as it is, 90h 00h gives one 90h, and 90h 05h repeats the 41h, not the 90h just
    // written. The count takes in one byte already out, so 05h adds four copies: six bytes in all.
    const Bytes extracted = {0x41, 0x90, 0x41, 0x41, 0x41, 0x41};
    const Bytes viewed = extracted;
    put("m8.arc", arc_test::archive_of({crunched_stage("Q.BIN", stage, extracted)}));
    const std::vector<FileEntry> entries = open_archive("M8.ARC");
    ASSERT_EQ(entries.size(), 1u);
    const arc_test::Extracted x = extract(entries[0]);
    EXPECT_EQ(x.bytes, extracted);
    EXPECT_EQ(x.messages, "");
    EXPECT_EQ(view(entries[0]), viewed);
}

// Decoding hands out strings, and a marker may be the last byte of one. The pending marker has to
// be remembered across strings, or the 05h would come out as data.
TEST_F(ArcFiles, MethodEightMarkerTakesItsCountFromTheNextString) {
    // Codes 'A', 90h, 05h, 'B': the marker ends the second string and its
    // count starts the third.
    const Bytes stage = {0x41, 0x90, 0x05, 0x42};
    // The count of 5 includes the 41h already written, so four more follow it before 42h.
    const Bytes expanded = {0x41, 0x41, 0x41, 0x41, 0x41, 0x42};
    put("m8.arc", arc_test::archive_of({crunched_stage("R.BIN", stage, expanded)}));
    const std::vector<FileEntry> entries = open_archive("M8.ARC");
    ASSERT_EQ(entries.size(), 1u);
    const arc_test::Extracted x = extract(entries[0]);
    EXPECT_EQ(x.bytes, expanded);
    EXPECT_EQ(x.messages, "");
    EXPECT_EQ(view(entries[0]), expanded);
}

// ---- CRC, sizes, write failures --------------------------------------------

TEST_F(ArcFiles, StoredMembersEmptyWrongCrcAndAreaSized) {
    Member empty = make_member("EMPTY", 2, {});
    Member wrong = make_member("WRONG.TXT", 2, bytes_of("stored with a wrong CRC"));
    // XOR with a value other than zero changes the CRC whatever it was, so the mismatch is
    // certain.
    wrong.crc ^= 0x1234;
    // Two output areas exactly: the last flush writes nothing.
    const Bytes two_areas = random_bytes(2 * (memory_buffer_size - stream_split(memory_buffer_size)), 13);
    // Input takes the first stream_split bytes of the buffer and output the rest, so the size is
    // worked out from the buffer and follows it if that changes.
    Member exact = make_member("EXACT.BIN", 2, two_areas);
    put("s.arc", arc_test::archive_of({empty, wrong, exact}));
    const std::vector<FileEntry> entries = open_archive("S.ARC");
    ASSERT_EQ(entries.size(), 3u);

    arc_test::Extracted x = extract(entries[0]);
    EXPECT_EQ(x.result, 0);
    EXPECT_TRUE(x.bytes.empty());
    // The CRC starts from 0, so a member without data has CRC 0 and passes the check.
    EXPECT_EQ(x.crc, 0);
    EXPECT_EQ(x.messages, "");

    x = extract(entries[1]);
    EXPECT_EQ(x.result, EXTRACT_CRC_DIFFERS);
    // The CRC is known only once all data is out, so the bytes are written in full even though the
    // result reports a difference.
    EXPECT_EQ(x.bytes, bytes_of("stored with a wrong CRC"));
    EXPECT_EQ(x.messages, crc_failed);

    x = extract(entries[2]);
    EXPECT_EQ(x.result, 0);
    EXPECT_TRUE(x.bytes == two_areas);
    EXPECT_EQ(x.messages, "");
}

TEST_F(ArcFiles, FullDiskEndsTheExtractionWithoutAMessage) {
    std::filesystem::create_directory(dir() + "/small");
    setenv("TOLVANE_DRIVE_D", (dir() + "/small").c_str(), 1);
    setenv("TOLVANE_DRIVE_D_SIZE", "8K", 1);
    std::string error;
    // The drive variables have to be set before this call, which makes the platform take up the
    // new drive and its size.
    ASSERT_EQ(platform_reinit_for_tests(error), 0) << error;
    // 100000 bytes against a drive of 8K: each of the three methods runs out of space long before
    // its member ends.
    const Bytes text = sample(100000, 7);
    put("big.arc", arc_test::archive_of({make_member("A.TXT", 9, text), make_member("B.TXT", 2, text),
                                         make_member("C.TXT", 8, text)}));
    const std::vector<FileEntry> entries = open_archive("BIG.ARC");
    ASSERT_EQ(entries.size(), 3u);
    for (const FileEntry& entry : entries) {
        int out = -1;
        ASSERT_EQ(dos_create("D:\\OUT.BIN", 0, out), DOS_OK);
        select_member(entry);
        EXPECT_EQ(extract_member(zoom_decoder, out, entry), EXTRACT_WRITE_FAILED) << int(entry.method);
        dos_close(out);
        // Gives the space back, so that the next method starts on an empty drive and meets the
        // full disk in the middle of its own output.
        dos_delete("D:\\OUT.BIN");
        // The return value alone tells of the failure. In particular, no CRC message may follow
        // for data that was never completely written.
        EXPECT_EQ(messages(), "");
    }
    // The environment belongs to the whole process, so the variables are taken out again for the
    // tests that run after this one.
    unsetenv("TOLVANE_DRIVE_D");
    unsetenv("TOLVANE_DRIVE_D_SIZE");
}

// ---- Damaged members --------------------------------------------------------

struct Damage {
    const char* what;
    Member member;
    Bytes original;   // what the member would have held
    std::string messages;
};

// Swaps the packed bytes but keeps the length and CRC of the good data, so the decoded result can
// no longer match them. The member is taken by value, which leaves the caller's copy whole for
// further cases.
Member with_packed(Member m, Bytes packed) {
    m.packed = std::move(packed);
    return m;
}

// keep must not exceed the present size, as resize would then add zero bytes instead of cutting.
Member cut(Member m, size_t keep) {
    m.packed.resize(keep);
    return m;
}

TEST_F(ArcFiles, DamagedMembersEndWithTheirMessage) {
    const Bytes text = sample(5000, 9);
    const Member m8 = make_member("M8.TXT", 8, text);
    const Member m9 = make_member("M9.TXT", 9, text);
    Bytes width13 = m8.packed;
    // The first byte is the code width. The codes behind it stay as they were, so it is the width
    // alone that gets the member refused.
    width13[0] = 13;
    const Bytes abcd = bytes_of("ABCD");
    // 'B' defines code 257 and 'C' defines 258, so the fourth code may be 259 at most. 400 names
    // nothing, and decoding ends with "ABC", one byte short of the original.
    const Member undefined = with_packed(make_member("U.TXT", 9, abcd), arc_test::pack_codes({'A', 'B', 'C', 400}, 13));
    // The clear empties the table, so after 'C' the first free code is 257 again. 259 lies two
    // past it, and decoding ends with "ABC".
    const Member loop = with_packed(make_member("L.TXT", 9, abcd), arc_test::pack_codes({'A', 'B', 256, 'C', 259}, 13));
    // The two width cases give two messages: the decoder's own, then the CRC failure, as
    // extraction still finishes with no data. An empty stream has no width byte, and the -1 that
    // stands for the end of data appears as the number of bits.
    const std::vector<Damage> cases = {
        {"method 9 cut short", cut(m9, m9.packed.size() / 2), text, crc_failed},
        {"method 8 cut short", cut(m8, m8.packed.size() / 3), text, crc_failed},
        {"method 5 cut short", cut(make_member("M5.TXT", 5, text), 100), text, crc_failed},
        {"method 7 cut short", cut(make_member("M7.TXT", 7, text), 101), text, crc_failed},
        {"method 3 cut short", cut(make_member("M3.TXT", 3, text), 1000), text, crc_failed},
        {"code not yet defined", undefined, abcd, crc_failed},
        {"code past the first free one after a clear", loop, abcd, crc_failed},
        {"method 8 packed with 13 bits", with_packed(m8, width13), text,
         "\a\nFile packed with 13 bits, I can only handle 12\n" + crc_failed},
        {"method 8 empty", with_packed(m8, {}), text, "\a\nFile packed with -1 bits, I can only handle 12\n" + crc_failed},
    };
    for (const Damage& d : cases) {
        put("bad.arc", arc_test::archive_of({d.member}));
        const std::vector<FileEntry> entries = open_archive("BAD.ARC");
        ASSERT_EQ(entries.size(), 1u) << d.what;
        const arc_test::Extracted x = extract(entries[0]);
        EXPECT_EQ(x.result, EXTRACT_CRC_DIFFERS) << d.what;
        EXPECT_EQ(x.messages, d.messages) << d.what;
        // Being shorter and, by the next check, a prefix of the original means that decoding
        // stopped at the damage and made up nothing after it.
        EXPECT_LT(x.bytes.size(), d.original.size()) << d.what;
        EXPECT_TRUE(std::equal(x.bytes.begin(), x.bytes.end(), d.original.begin())) << d.what;
        // Viewing never checks the CRC.
        const Bytes seen = view(entries[0]);
        EXPECT_TRUE(seen == x.bytes) << d.what;
        // Searches for the CRC text instead of expecting silence, because the width message of
        // method 8 comes from the decoder and may appear in viewing too.
        EXPECT_EQ(messages().find("CRC"), std::string::npos) << d.what;
    }
}

// Node 0 holds 'A' (branch 0) and the end symbol (branch 1).
Member squeezed_a(uint32_t length, uint8_t bits) {
    Member m;
    m.name = "A.TXT";
    m.method = 4;
    // Codes are taken from the lowest bit up. In 20h the five low bits are 0, giving five 'A', and
    // the sixth is 1, the end symbol.
    m.packed = {0x01, 0x00, 0xBE, 0xFF, 0xFF, 0xFE, bits};
    m.length = length;
    // The CRC is that of five 'A' whatever length says, so a wrong length field shows as a CRC
    // failure.
    m.crc = arc_test::crc16_of(Bytes(5, 'A'));
    return m;
}

TEST_F(ArcFiles, SqueezedMemberEndsAtItsLength) {
    // Decoding ends at the end symbol or at the length field, whichever comes first. With length 3
    // two codes are left unread, and the CRC of "AAA" does not match the one stored for five.
    struct Case {
        const char* what;
        Member member;
        size_t extracted;
        std::string messages;
    } cases[] = {
        {"end symbol after five codes", squeezed_a(5, 0x20), 5, ""},
        // The last byte of the stream, which held the end symbol, was lost:
        // the zero bits that remain would read as three more 'A'.
        {"end symbol lost", squeezed_a(5, 0x00), 5, ""},
        {"length field too short", squeezed_a(3, 0x20), 3, crc_failed},
    };
    for (const Case& c : cases) {
        put("sq.arc", arc_test::archive_of({c.member}));
        const std::vector<FileEntry> entries = open_archive("SQ.ARC");
        ASSERT_EQ(entries.size(), 1u) << c.what;
        const arc_test::Extracted x = extract(entries[0]);
        EXPECT_EQ(x.bytes, Bytes(c.extracted, 'A')) << c.what;
        EXPECT_EQ(x.messages, c.messages) << c.what;
        EXPECT_EQ(view(entries[0]), Bytes(c.extracted, 'A')) << c.what;
    }
}

TEST_F(ArcFiles, ArchiveEndingInsideAMember) {
    const Bytes text = sample(40000, 10);
    for (int method : {2, 3, 8, 9}) {
        Bytes archive = arc_test::archive_of({make_member("CUT.TXT", method, text)}, false);
        // Takes the end off the packed data while the header keeps the full packed size, so the
        // file ends when the member still has bytes to come.
        archive.resize(archive.size() - 300);
        put("cut.arc", archive);
        const std::vector<FileEntry> entries = open_archive("CUT.ARC");
        ASSERT_EQ(entries.size(), 1u);
        const arc_test::Extracted x = extract(entries[0]);
        EXPECT_EQ(x.result, EXTRACT_CRC_DIFFERS);
        EXPECT_EQ(x.messages, crc_failed) << method;
        EXPECT_TRUE(std::equal(x.bytes.begin(), x.bytes.end(), text.begin())) << method;
    }
}

// Squeezed members decoded side by side with another squeezed member and
// with a crunched one, a block at a time from each in turn: each gives its
// own data, and a squeezed one its length.
TEST_F(ArcFiles, SqueezedMembersDecodedBesideAnotherGiveTheirOwnData) {
    if (!test_support::need_tool("arc")) GTEST_SKIP() << "arc is not installed";
    std::mt19937 rng(7);
    Bytes skewed;
    Bytes other;
    for (int i = 0; i < 4000; ++i) skewed.push_back(static_cast<uint8_t>("abcd"[rng() % 4]));
    // Half of these letters are 'e', a quarter 'g' and an eighth each 'f' and 'h', so their codes
    // differ in length, unlike those of the evenly drawn "abcd". With two such different trees, a
    // tree shared by the decoders would garble one of the members.
    for (int i = 0; i < 3000; ++i) other.push_back(static_cast<uint8_t>("eeeefggh"[rng() % 8]));
    put("a.txt", skewed);
    put("b.txt", other);
    // The peer keeps its members in the order of their names.
    ASSERT_EQ(test_support::run_shell("cd '" + dir() + "' && arc a sq.arc a.txt b.txt >/dev/null 2>&1"), 0);
    const std::vector<FileEntry> peer = open_archive("SQ.ARC");
    ASSERT_EQ(peer.size(), 2u);
    // The peer picks the method itself. Had it picked another, the test would pass without
    // touching the squeezed decoder.
    ASSERT_EQ(peer[0].method, ARC_SQUEEZED);
    ASSERT_EQ(peer[1].method, ARC_SQUEEZED);
    const Bytes whole = get("sq.arc");
    // Cuts the packed bytes of a member out of the archive by the offset and size in its entry, so
    // that they can be fed from memory.
    const auto packed = [&whole](const FileEntry& entry) {
        const auto start = whole.begin() + static_cast<ptrdiff_t>(entry.data_offset);
        return Bytes(start, start + static_cast<ptrdiff_t>(entry.packed_size));
    };
    const Bytes text = bytes_of(std::string(2000, 'q') + "crunched beside a squeezed member\n");
    for (const bool both_squeezed : {true, false}) {
        arc_test::MemoryMember first(packed(peer[0]));
        arc_test::MemoryMember second(both_squeezed ? packed(peer[1]) : arc_test::pack_member(ARC_CRUNCHED, text));
        // A squeezed member is started with the peer's own entry, since its decoding ends at the
        // size given there. For the crunched one an entry made from the method alone will do.
        member_start(zoom_decoder, peer[0], first.reader());
        member_start(arc_test::other_decoder, both_squeezed ? peer[1] : arc_test::member_entry(ARC_CRUNCHED),
                     second.reader());
        const Bytes& second_data = both_squeezed ? other : text;
        // The limits are twice the real sizes, so a decoder that runs past its end is stopped, yet
        // still gives enough extra bytes to fail the comparison.
        const std::array<Bytes, 2> got = arc_test::read_interleaved(
            zoom_decoder, arc_test::other_decoder, {2 * skewed.size(), 2 * second_data.size()}, both_squeezed ? 3 : 4);
        EXPECT_TRUE(got[0] == skewed) << got[0].size() << " bytes of " << skewed.size();
        EXPECT_TRUE(got[1] == second_data) << got[1].size() << " bytes of " << second_data.size();
    }
}

TEST_F(ArcFiles, SqueezedMemberCutShortNeverReadsTheNextMember) {
    if (!test_support::need_tool("arc")) GTEST_SKIP() << "arc is not installed";
    std::mt19937 rng(5);
    Bytes skewed;
    for (int i = 0; i < 4000; ++i) skewed.push_back(static_cast<uint8_t>("abcd"[rng() % 4]));
    put("sk.txt", skewed);
    ASSERT_EQ(test_support::run_shell("cd '" + dir() + "' && arc a sq.arc sk.txt >/dev/null 2>&1"), 0);
    std::vector<ArcHeader> headers;
    const std::vector<FileEntry> peer = open_archive("SQ.ARC", &headers);
    ASSERT_EQ(peer.size(), 1u);
    ASSERT_EQ(peer[0].method, ARC_SQUEEZED);
    const Bytes whole = get("sq.arc");
    Member squeezed;
    squeezed.name = "SK.TXT";
    squeezed.method = 4;
    // The member is the first in its archive, so its data starts right after one header. Half of
    // it is kept, while size and CRC below remain those of the whole.
    squeezed.packed.assign(whole.begin() + ARC_HEADER_SIZE, whole.begin() + ARC_HEADER_SIZE + peer[0].packed_size / 2);
    squeezed.length = peer[0].size;
    squeezed.crc = peer[0].crc;
    // What follows the cut looks like more squeezed data: 'a' codes.
    Member next = make_member("NEXT.BIN", 2, Bytes(5000, 0x00));
    // The second member is stored, so its 5000 zero bytes lie in the file unchanged, directly
    // behind the cut. Their 40000 bits are far more than the missing half would need.
    put("two.arc", arc_test::archive_of({squeezed, next}));
    const std::vector<FileEntry> entries = open_archive("TWO.ARC");
    ASSERT_EQ(entries.size(), 2u);
    const arc_test::Extracted x = extract(entries[0]);
    EXPECT_EQ(x.messages, crc_failed);
    // Zeros read from the next member would decode to a long run and reach
    // the member's length; the last refill may add a few stray bytes.
    EXPECT_LT(x.bytes.size(), skewed.size() * 3 / 4);
    // Half of the packed data holds roughly 2000 of the 4000 letters, so the result must lie
    // between 1000 and 3000. The lower bound also leaves ample room for the 16 bytes taken off
    // below.
    EXPECT_GT(x.bytes.size(), skewed.size() / 4);
    const size_t stray = 16;
    EXPECT_TRUE(std::equal(x.bytes.begin(), x.bytes.end() - stray, skewed.begin()));
    // Decoding spent the member's budget and read nothing beyond it.
    uint64_t left = 1;
    // left starts at 1, so the check for 0 below can pass only if view really stored the remaining
    // budget in it.
    EXPECT_TRUE(view(entries[0], &left) == x.bytes);
    EXPECT_EQ(left, 0u);
}

}   // namespace
