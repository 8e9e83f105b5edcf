// The output buffer with reverse video, and the message table.
#include <gtest/gtest.h>

#include <string>

#include "core/console.h"
#include "core/errors.h"
#include "core/options.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"
#include "test_support.h"

namespace {

using test_support::CaptureStdout;

// Checks the bytes that console output, warnings and fatal errors produce, then the memory layout
// of the option block and the terminal slots. The fixture's tests print through the program's own
// routines and compare the captured text with literals. They share the global TerminalType, which
// picks between two sets of escape sequences, so teardown sets it back to 0. The two layout tests
// at the end need no fixture and read the global blocks directly.
class ConsoleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_EQ(platform_init(error), 0) << error;
    }
    void TearDown() override { TerminalType = 0; }
};

// A marked character has bit 7 set and is shown without it: AEh becomes 2Eh, a full stop. Each is
// wrapped on its own, so two in a row give two on and off pairs. The literals are split after a
// hex escape because a following b would be read as another hex digit.
TEST_F(ConsoleTest, MarkedCharactersAreWrappedInReverseVideo) {
    // clang-format off
    struct Case {
        int terminal;
        std::string text;
        std::string shown;
    } cases[] = {
        {0, "a\xae" "b", "a\x1b[7m.\x1b[0m" "b"},
        {0, "\xc1\xc2", "\x1b[7mA\x1b[0m\x1b[7mB\x1b[0m"},
        {1, "x\xd2", "x\x1bpR\x1bq"},
        {0, "plain\n", "plain\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        TerminalType = c.terminal;
        CaptureStdout capture;
        scr_printf("%s", c.text.c_str());
        EXPECT_EQ(capture.finish(), c.shown);
    }
}

// The result is 268 characters long, 250 of them from one argument, and the fields after it show
// that nothing behind the long text is lost.
TEST_F(ConsoleTest, LongMessagesComeOutWhole) {
    const std::string long_text(250, 'x');
    CaptureStdout capture;
    scr_printf("[%s|%5d|%-4s|%c|%02x]", long_text.c_str(), 42, "ab", 'Z', 0xa);
    EXPECT_EQ(capture.finish(), "[" + long_text + "|   42|ab  |Z|0a]");
}

TEST_F(ConsoleTest, ClearScreenFollowsTerminalType) {
    CaptureStdout ansi;
    scr_clear();
    EXPECT_EQ(ansi.finish(), "\x1b[H\x1b[2J");
    TerminalType = 1;
    CaptureStdout cpc;
    scr_clear();
    // clang-format off
    EXPECT_EQ(cpc.finish(), "\x1b" "E");
    // clang-format on
}

// Plain counts only on a terminal: the row with a pipe and plain set still expects the sequences.
// The line end differs too, "\n\r" on a terminal and a bare "\n" on a pipe.
TEST_F(ConsoleTest, APlainTerminalGetsNoEscapeSequences) {
    // TERM=dumb or none: marked characters as themselves, no clear screen;
    // a terminal that takes sequences, and a pipe, get them.
    // clang-format off
    struct Case {
        bool terminal;
        bool plain;
        int terminal_type;
        std::string shown;
    } cases[] = {
        {true, true, 0, "a.b\n\rXY"},
        {true, true, 1, "a.b\n\rXY"},
        {true, false, 0, "a\x1b[7m.\x1b[0m" "b\n\rX\x1b[7mY\x1b[0m\x1b[H\x1b[2J"},
        {true, false, 1, "a\x1bp.\x1bq" "b\n\rX\x1bpY\x1bq\x1b" "E"},
        {false, true, 0, "a\x1b[7m.\x1b[0m" "b\nX\x1b[7mY\x1b[0m\x1b[H\x1b[2J"},
    };
    // clang-format on
    for (const Case& c : cases) {
        TerminalType = c.terminal_type;
        console_test_capture(c.terminal);
        console_test_terminal(24, 80, c.plain);
        // D9h is Y with bit 7 set, passed through %c, so a mark that arrives in an argument must
        // work like the one in the format string.
        scr_printf(
            "a\xae"
            "b\nX%c",
            0xd9);
        // On a plain terminal this must add nothing, so those rows end at XY.
        scr_clear();
        EXPECT_EQ(console_test_output(), c.shown) << c.terminal << c.plain << c.terminal_type;
        console_test_release();
    }
}

// Both arguments are passed for every code, with 0 where the message has no use for them. The
// drive letter travels as an int and comes out as a character: 'B' and 12 give "B: (12K)".
TEST_F(ConsoleTest, WarningsPrintTheirMessageAndReturn) {
    struct Case {
        ErrorCode code;
        int a, b;
        const char* shown;
    } cases[] = {
        {ERR_INSUFFICIENT_SPACE, 'B', 12, "\a\nInsufficient space left on B: (12K)\n"},
        {ERR_CRC_FAILED, 0, 0, "\a CRC failed\n"},
        {ERR_TOO_MANY_FILES, 1024, 0, "\a\nWarning: Too many files in directory (> 1024 files).\n"},
        {ERR_PACKED_BITS, 13, 12, "\a\nFile packed with 13 bits, I can only handle 12\n"},
        {ERR_INVALID_DRIVE, 0, 0, "\a  Invalid drive.\n"},
    };
    for (const Case& c : cases) {
        CaptureStdout capture;
        warn(c.code, c.a, c.b);
        EXPECT_EQ(capture.finish(), c.shown);
    }
}

TEST_F(ConsoleTest, AbandonPrintsItsMessageAndEndsTheCommand) {
    CaptureStdout capture;
    EXPECT_THROW(abandon(ERR_CANT_OPEN, "X.TXT"), CommandAbandoned);
    EXPECT_EQ(capture.finish(), "\a\nCan't open file \"X.TXT\".\n");
}

// EXPECT_EXIT runs the call in a child process, so the exit does not end the test run. The empty
// pattern accepts whatever the child writes to stderr.
TEST_F(ConsoleTest, FatalEndsTheProgramWithStatusOne) {
    EXPECT_EXIT(fatal(ERR_EMS, 0x8a), ::testing::ExitedWithCode(1), "");
}

TEST_F(ConsoleTest, EveryMessageBeginsWithABell) {
    for (int code = 0; code < ERROR_CODE_COUNT; ++code) EXPECT_EQ(error_messages[code][0], '\a') << code;
}

// The start marker is 15 characters and its zero, which puts line_width at offset 16; the next
// fields follow two bytes apart, and the end marker starts at 22.
TEST(OptionBlock, LaidOutForPatching) {
    const volatile char* base = option_block.start_marker;
    const volatile char* bytes = reinterpret_cast<const volatile char*>(&option_block);
    EXPECT_EQ(base, bytes);
    EXPECT_EQ(std::string(const_cast<const char*>(option_block.start_marker)), "Option Start-->");
    EXPECT_EQ(std::string(const_cast<const char*>(option_block.end_marker)), "<--Option End. ");
    EXPECT_EQ(reinterpret_cast<const volatile char*>(&option_block.line_width) - bytes, 16);
    EXPECT_EQ(reinterpret_cast<const volatile char*>(&option_block.screen_lines) - bytes, 18);
    EXPECT_EQ(reinterpret_cast<const volatile char*>(&option_block.show_timestamps) - bytes, 20);
    EXPECT_EQ(reinterpret_cast<const volatile char*>(&option_block.end_marker) - bytes, 22);
    EXPECT_EQ(option_block.line_width, 80);
    EXPECT_EQ(option_block.screen_lines, 24);
}

TEST(TerminalSlots, SequencesEndAtTheirZeroAndSlotsCloseWithZero) {
    EXPECT_EQ(std::string(const_cast<const char*>(terminal_slots.reverse_on_ansi)), "\x1b[7m");
    EXPECT_EQ(terminal_slots.reverse_on_ansi[10], '\0');
    // The sequence takes indexes 0 to 3 and its zero index 4; blanks follow from 5, up to the
    // closing zero at 10.
    EXPECT_EQ(terminal_slots.reverse_on_ansi[5], ' ');
    // clang-format off
    EXPECT_EQ(std::string(const_cast<const char*>(terminal_slots.clear_screen_cpc)), "\x1b" "E");
    // clang-format on
    EXPECT_EQ(terminal_slots.clear_screen_cpc[11], '\0');
    // This compares addresses, not text: entry 1, the index that matches TerminalType 1, must
    // point at the slot itself.
    EXPECT_EQ(terminal_slots.reverse_off[1], terminal_slots.reverse_off_cpc);
}

}   // namespace
