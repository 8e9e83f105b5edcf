// The rules the prompt loop applies around each key of its table, seen from
// outside: the indent before a command's dialogue when timestamps are shown,
// the keys refused while the list shows archive members, the keys that find
// the archive at the member before they run, the correction of the shown
// position after a deletion, and the keys taken on an empty list.
#include <gtest/gtest.h>

#include <string>

#include "arc/member.h"
#include "core/command_loop.h"
#include "core/directory.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/state.h"
#include "core/store.h"
#include "core/tagging.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"
#include "test_support.h"

namespace {

using test_support::write_file;

struct KeyRules {
    int key;
    bool indented;           // "\n    " comes first when timestamps are shown
    bool refused_in_zoom;    // does nothing while the list shows members
    bool selects_member;     // zoomed: the archive is at the member's data before the command
    bool ends_zoom;          // zoomed: the dispatcher returns 1
    bool position_in_list;   // after deleting the last entry the position is back in the list
    bool on_empty_list;      // taken by the empty-list pass
    const char* answers;     // typed after the key in the directory list
};

// 'X' ends the program and is checked on its own below.
const KeyRules key_rules[] = {
    {'\r', false, false, false, false, false, false, ""},
    {' ', false, false, false, false, false, false, ""},
    {'!', true, false, false, false, false, false, ""},
    {'.', true, false, false, false, false, false, ""},
    {'?', false, false, false, false, false, true, ""},
    {'A', true, false, false, false, false, false, ""},
    {'B', false, false, false, false, false, false, ""},
    {'C', true, false, true, false, false, false, ""},
    {'D', true, true, false, false, true, false, "Y"},
    {'E', true, true, false, false, true, false, "TN"},
    {'F', true, false, false, false, false, false, ""},
    {'I', true, false, false, false, false, false, ""},
    {'J', true, false, false, false, false, false, ""},
    {'L', true, true, false, false, false, true, ""},
    {'M', true, false, true, false, false, false, ""},
    {'P', true, false, true, false, false, false, ""},
    {'Q', true, true, false, false, false, false, ""},
    {'R', true, false, false, false, false, false, ""},
    {'S', true, false, false, false, false, true, ""},
    {'T', true, false, false, false, false, false, ""},
    {'U', true, false, false, false, false, false, ""},
    {'V', true, false, true, false, false, false, ""},
    {'W', true, false, false, false, false, false, ""},
    {'Y', true, true, false, false, false, false, ""},
    {'Z', true, false, false, true, false, false, ""},
    {'G', true, false, false, false, false, false, ""},   // in no row of the table
};

constexpr int MEMBER_DATA_AT = 5;

class KeyTable : public test_support::ProgramTest {
protected:
    void SetUp() override {
        setenv("TOLVANE_PRINTER", scratch_.file("printed").c_str(), 1);
        ProgramTest::SetUp();
        shell_command = "no-such-shell";
    }
    void TearDown() override {
        if (archive_handle >= 0) dos_close(archive_handle);
        shell_command = "command";
        ProgramTest::TearDown();
    }

    // Three files listed, the last shown and tagged.
    void list_three_files() {
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) write_file(c_dir() + "/" + name, "text\n");
        ASSERT_EQ(log_directory("*.*"), 0);
        ASSERT_EQ(entry_count, 3);
        FileEntry last;
        store_get(last, 2);
        set_tag_state(last, TAG_TAG);
        current_pos = 2;
        console_test_output();
    }

    // Three stored members of an open archive, the first shown.
    void list_three_members() {
        write_file(c_dir() + "/arch.arc", std::string(20, 'm'));
        ASSERT_EQ(dos_open("ARCH.ARC", 0, archive_handle), DOS_OK);
        const char* names[] = {"ONE     TXT", "TWO     TXT", "THREE   TXT"};
        for (int i = 0; i < 3; ++i) {
            FileEntry member{};
            std::copy(names[i], names[i] + 11, member.name);
            member.method = 2;
            member.size = member.packed_size = 3;
            member.data_offset = MEMBER_DATA_AT;
            store_set_slot(i);
            store_put(member);
        }
        entry_count = 3;
        current_pos = 0;
        zoom_mode = ZOOM_MEMBERS;
    }

