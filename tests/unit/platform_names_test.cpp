// The pure rules of the platform layer: which host names DOS shows as they
// are, the VFAT-style aliases of the others, and DOS date packing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/test_hooks.h"

namespace {

// The letters change and nothing else does: the neighbours of each range,
// bytes with bit 7 (as char, below zero, and as unsigned char), key codes
// above a byte, the end value -1.
TEST(PlatformNames, AsciiCaseChangesLettersOnly) {
    // clang-format off
    const struct {
        // The input is an int, not a char, so that the table can hold values no char has, such as
        // 0x161 and -1.
        int c;
        int upper;
        int lower;
    } cases[] = {
        {'a', 'A', 'a'}, {'z', 'Z', 'z'}, {'A', 'A', 'a'}, {'Z', 'Z', 'z'}, {'m', 'M', 'm'},
        {'@', '@', '@'}, {'[', '[', '['}, {'`', '`', '`'}, {'{', '{', '{'}, {'0', '0', '0'}, {'~', '~', '~'},
        {0xE1, 0xE1, 0xE1}, {0xC1, 0xC1, 0xC1}, {0x100 + 'a', 0x100 + 'a', 0x100 + 'a'}, {-1, -1, -1},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(ascii_upper(c.c), c.upper) << c.c;
        EXPECT_EQ(ascii_lower(c.c), c.lower) << c.c;
        // Only values from 0 to 0xFF go on to the narrow overloads. A cast to a byte would turn
        // 0x161 into 'a', which does change case, and -1 into 0xFF, so the expected columns would
        // no longer apply.
        if (c.c < 0 || c.c > 0xFF) continue;
        const auto byte = static_cast<unsigned char>(c.c);
        EXPECT_EQ(ascii_upper(byte), static_cast<unsigned char>(c.upper)) << c.c;
        EXPECT_EQ(ascii_upper(static_cast<char>(byte)), static_cast<char>(c.upper)) << c.c;
        EXPECT_EQ(ascii_lower(static_cast<char>(byte)), static_cast<char>(c.lower)) << c.c;
    }
    EXPECT_EQ(ascii_upper("Read.Me~1 \xe9z"), "READ.ME~1 \xe9Z");
    EXPECT_EQ(ascii_lower("Read.Me~1 \xc9Z"), "read.me~1 \xc9z");
}

// `shown[i]` is the DOS name expected for `hosts[i]`: results keep the order of the input even
// where the numbers follow another order.
struct AliasCase {
    const char* what;
    std::vector<std::string> hosts;
    std::vector<std::string> shown;
};

// Numbers go by byte order, not by position: in {"readme", "README"} the second name gets ~1,
// because 'R' (0x52) sorts before 'r' (0x72). The base drops its inner dots, so "v1.2.3" splits
// into "v1.2" and "3" and gives V12~1.3.
TEST(PlatformNames, AliasTable) {
    // clang-format off
    const AliasCase cases[] = {
        {"valid names are upper-cased", {"readme.txt", "A.B", "x"}, {"README.TXT", "A.B", "X"}},
        {"long name with a blank", {"Annual Report.docx"}, {"ANNUAL~1.DOC"}},
        {"case collision: both get aliases in byte order", {"readme", "README"}, {"README~2", "README~1"}},
        {"collision with an extension", {"Notes.TXT", "notes.txt", "other.txt"},
         {"NOTES~1.TXT", "NOTES~2.TXT", "OTHER.TXT"}},
        {"same six characters count up", {"longfilename2.txt", "longfilename1.txt"},
         {"LONGFI~2.TXT", "LONGFI~1.TXT"}},
        {"several dots: extension after the last", {"archive.tar.gz", "v1.2.3"}, {"ARCHIV~1.GZ", "V12~1.3"}},
        {"a shown name is never reused", {"annual~1.doc", "Annual Report.docx"}, {"ANNUAL~1.DOC", "ANNUAL~2.DOC"}},
        {"leading dot is dropped", {".bashrc", ".config.old"}, {"BASHRC~1", "CONFIG~1.OLD"}},
        {"trailing dot or long extension", {"foo.", "abc.defg"}, {"FOO~1", "ABC~1.DEF"}},
        {"refused characters are skipped", {"a+b=c.t;t", "x y", "caf\xc3\xa9.txt"},
         {"ABC~1.TT", "XY~1", "CAF~1.TXT"}},
        {"extension only characters DOS refuses", {"name.+++"}, {"NAME~1"}},
    };
    // clang-format on
    for (const AliasCase& c : cases)
        EXPECT_EQ(dos_names_for(c.hosts), c.shown) << c.what;
}

// Tail and base share eight characters. "~9" leaves six for LONGFI, "~10" leaves five, hence
// LONGF~10.
TEST(PlatformNames, NumbersPastNineShortenTheBase) {
    std::vector<std::string> hosts;
    // The letters a to k make the input order the sorted order too, so index i is expected to
    // carry number i + 1.
    for (int i = 0; i < 11; ++i)
        hosts.push_back("longfilename" + std::string(1, char('a' + i)) + ".txt");
    std::vector<std::string> shown = dos_names_for(hosts);
    EXPECT_EQ(shown[0], "LONGFI~1.TXT");
    EXPECT_EQ(shown[8], "LONGFI~9.TXT");
    EXPECT_EQ(shown[9], "LONGF~10.TXT");
    EXPECT_EQ(shown[10], "LONGF~11.TXT");
}

TEST(PlatformNames, AliasesAreStable) {
    // The same directory gives the same aliases whatever order the host
    // reports, and a name that sorts later does not renumber earlier ones.
    std::vector<std::string> a = {"report zeta.txt", "report alpha.txt", "report beta.txt"};
    // The same three names as in `a`, moved round. "report zeta.txt" stands at index 0 there and
    // at 1 here, and has REPORT~3.TXT in both.
    std::vector<std::string> b = {"report beta.txt", "report zeta.txt", "report alpha.txt"};
    EXPECT_EQ(dos_names_for(a), (std::vector<std::string>{"REPORT~3.TXT", "REPORT~1.TXT", "REPORT~2.TXT"}));
    EXPECT_EQ(dos_names_for(b), (std::vector<std::string>{"REPORT~2.TXT", "REPORT~3.TXT", "REPORT~1.TXT"}));

    std::vector<std::string> grown = {"report one.txt", "report two.txt"};
    std::vector<std::string> before = dos_names_for(grown);
    grown.push_back("report zzz.txt");
    std::vector<std::string> after = dos_names_for(grown);
    EXPECT_EQ(before[0], after[0]);
    EXPECT_EQ(before[1], after[1]);
    EXPECT_EQ(after[2], "REPORT~3.TXT");
}

// ---- Dates -------------------------------------------------------------------

constexpr uint16_t dos_date(int year, int month, int day) {
    // Bits 9-15 hold the years since 1980, bits 5-8 the month, bits 0-4 the day. 1980-01-01 is
    // 0x0021; seven bits of year end at 127, which is 2107.
    return uint16_t(((year - 1980) << 9) | (month << 5) | day);
}

constexpr uint16_t dos_time(int hour, int minute, int second) {
    // Five bits are left for the seconds, so they count in twos: 13:45:59 packs as 13, 45 and 29,
    // the same value as 13:45:58.
    return uint16_t((hour << 11) | (minute << 5) | (second / 2));
}

// timegm reads the fields as UTC whatever TZ says, so the instants stay fixed while the tests
// switch zones.
int64_t utc_seconds(int year, int month, int day, int hour, int minute, int second) {
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return int64_t(timegm(&tm));
}

// TZ belongs to the whole process, so each test's change is undone afterwards, or later tests
// would run in its zone.
class PlatformDates : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = getenv("TZ");
        // Unset and empty are kept apart, since an empty TZ is a setting of its own and must be
        // restored as one.
        had_tz_ = tz != nullptr;
        if (tz)
            saved_tz_ = tz;
    }
    void TearDown() override {
        if (had_tz_)
            setenv("TZ", saved_tz_.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps the zone it last read; tzset makes it take up the restored value.
        tzset();
    }
    static void use_zone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    bool had_tz_ = false;
    std::string saved_tz_;
};

