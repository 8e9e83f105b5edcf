// The pager's keyboard poll after every character, which scripted input
// never reaches: on a terminal the keys already typed are waiting at the
// polls, so an abort, a hold and dropped keys act at exact characters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/console.h"
#include "core/names.h"
#include "core/options.h"
#include "core/state.h"
#include "core/store.h"
#include "fileops/pager.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::file_exists;
using test_support::read_file;
using test_support::write_file;

const std::string HELP_LINE = "Press ^S to pause, ^X to abort, L for line, any key to go to next screen\n";
const std::string TEXT = "text line 1\n\tline 2\n";
const std::string FILTERED = "text line 1\n        line 2\n";

FileEntry entry_for(const char* dos_name, uint8_t attr = ATTR_ARCHIVE) {
    FileEntry entry{};
    parse_to_fcb(entry.name, dos_name);
    entry.attr = attr;
    return entry;
}

// Drive C: is <scratch>/c and current; the printer is the file <scratch>/printed.
class Pager : public test_support::ProgramTest {
protected:
    void SetUp() override {
        setenv("TOLVANE_PRINTER", printed().c_str(), 1);
        ProgramTest::SetUp();
        fs::create_directories(c_dir() + "/sub");
        write_file(c_dir() + "/text.txt", TEXT);
    }
    std::string printed() const { return scratch_.file("printed"); }
    std::string printed_text() const { return file_exists(printed()) ? read_file(printed()) : ""; }
};

TEST_F(Pager, KeysWaitingAtThePollsActAtTheirCharacter) {
    // Each poll takes one waiting key: other keys are dropped, an abort key
    // ends the text before the character it was found at, and Ctrl-S holds
    // until the next key, which it swallows (so an 'x' after it is no abort).
    struct Case {
        const char* what;
        std::string keys;
        std::string shown;
    } cases[] = {
        {"Ctrl-X after three dropped keys", "abc\x18", "tex"},
        {"x at the first poll", "x", ""},
        {"X", "..X", "te"},
        {"Ctrl-C", "\x03", ""},
        {"Esc alone", "q\x1b", "t"},
        {"Ctrl-S swallows the x", "\x13x", FILTERED},
        {"Ctrl-S, then Ctrl-X later", "\x13-1234\x18", "text "},
    };
    for (const Case& c : cases) {
        console_test_input(c.keys, true);
        page_file(entry_for("TEXT.TXT"), 0);
        EXPECT_EQ(console_test_output(), "\n" + HELP_LINE + c.shown) << c.what;
    }
}

TEST_F(Pager, PrintingStopsAtTheAbortWithEveryCharacterBeforeItPrinted) {
    // The printer is written in blocks, yet what the abort leaves printed is
    // exactly the characters filtered before it, as if each had been sent
    // by itself; nothing of the text reaches the screen.
    // clang-format off
    struct Case {
        std::string keys;
        std::string printed;
    } cases[] = {
        {"ab\x18", "te"},
        {"\x13z" "0123456789" "x", "text line 1"},
        {"\x13\x18", FILTERED},   // the Ctrl-X only ends the hold
        {"", FILTERED},
    };
    // clang-format on
    for (const Case& c : cases) {
        fs::remove(printed());
        console_test_input(c.keys, true);
        page_file(entry_for("TEXT.TXT"), 1);
        EXPECT_EQ(console_test_output(), "\n") << c.keys;
        EXPECT_EQ(printed_text(), c.printed) << c.keys;
    }
}

TEST_F(Pager, AnExtendedKeyAtAPauseShowsTheNextScreen) {
    // A cursor key is one key at a pause: its scan code (50h is 'P') is not
    // left over to be read as a key of its own.
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "l" + std::to_string(i) + "\n";
    write_file(c_dir() + "/lines.txt", text);
    console_test_input(std::string("\x00\x50", 2), false);
    page_file(entry_for("LINES.TXT"), 0);
    EXPECT_EQ(console_test_output(), "\n" + HELP_LINE + text);
    EXPECT_EQ(read_pause_key(), KEY_ESC);   // nothing of the key is left
}

