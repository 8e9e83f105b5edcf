// format_text against the C library's snprintf: the same text, the same
// length and the same bytes of a buffer too small for the text, for every
// conversion the program's formats use, their edge values, and formats
// that are handed on to the library.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/text_format.h"

namespace {

// Formats the same arguments with format_text and snprintf into equal buffers of several sizes,
// then compares the returned lengths and the buffers. The tests feed it formats grouped by
// conversion, each with edge values, then whole program lines, and last the formats that are
// handed to the library. SCOPED_TRACE names the value where the format alone would not identify
// the failing case.
template <typename... Args>
void expect_as_snprintf(const char* format, Args... args) {
    // Size 0 must leave the buffer untouched and size 1 leaves room only for the terminator. The
    // returned length is that of the full text, however little of it fits.
    for (size_t size : {size_t{0}, size_t{1}, size_t{4}, size_t{9}, size_t{80}}) {
        char ours[80];
        char theirs[80];
        // With both buffers filled alike and compared over all 80 bytes, a write beyond the given
        // size shows up as well as a wrong character.
        std::memset(ours, 'Z', sizeof ours);
        std::memset(theirs, 'Z', sizeof theirs);
        const int ours_length = format_text(ours, size, format, args...);
        const int theirs_length = std::snprintf(theirs, size, format, args...);
        EXPECT_EQ(ours_length, theirs_length) << "\"" << format << "\" into " << size;
        EXPECT_EQ(std::string(ours, sizeof ours), std::string(theirs, sizeof theirs))
            << "\"" << format << "\" into " << size;
    }
}

TEST(TextFormat, PlainTextAndPercent) {
    expect_as_snprintf("");
    expect_as_snprintf("no conversion at all, longer than the small buffers");
    expect_as_snprintf("%%");
    expect_as_snprintf("%3d%% reduction", 45);
    expect_as_snprintf("\a\nCan't copy a directory!\n");
}

TEST(TextFormat, SignedNumbers) {
    // INT_MIN has no positive counterpart in an int, so its digits cannot be had by simply
    // negating it.
    for (int v : {0, 7, -7, 45, -99, 12345, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(v);
        // Zeros go between the sign and the digits: -7 with "%05d" is -0007. In "%-05d|" the '-'
        // overrides the zero, so the padding is spaces on the right.
        for (const char* format : {"%d", "%2d", "%3d", "%4d", "%02d", "%05d", "%-4d|", "%-05d|", "%4d. "})
            expect_as_snprintf(format, v);
    }
    for (long v : {0L, 1234567L, -1234567L, 99999999L, LONG_MAX, LONG_MIN}) {
        SCOPED_TRACE(v);
        for (const char* format : {"%ld", "%6ldK", "%7ld", "%8ld", "%-8ld|", "%08ld"})
            expect_as_snprintf(format, v);
    }
}

TEST(TextFormat, UnsignedAndHexNumbers) {
    for (unsigned v : {0u, 7u, 0xA3u, 65535u, 4294967295u}) {
        SCOPED_TRACE(v);
        for (const char* format : {"%u", "%3u", "%3uK used", "%x", "%2x", "%04x", "0x%x", "%-6x|"})
            expect_as_snprintf(format, v);
    }
    for (unsigned long v : {0ul, 32767ul, ULONG_MAX})
        for (const char* format : {"%lu", "%luK free", "%lx", "%12lu"})
            expect_as_snprintf(format, v);
}

TEST(TextFormat, CharactersAndStrings) {
    // The 'z' is used only by "%c%c"; the other formats ignore the extra argument.
    for (int c : {int{'A'}, int{' '}, 0x8A, 0xFF})
        for (const char* format : {"%c", "%3c", "%-3c|", "%c%c"})
            expect_as_snprintf(format, c, 'z');
    for (const char* s : {"", "A", "README  ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "bit 7 \xC1\xFF"}) {
        SCOPED_TRACE(s);
        // The precision cuts before the width pads, so "%20.5s|" turns the alphabet into fifteen
        // spaces and ABCDE.
        for (const char* format : {"%s", "(%s)", "%-8.8s", "%3.3s", "%.0s|", "%3s", "%-15s|", "%-12s  ", "%20.5s|"})
            expect_as_snprintf(format, s);
    }
    expect_as_snprintf("%s", static_cast<const char*>(nullptr));
}

// The program's own formats with the values they are given.
TEST(TextFormat, TheProgramsLines) {
    expect_as_snprintf("%-12s  %8ld  %s  %3d%%  %8ld  %s  %04x\n", "m001.txt", 1234L, "Crunched", -45, 678L,
                       "22 Dec 26   1:05p", 0xA3);
    expect_as_snprintf("%2d %3s %02d  %2d:%02d%c", 5, "Jan", 7, 12, 0, 'a');
    expect_as_snprintf("\n%4d. %c:%-8.8s%s %6ldK %s:%c", 1024, 'C', "TOLVANE ", ".\xC5XE", 195314L, "", '*');
    // This line comes to 83 characters, so even the 80-byte buffer cuts it.
    expect_as_snprintf("\nCurrent directory is %s\nDrive %c:%-8.8s.%3.3s   %ldK in %d files. %luK free.\n", "C:\\",
                       'C', "????????", "???", 98L, 3, 4294967295ul);
}

// Formats with anything this formatter does not do go to the library whole.
TEST(TextFormat, OtherFormatsAreTheLibrarys) {
    expect_as_snprintf("%+d", 5);
    expect_as_snprintf("% d|%d", 5, 6);
    expect_as_snprintf("%#x", 255u);
    expect_as_snprintf("%.3d", 7);
    // The width is itself an argument here: 6 is the width and 42 the number.
    expect_as_snprintf("%*d", 6, 42);
    // The library converts the value to short first, which makes 70000 print as 4464.
    expect_as_snprintf("%hd", 70000);
    expect_as_snprintf("%lld", 1LL << 40);
    expect_as_snprintf("%5.2f", 3.14159);
    expect_as_snprintf("%5%|%d", 3);
    expect_as_snprintf("%05s|", "ab");
}

}   // namespace