TEST_F(PlatformDates, PackingEdgeTable) {
    use_zone("UTC0");
    struct Case {
        const char* what;
        int64_t seconds;
        uint16_t time, date;
    } cases[] = {
        {"epoch clamps to 1980", 0, 0, dos_date(1980, 1, 1)},
        {"last second of 1979", utc_seconds(1979, 12, 31, 23, 59, 59), 0, dos_date(1980, 1, 1)},
        {"first second of 1980", utc_seconds(1980, 1, 1, 0, 0, 0), 0, dos_date(1980, 1, 1)},
        {"odd seconds round down", utc_seconds(1980, 1, 1, 0, 0, 1), 0, dos_date(1980, 1, 1)},
        {"leap day", utc_seconds(2000, 2, 29, 13, 45, 59), dos_time(13, 45, 58), dos_date(2000, 2, 29)},
        {"last second of 2107", utc_seconds(2107, 12, 31, 23, 59, 59), dos_time(23, 59, 58),
         dos_date(2107, 12, 31)},
        {"2108 clamps", utc_seconds(2108, 1, 1, 0, 0, 0), dos_time(23, 58, 0), dos_date(2107, 12, 31)},
        {"far future clamps", utc_seconds(3000, 6, 1, 12, 0, 0), dos_time(23, 58, 0), dos_date(2107, 12, 31)},
        {"before 1970 clamps", -86400 * 400, 0, dos_date(1980, 1, 1)},
    };
    for (const Case& c : cases) {
        // No case expects 0xFFFF, so an output left unwritten fails the comparison.
        uint16_t time = 0xFFFF, date = 0xFFFF;
        dos_pack_time(c.seconds, time, date);
        EXPECT_EQ(time, c.time) << c.what;
        EXPECT_EQ(date, c.date) << c.what;
    }
}

TEST_F(PlatformDates, LocalTimeFollowsTz) {
    // At five hours west this is 22:00 on 31 December 1979, so the clamp gives time 0, not 22:00.
    const int64_t instant = utc_seconds(1980, 1, 1, 3, 0, 0);
    uint16_t time, date;
    use_zone("UTC0");
    dos_pack_time(instant, time, date);
    EXPECT_EQ(time, dos_time(3, 0, 0));
    EXPECT_EQ(date, dos_date(1980, 1, 1));
    // Five hours west of Greenwich the same instant is still 1979.
    use_zone("EST5");
    dos_pack_time(instant, time, date);
    EXPECT_EQ(time, 0);
    EXPECT_EQ(date, dos_date(1980, 1, 1));
    // A POSIX TZ offset counts hours west of Greenwich, so -9 lies nine hours east and 03:00 UTC
    // becomes 12:00.
    use_zone("XYZ-9");
    dos_pack_time(instant, time, date);
    EXPECT_EQ(time, dos_time(12, 0, 0));
}

}   // namespace
