// FCB parsing, wildcard matching, name texts, sizes in K and date texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/names.h"
#include "core/store.h"
#include "platform/dos.h"

namespace {

// Pins the exact results of the name, size and date helpers, largely through tables whose rows
// show the edges of one rule each. The fixture calls platform_init once, before the first test of
// the suite, and stops the setup with its error text if that fails. fcb_of, dos_date and dos_time
// turn readable input into the raw forms under test, an 11-byte name field and packed date and
// time words. The loops label a mismatch with the input where the expected text alone would not
// tell which row failed.
class NamesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_EQ(platform_init(error), 0) << error;
    }
};

// The field has no terminator, so the string is built with an explicit length of 11; padding
// spaces therefore count in comparisons. The return code of parse_to_fcb is handed back only when
// a pointer is given.
std::string fcb_of(const char* text, int* result = nullptr) {
    char fcb[11];
    const int r = parse_to_fcb(fcb, text);
    if (result != nullptr) *result = r;
    return std::string(fcb, 11);
}

// Eight name and three extension positions are upper-cased and space-padded; surplus characters
// are dropped, so "longfilename.text" gives LONGFILE and TEX. A '*' fills the rest of its own part
// with '?': "a*.c" becomes A and seven '?'. An empty name part returns 1, yet the field is still
// filled, as ".txt" shows.
TEST_F(NamesTest, ParseToFcbFillsNameAndExtension) {
    struct Case {
        const char* text;
        const char* fcb;
        int result;
    } cases[] = {
        {"readme.txt", "README  TXT", 0},
        {"*.*", "???????????", 0},
        {"*.bak", "????????BAK", 0},
        {"a*.c", "A???????C  ", 0},
        {"longfilename.text", "LONGFILETEX", 0},
        {"x", "X          ", 0},
        {"C:ab.c", "AB      C  ", 0},
        {"", "           ", 1},
        {".txt", "        TXT", 1},
        {"ab?d.?x", "AB?D    ?X ", 0},
        {"name.ext junk", "NAME    EXT", 0},
    };
    for (const Case& c : cases) {
        // The first check fills result for the second; -1 is neither of the expected codes.
        int result = -1;
        EXPECT_EQ(fcb_of(c.text, &result), c.fcb) << c.text;
        EXPECT_EQ(result, c.result) << c.text;
    }
}

