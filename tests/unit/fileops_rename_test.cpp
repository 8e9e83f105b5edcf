// 'R' and '.' while the list shows archive members: the file of the
// member's name in the logged directory is renamed, the member list is
// never replaced by a directory scan, and the directory is marked to be
// read again when zoom mode ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/commands.h"
#include "core/state.h"
#include "core/store.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::file_exists;
using test_support::read_file;
using test_support::write_file;

FileEntry member(const char* fcb_name) {
    FileEntry entry{};
    std::memcpy(entry.name, fcb_name, sizeof entry.name);
    entry.size = 10;
    entry.method = 2;
    return entry;
}

std::string name_at(int slot) {
    FileEntry entry;
    store_get(entry, slot);
    return std::string(entry.name, sizeof entry.name);
}

// Drive C: is <scratch>/c and logged at its root; the list holds two members.
class RenameInZoom : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        root_ = c_dir();
        fs::create_directories(root_ + "/sub");
        const char* names[] = {"README  TXT", "ZEBRA   TXT"};
        for (int i = 0; i < 2; ++i) {
            FileEntry entry = member(names[i]);
            store_set_slot(i);
            store_put(entry);
        }
        entry_count = 2;
        zoom_mode = ZOOM_MEMBERS;
    }
    // Renames the first member with `answer` typed at the question.
    std::string rename_first(const std::string& answer) {
        console_test_input(answer + "\r");
        FileEntry entry;
        store_get(entry, 0);
        rename_command(entry);
        return console_test_output();
    }

    std::string root_;
};

TEST_F(RenameInZoom, AnswerWithAPathKeepsTheMembersListed) {
    write_file(root_ + "/readme.txt", "text");
    rename_first("sub\\readme.txt");
    EXPECT_EQ(read_file(root_ + "/sub/readme.txt"), "text");
    EXPECT_FALSE(file_exists(root_ + "/readme.txt"));
    EXPECT_EQ(zoom_mode, ZOOM_MEMBERS_DIRECTORY_CHANGED);
    EXPECT_EQ(entry_count, 2);
    EXPECT_EQ(name_at(0), "README  TXT");
    EXPECT_EQ(name_at(1), "ZEBRA   TXT");
}

TEST_F(RenameInZoom, PlainNameRenamesTheMemberInItsSortedPlace) {
    write_file(root_ + "/readme.txt", "text");
    rename_first("zz.txt");
    EXPECT_EQ(read_file(root_ + "/zz.txt"), "text");
    EXPECT_EQ(zoom_mode, ZOOM_MEMBERS_DIRECTORY_CHANGED);
    EXPECT_EQ(entry_count, 2);
    EXPECT_EQ(name_at(0), "ZEBRA   TXT");
    EXPECT_EQ(name_at(1), "ZZ      TXT");
    FileEntry renamed;
    store_get(renamed, 1);
    EXPECT_EQ(renamed.method, 2);   // still the member it was
}

TEST_F(RenameInZoom, RefusedRenameChangesNothing) {
    // No file of the member's name in the logged directory; then one whose
    // new name is taken.
    EXPECT_EQ(rename_first("new.txt"), "  New name? new.txt\n\a\n  File cannot be renamed!");
    write_file(root_ + "/readme.txt", "text");
    write_file(root_ + "/sub/readme.txt", "other");
    rename_first("SUB\\README.TXT");
    EXPECT_EQ(read_file(root_ + "/readme.txt"), "text");
    EXPECT_EQ(read_file(root_ + "/sub/readme.txt"), "other");
    EXPECT_EQ(zoom_mode, ZOOM_MEMBERS);
    EXPECT_EQ(name_at(0), "README  TXT");
}

TEST_F(RenameInZoom, NewDirectoryInTheLoggedDirectoryOnlyMarksIt) {
    console_test_input("made\r");
    FileEntry entry;
    store_get(entry, 0);
    new_directory_command(entry);
    EXPECT_TRUE(fs::is_directory(root_ + "/made"));
    EXPECT_EQ(zoom_mode, ZOOM_MEMBERS_DIRECTORY_CHANGED);
    EXPECT_EQ(entry_count, 2);
    EXPECT_EQ(name_at(0), "README  TXT");
    EXPECT_EQ(name_at(1), "ZEBRA   TXT");
}

}   // namespace