TEST_F(Pager, ControlBytesShowAsCaretsOnATerminalOnly) {
    // On a terminal ESC, DEL and the C0 bytes but TAB, LF, CR, BS, BEL and
    // FF show as ^ and a letter, reverse video where the terminal takes
    // sequences, and count two columns (the tab after ^A at column -1 runs
    // from column 1, seven spaces, not eight as through a pipe). A pipe and
    // the printer get the bytes as the design filters them: 9Bh is ESC once
    // bit 7 is off, 1Fh is '-'.
    // clang-format off
    const std::string text("\x01\tx\x1b[2J\x7f\x9b" "b\a\b\f\r\n\x1f\x00\x1c", 18);
    const std::string on = "\x1b[7m", off = "\x1b[0m";
    struct Case {
        bool terminal;
        bool plain;
        int to_printer;
        std::string shown;
        std::string printed;
    } cases[] = {
        {true, false, 0, on + "^A" + off + "       x" + on + "^[" + off + "[2J" + on + "^?" + off + on + "^[" + off +
                             "b\a\b\f\r\n-" + on + "^@" + off + on + "^\\" + off, ""},
        {true, true, 0, "^A       x^[[2J^?^[b\a\b\f\r\n-^@^\\", ""},
        {false, false, 0, "\x01        x\x1b[2J\x7f\x1b" "b\a\b\f\r\n-" + std::string(1, '\0') + "\x1c", ""},
        {true, false, 1, "", "\x01        x\x1b[2J\x7f\x1b" "b\a\b\f\r\n-" + std::string(1, '\0') + "\x1c"},
    };
    // clang-format on
    write_file(c_dir() + "/control.txt", text);
    for (const Case& c : cases) {
        fs::remove(printed());
        console_test_input("", false);
        console_test_capture(c.terminal);
        console_test_terminal(0, 0, c.plain);
        page_file(entry_for("CONTROL.TXT"), c.to_printer);
        std::string help = c.to_printer != 0 ? "" : HELP_LINE;
        if (c.terminal && !help.empty()) help += "\r";
        EXPECT_EQ(console_test_output(), (c.terminal ? "\n\r" : "\n") + help + c.shown)
            << c.terminal << c.plain << c.to_printer;
        EXPECT_EQ(printed_text(), c.printed) << c.terminal << c.plain << c.to_printer;
        console_test_release();
        console_test_capture();
    }
}

TEST_F(Pager, CaretsCountTwoColumnsTowardsTheScreen) {
    // 41 ESC bytes are 82 columns on a terminal: two lines of 80, so the
    // pause comes one text line sooner than through a pipe, where they are
    // 41 characters. Esc at the pause ends the text. (The first line starts
    // at column -1, so the ESC line comes second.)
    std::string text = "first\n" + std::string(41, '\x1b') + "\n";
    for (int i = 1; i <= 30; ++i) text += "l" + std::to_string(i) + "\n";
    write_file(c_dir() + "/wide.txt", text);
    for (bool terminal : {false, true}) {
        console_test_input("\x1b", false);
        console_test_capture(terminal);
        page_file(entry_for("WIDE.TXT"), 0);
        const std::string shown = console_test_output();
        const std::string last = terminal ? "l21" : "l22";
        EXPECT_NE(shown.find(last), std::string::npos) << terminal << shown;
        EXPECT_EQ(shown.substr(shown.size() - last.size()), last) << terminal << shown;
        console_test_release();
        console_test_capture();
    }
}

TEST_F(Pager, PagesTakeTheWindowWhileTheOptionBlockHoldsItsShippedValues) {
    // A 70-character second line is two lines at 60 columns, one at 80.
    // The pause comes when the lines reach screen_lines (the window's rows
    // less one while the block holds 24); the last text line shown tells.
    std::string text = "first\n" + std::string(70, 'w') + "\n";
    for (int i = 1; i <= 80; ++i) text += "l" + std::to_string(i) + "\n";
    write_file(c_dir() + "/long.txt", text);
    struct Case {
        const char* what;
        bool terminal;
        int rows, columns;
        uint16_t line_width, screen_lines;   // the option block
        const char* last;
    } cases[] = {
        {"20 by 60", true, 20, 60, 80, 24, "l16"},
        {"50 by 132", true, 50, 132, 80, 24, "l47"},
        {"size unknown", true, 0, 0, 80, 24, "l22"},
        {"through a pipe", false, 20, 60, 80, 24, "l22"},
        {"screen_lines patched", true, 20, 60, 80, 10, "l7"},
        {"line_width patched", true, 20, 60, 100, 24, "l17"},
        {"both patched", true, 50, 60, 90, 30, "l28"},
    };
    for (const Case& c : cases) {
        option_block.line_width = c.line_width;
        option_block.screen_lines = c.screen_lines;
        console_test_input("\x1b", false);
        console_test_capture(c.terminal);
        console_test_terminal(c.rows, c.columns);
        page_file(entry_for("LONG.TXT"), 0);
        const std::string shown = console_test_output();
        EXPECT_EQ(shown.substr(shown.size() - std::strlen(c.last)), c.last) << c.what;
        console_test_release();
        console_test_capture();
    }
    option_block.line_width = SHIPPED_LINE_WIDTH;
    option_block.screen_lines = SHIPPED_SCREEN_LINES;
}

TEST_F(Pager, ADirectoryShowsAndPrintsNothing) {
    console_test_input("", false);
    page_file(entry_for("SUB", ATTR_DIRECTORY), 0);
    page_file(entry_for("SUB", ATTR_DIRECTORY), 1);
    EXPECT_EQ(console_test_output(), "");
    EXPECT_FALSE(file_exists(printed()));
}

}   // namespace