// Drives count from 0 for A, so C is 2 and Z is 25. The characters @ [ ` { sit directly beside the
// two letter ranges in ASCII and catch a bound that is off by one. The colon must be the second
// character, which rules out "CD:".
TEST_F(NamesTest, DriveOfPathTakesALetterAndAColon) {
    // clang-format off
    struct Case {
        const char* path;
        int drive;
    } cases[] = {
        {"C:", 2}, {"c:\\sub", 2}, {"a:x.txt", 0}, {"Z:", 25}, {"z:", 25},
        {"1:", -1}, {"@:", -1}, {"[:", -1}, {"`:", -1}, {"{:", -1},
        {"C", -1}, {"", -1}, {"CD:", -1}, {"\\C:", -1},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(drive_of_path(c.path), c.drive) << c.path;
}

// The drive alone makes the result 1; the name behind it is parsed all the same.
TEST_F(NamesTest, ParseToFcbRefusesAnUnmappedDrive) {
    int result = 0;
    EXPECT_EQ(fcb_of("Q:file.txt", &result), "FILE    TXT");
    EXPECT_EQ(result, 1);
}

TEST_F(NamesTest, WildcardMatchComparesElevenPositions) {
    EXPECT_EQ(wildcard_match("????????TXT", "README  TXT"), 1);
    EXPECT_EQ(wildcard_match("????????TXT", "README  TX "), 0);
    EXPECT_EQ(wildcard_match("README  ???", "README     "), 1);
    EXPECT_EQ(wildcard_match("READ    ???", "README  TXT"), 0);
    // Name bytes are compared with bit 7 cleared.
    char marked[12] = "README  TXT";
    // Index 8 is the first extension byte, where the name field of an entry can carry a flag in
    // bit 7.
    marked[8] = static_cast<char>('T' | 0x80);
    EXPECT_EQ(wildcard_match("README  TXT", marked), 1);
}

// The dot is written only when the extension is not blank, which keeps MAKEFILE, "." and ".." free
// of an extra one.
TEST_F(NamesTest, EntryNameTextDropsPaddingAndBitSeven) {
    FileEntry entry{};
    // clang-format off
    struct Case {
        const char* fcb;
        const char* text;
    } cases[] = {
        {"README  TXT", "README.TXT"}, {"MAKEFILE   ", "MAKEFILE"}, {".          ", "."},
        {"..         ", ".."},         {"A       B  ", "A.B"},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::memcpy(entry.name, c.fcb, 11);
        EXPECT_EQ(entry_name_text(entry), c.text);
    }
    std::memcpy(entry.name, "DATA    ARC", 11);
    entry.name[8] = static_cast<char>('A' | 0x80);
    EXPECT_EQ(entry_name_text(entry), "DATA.ARC");
}

// The result is in K but a multiple of the unit: 2049 bytes at unit 2 need two blocks of 2048,
// hence 4. The largest 32-bit size must give 4194304; adding 2047 to it in 32 bits before dividing
// would wrap round to a tiny figure.
TEST_F(NamesTest, SizeInKRoundsUpToWholeUnits) {
    // clang-format off
    struct Case {
        uint32_t bytes;
        int unit;
        int32_t k;
    } cases[] = {
        {0, 2, 0},         {1, 2, 2},           {2048, 2, 2},           {2049, 2, 4},
        {1025, 1, 2},      {1024, 1, 1},        {200000000, 1, 195313}, {200000000, 2, 195314},
        {0xFFFFFFFFu, 2, 4194304},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(size_in_k(c.bytes, c.unit), c.k) << c.bytes << " unit " << c.unit;
}

// The day takes bits 0 to 4, the month bits 5 to 8 and the years since 1980 the bits above: 22 Dec
// 2026 is 46 * 512 + 12 * 32 + 22 = 23958. Arguments are not range-checked.
uint16_t dos_date(int year, int month, int day) { return static_cast<uint16_t>((year - 1980) * 512 + month * 32 + day); }
// Minutes start at bit 5 and hours at bit 11, with the seconds bits left zero: 13:05 is 26784.
uint16_t dos_time(int hour, int minute) { return static_cast<uint16_t>(hour * 2048 + minute * 32); }

// Hour 0 shows as 12 with 'a' and hour 12 as 12 with 'p'; day and hour are padded to two columns,
// and the year keeps its last two digits.
TEST_F(NamesTest, DateTimeTextShowsTwelveHourClock) {
    struct Case {
        uint16_t time, date;
        const char* text;
    } cases[] = {
        {dos_time(0, 0), dos_date(1980, 1, 1), " 1 Jan 80  12:00a"},
        {dos_time(23, 59), dos_date(1999, 12, 31), "31 Dec 99  11:59p"},
        {dos_time(12, 0), dos_date(2000, 2, 29), "29 Feb 00  12:00p"},
        {dos_time(13, 5), dos_date(1987, 9, 13), "13 Sep 87   1:05p"},
        {dos_time(11, 30), dos_date(2026, 12, 22), "22 Dec 26  11:30a"},
    };
    for (const Case& c : cases) EXPECT_EQ(date_time_text({.time = c.time, .date = c.date}), c.text);
}

TEST_F(NamesTest, PathPieces) {
    EXPECT_STREQ(last_component("C:\\DIR\\FILE.TXT"), "FILE.TXT");
    EXPECT_STREQ(last_component("A:X"), "X");
    EXPECT_STREQ(last_component("dir/"), "");
    EXPECT_STREQ(last_component("plain"), "plain");
    EXPECT_EQ(last_of_set("\\/:", "a\\b/c"), 3);
    EXPECT_EQ(last_of_set("\\/:", "abc"), -1);
    EXPECT_EQ(any_of_set("*?", "ab?c*"), 4);   // the set's order decides, not the text's
    EXPECT_EQ(any_of_set("*?", "abc"), -1);

    struct Join {
        const char* dir;
        const char* joined;
    } joins[] = {{"", "F.C"}, {"A:", "A:F.C"}, {"SUB", "SUB\\F.C"}, {"SUB\\", "SUB\\F.C"}, {"x/", "x/F.C"}};
    // join_path changes dir in place and adds a backslash only if dir is non-empty and does not
    // already end in a separator or a drive colon.
    for (const Join& j : joins) {
        std::string dir = j.dir;
        join_path(dir, "F.C");
        EXPECT_EQ(dir, j.joined);
    }
}

// The spelling alone settles these: even "..\*.BAK", wildcard and all, counts as a directory
// because it starts with a path up, whereas an empty path does not.
TEST_F(NamesTest, IsDirectoryWithoutDiskLookups) {
    for (const char* text : {"A:", "c:", "C:\\", "x:/", "\\", "/", ".", "..", "..\\*.BAK"}) {
        std::string path = text;
        EXPECT_EQ(is_directory(path), 1) << text;
    }
    std::string empty;
    EXPECT_EQ(is_directory(empty), 0);
}

// The text a command goes on with after asking is_directory: one separator
// off its end, but never off a drive, a root or a path up.
TEST_F(NamesTest, CutTrailingSeparatorKeepsRootsAndPathsUp) {
    struct Case {
        const char* path;
        const char* cut;
    } cases[] = {
        {"SUB\\", "SUB"},
        {"SUB/", "SUB"},
        {"A:SUB\\", "A:SUB"},
        {"SUB\\\\", "SUB\\"},
        {"SUB", "SUB"},
        {"", ""},
        {"\\", "\\"},
        {"/", "/"},
        {"C:\\", "C:\\"},
        {"x:/", "x:/"},
        {"A:", "A:"},
        {"..\\", "..\\"},
        {"..\\SUB\\", "..\\SUB\\"},
        {".", "."},
    };
    // Only one separator goes, so a doubled one leaves the other. Anything starting with ".."
    // stays whole, including "..\SUB\".
    for (const Case& c : cases) {
        std::string path = c.path;
        cut_trailing_separator(path);
        EXPECT_EQ(path, c.cut) << c.path;
    }
}

// Directories and drive go first, then characters unfit for a plain name are dropped, and what
// remains is upper-cased and cut to 8 and 3. A second dot ends the extension: "archive.tar.gz"
// gives ARCHIVE.TAR. If no base name survives, as in "*?.c" or ".profile", the whole name becomes
// NONAME.
TEST_F(NamesTest, NamesFromDataBecomePlainDosNames) {
    // clang-format off
    const struct {
        // Some literals are split after a hex escape because a following letter such as 'c' would
        // otherwise be read as another hex digit.
        const char* stored;
        const char* plain;
    } cases[] = {
        {"README.TXT", "README.TXT"},
        {"readme.txt", "README.TXT"},
        {"README", "README"},
        {"..\\..\\AUTOEXEC.BAT", "AUTOEXEC.BAT"},
        {"C:\\X", "X"},
        {"C:X.DAT", "X.DAT"},
        {"C:\\DOS\\X.COM", "X.COM"},
        {"/etc/passwd", "PASSWD"},
        {"dir/sub/", "NONAME"},
        {"SUB\\", "NONAME"},
        {"", "NONAME"},
        {".", "NONAME"},
        {"..", "NONAME"},
        {".profile", "NONAME"},
        {"\x01\x02", "NONAME"},
        {"a\tb\x7f" "c.t\nx", "ABC.TX"},
        {"\x1b[2J.TXT", "2J.TXT"},
        {"\xe9t\xe9.txt", "T.TXT"},
        {"verylongname.text", "VERYLONG.TEX"},
        {"archive.tar.gz", "ARCHIVE.TAR"},
        {"*?.c", "NONAME"},
        {"?X?.C*", "X.C"},
        {"name.", "NAME"},
        {"A B.C D", "AB.CD"},
        {"a b+c.d", "ABC.D"},
        {"$FILE~1.(X)", "$FILE~1.(X)"},
    };
    // clang-format on
    for (const auto& c : cases) {
        char plain[NAME_EXT_SIZE];
        plain_dos_name(c.stored, plain);
        EXPECT_STREQ(plain, c.plain) << c.stored;
    }
}

TEST_F(NamesTest, PrintableNamesHideControlBytes) {
    // clang-format off
    const struct {
        const char* stored;
        // This size includes the terminator: 13 leaves room for 12 characters.
        size_t size;
        const char* shown;
    } cases[] = {
        {"A\x07" "B\x7f.T\x1bT", 13, "A?B?.T?T"},
        {"ABCDEFGHIJKLMNOP", 13, "ABCDEFGHIJKL"},
        {"\x9b[2J", 13, "?[2J"},        // ESC once bit 7 is taken for reverse video
        {"caf\xe9", 13, "caf\xe9"},
        {"", 13, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        char shown[64];
        printable_name(c.stored, shown, c.size);
        EXPECT_STREQ(shown, c.shown) << c.stored;
    }
}

// Malformed UTF-8 gives one '?' per byte, but a well-formed control or override gives one for the
// whole character. A name that is too wide keeps a column for the ellipsis: "ab" and two wide
// characters in 4 columns stop after "ab", since one wide character would fill all 4, so the width
// is 3.
TEST_F(NamesTest, HostNamesForTheTerminalShowNoControlsAndFitTheirColumns) {
    // Text is appended after what `out` holds; the result is the columns taken.
    // clang-format off
    struct Case {
        const char* host;
        int columns;
        const char* shown;
        int width;
    } cases[] = {
        {"plain name.txt", 20, "plain name.txt", 14},
        {"a\x1b[2Jb\tc\x7f", 20, "a?[2Jb?c?", 9},
        {"caf\xe9 menu.txt", 20, "caf? menu.txt", 13},            // Latin-1, no UTF-8
        {"\xc3\xa9t\xc3\xa9", 20, "\xc3\xa9t\xc3\xa9", 3},     // UTF-8 as it is
        {"x\xc2\x9b" "2J", 20, "x?2J", 4},                        // C1 CSI, encoded
        {"\xe2\x80\xae" "txt.exe", 20, "?txt.exe", 8},             // right-to-left override
        {"\xc0\xaf|\xed\xa0\x80|\xf4\x90\x80\x80", 20, "??|???|????", 11},   // overlong, surrogate, too high
        {"end\xe2\x82", 20, "end??", 5},                         // cut short
        {"\xe6\x97\xa5\xe6\x9c\xac", 20, "\xe6\x97\xa5\xe6\x9c\xac", 4},   // two wide characters
        {"abcde", 5, "abcde", 5},
        {"abcdefghij", 5, "abcd\xe2\x80\xa6", 5},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 5, "\xe6\x97\xa5\xe6\x9c\xac\xe2\x80\xa6", 5},
        {"ab\xe6\x97\xa5\xe6\x9c\xac", 4, "ab\xe2\x80\xa6", 3},   // the wide one leaves no room for the ellipsis
        {"a\x1b" "bcdef", 3, "a?\xe2\x80\xa6", 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::string out = "<";
        EXPECT_EQ(terminal_name_text(c.host, c.columns, out), c.width) << c.host;
        EXPECT_EQ(out, std::string("<") + c.shown) << c.host;
    }
}

}   // namespace