    struct Run {
        int result = 0;
        bool abandoned = false;
        std::string shown;
    };

    Run dispatch(const std::string& keys) {
        console_test_input(keys);
        FileEntry entry;
        store_get(entry, current_pos);
        Run run;
        try {
            // The zoom loop gives the dispatcher the member selector.
            run.result = dispatch_command(entry, zoom_mode != ZOOM_OFF ? select_member : nullptr);
        } catch (const CommandAbandoned&) {
            run.abandoned = true;
        }
        // What follows the echo of the key.
        run.shown = console_test_output();
        EXPECT_EQ(run.shown.substr(0, 1), keys.substr(0, 1));
        run.shown.erase(0, 1);
        return run;
    }
};

TEST_F(KeyTable, EveryKeyGetsTheRulesOfItsRow) {
    for (const KeyRules& row : key_rules) {
        const std::string key(1, static_cast<char>(row.key));
        SCOPED_TRACE("key '" + key + "'");

        // The directory list, timestamps shown.
        list_three_files();
        option_block.show_timestamps = 1;
        const Run listed = dispatch(key + row.answers);
        option_block.show_timestamps = 0;
        EXPECT_EQ(listed.shown.rfind("\n    ", 0) == 0, row.indented) << listed.shown;
        EXPECT_LT(current_pos, entry_count);
        if (row.position_in_list) {
            EXPECT_EQ(entry_count, 2) << "the answers delete the shown entry";
        }

        // The member list of an archive.
        list_three_members();
        const Run zoomed = dispatch(key);
        const int64_t archive_at = dos_seek(archive_handle, 0, 1);
        const bool nothing_done = zoomed.shown.empty() && current_pos == 0 && archive_at == 0 &&
                                  zoomed.result == 0 && !zoomed.abandoned;
        EXPECT_EQ(nothing_done, row.refused_in_zoom || row.key == 'G') << zoomed.shown;
        EXPECT_EQ(archive_at != 0, row.selects_member) << archive_at;
        if (row.selects_member) {
            EXPECT_GE(archive_at, MEMBER_DATA_AT);
        }
        EXPECT_EQ(zoomed.result == 1, row.ends_zoom);
        dos_close(archive_handle);
        archive_handle = -1;
        dos_delete("ARCH.ARC");
        zoom_mode = ZOOM_OFF;

        // An empty list.
        entry_count = 0;
        current_pos = 0;
        console_test_input(key);
        empty_list_pass();
        const std::string shown = console_test_output();
        EXPECT_EQ(shown != "\nNo files." + key, row.on_empty_list) << shown;
    }
}

// 'I' flips bit 0 of whatever value the option block holds; its message
// names the state that the entry line then shows, for every value.
TEST_F(KeyTable, TimestampToggleNamesTheStateTheEntryLineShows) {
    list_three_files();
    FileEntry entry;
    store_get(entry, current_pos);
    print_entry_line(entry);
    const std::string plain_line = console_test_output();
    for (int value = 0; value <= 255; ++value) {
        SCOPED_TRACE("show_timestamps " + std::to_string(value));
        option_block.show_timestamps = static_cast<uint8_t>(value);
        const Run run = dispatch("I");
        EXPECT_EQ(static_cast<int>(option_block.show_timestamps), value ^ 1);
        print_entry_line(entry);
        const bool block_shown = console_test_output() != plain_line;
        EXPECT_EQ(block_shown, (value ^ 1) != 0);
        const std::string indent = value != 0 ? "\n    " : "";
        EXPECT_EQ(run.shown, indent + (block_shown ? "  Timestamps are On." : "  Timestamps are Off."));
    }
    option_block.show_timestamps = 0;
}

TEST_F(KeyTable, ExitLeavesFromTheListTheMembersAndAnEmptyList) {
    list_three_files();
    EXPECT_EXIT(dispatch("X"), ::testing::ExitedWithCode(0), "");
    list_three_members();
    EXPECT_EXIT(dispatch("X"), ::testing::ExitedWithCode(0), "");
    entry_count = 0;
    console_test_input("X");
    EXPECT_EXIT(empty_list_pass(), ::testing::ExitedWithCode(0), "");
}

}   // namespace
