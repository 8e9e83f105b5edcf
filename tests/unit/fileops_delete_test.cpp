// 'E' stops at an abort key, which only a terminal can have waiting, and
// 'D' and 'E' while the tree changes at a chosen moment of their work: the
// behaviours of delete and erase that the transcripts cannot show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/directory.h"
#include "core/errors.h"
#include "core/state.h"
#include "core/store.h"
#include "fileops/delete.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::write_file;

// Drive C: is <scratch>/c; its BOX directory, with three files, is logged.
class EraseCommand : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        root_ = c_dir();
        fs::create_directories(root_ + "/box");
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) write_file(root_ + "/box/" + name, name);
        ASSERT_EQ(log_directory("BOX\\*.*"), 0);
        ASSERT_EQ(entry_count, 5);   // "." and ".." too
    }
    std::string erase(const std::string& keys) {
        console_test_input(keys, true);
        FileEntry entry;
        store_get(entry, 0);
        erase_command(entry);
        return console_test_output();
    }
    std::vector<std::string> left() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(root_ + "/box"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string root_;
};

TEST_F(EraseCommand, AbortKeyWaitingEndsTheCommandBeforeAnyFileGoes) {
    EXPECT_EQ(erase("UN\x1b"),
              "\n  Erase tagged or untagged files (T/U)? U"
              "\n  Do you wish to be prompted (Y/N/A)? N\n"
              "\n\a--Aborted--\n");
    EXPECT_EQ(left(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(entry_count, 5);
}

// "Delete all files?" waits on the directory that 'D' has entered. Swapped
// meanwhile for a link to its sibling (which holds files of the same names),
// the directory is refused after the answer: nothing of the sibling goes,
// and the swapped-away directory keeps its files too.
TEST_F(EraseCommand, ADirectorySwappedWhileItsQuestionWaitsIsRefused) {
    const std::string box = root_ + "/box";
    for (const char* dir : {"/sub", "/other"}) {
        fs::create_directories(box + dir);
        for (const char* name : {"/x.txt", "/y.txt"}) write_file(box + dir + name, dir);
    }
    ASSERT_EQ(log_directory("\\BOX\\*.*"), 0);
    int position = -1;
    FileEntry entry;
    for (int i = 0; i < entry_count; ++i) {
        store_get(entry, i);
        if (std::string(entry.name, 11) == "SUB        ") position = i;
    }
    ASSERT_GE(position, 0);
    store_get(entry, position);
    bool swapped = false;
    platform_test_before_act([&] {
        std::string dir;
        dos_get_current_dir(-1, dir);
        if (swapped || dir != "BOX\\SUB") return;
        swapped = true;
        fs::rename(box + "/sub", box + "/sub.old");
        fs::create_directory_symlink("other", box + "/sub");
    });
    console_test_input("YY", true);
    bool abandoned = false;
    try {
        delete_entry(entry, 1, position);
    } catch (const CommandAbandoned&) {
        abandoned = true;
    }
    platform_test_before_act(nullptr);
    ASSERT_TRUE(swapped);
    EXPECT_TRUE(abandoned);
    EXPECT_NE(console_test_output().find("Can't chdir to \"SUB\"!"), std::string::npos);
    for (const char* dir : {"/other", "/sub.old"})
        for (const char* name : {"/x.txt", "/y.txt"}) EXPECT_TRUE(fs::exists(box + dir + name)) << dir << name;
}

// A read-only file whose delete fails gets its attributes back in the
// directory the command holds, not in whatever the logged directory's DOS
// name leads to by then. Here, as 'E' deletes A.TXT, a link to TWIN (whose
// A.TXT is writable) named BOX appears beside box, and A.TXT becomes a
// directory, which the delete cannot remove.
TEST_F(EraseCommand, AttributesPutBackAfterAFailedDeleteStayInTheHeldDirectory) {
    const std::string box = root_ + "/box", twin = root_ + "/twin";
    fs::create_directories(twin);
    write_file(twin + "/a.txt", "twin");
    fs::permissions(box + "/a.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ASSERT_EQ(log_directory("\\BOX\\*.*"), 0);
    const fs::perms twin_before = fs::status(twin + "/a.txt").permissions();
    bool swapped = false;
    platform_test_before_act([&] {
        // The delete's own moment: A.TXT has lost its read-only bit.
        if (swapped || (fs::status(box + "/a.txt").permissions() & fs::perms::owner_write) == fs::perms::none) return;
        swapped = true;
        fs::create_directory_symlink("twin", root_ + "/BOX");
        fs::rename(box + "/a.txt", box + "/a.was");
        fs::create_directory(box + "/a.txt");
    });
    console_test_input("UNY");   // scripted: the abort check takes no key
    FileEntry entry;
    store_get(entry, 0);
    erase_command(entry);
    const std::string screen = console_test_output();
    platform_test_before_act(nullptr);
    ASSERT_TRUE(swapped) << screen;
    EXPECT_NE(screen.find("Can't erase A.TXT!"), std::string::npos) << screen;
    EXPECT_EQ(fs::status(twin + "/a.txt").permissions(), twin_before);
    EXPECT_EQ(test_support::read_file(twin + "/a.txt"), "twin");
}

// On Concurrent PC DOS 4.1 the logged directory is made current again
// before an emptied directory is removed. It is the held one, whatever its
// DOS name leads to by then: here a link to TWIN named BOX, made beside box
// while "Delete all files?" waits, so that TWIN's own empty TREE would go.
TEST_F(EraseCommand, AnEmptiedDirectoryIsRemovedFromTheHeldDirectoryOnConcurrentDos) {
    const std::string box = root_ + "/box", twin = root_ + "/twin";
    fs::create_directories(box + "/tree");
    write_file(box + "/tree/t.txt", "t");
    fs::create_directories(twin + "/tree");
    ASSERT_EQ(log_directory("\\BOX\\*.*"), 0);
    int position = -1;
    FileEntry entry;
    for (int i = 0; i < entry_count; ++i) {
        store_get(entry, i);
        if (std::string(entry.name, 11) == "TREE       ") position = i;
    }
    ASSERT_GE(position, 0);
    store_get(entry, position);
    bool made = false;
    platform_test_before_act([&] {
        std::string dir;
        dos_get_current_dir(-1, dir);
        if (made || dir != "BOX\\TREE") return;
        made = true;
        fs::create_directory_symlink("twin", root_ + "/BOX");
    });
    cpcdos41 = true;
    console_test_input("YY");
    const int deleted = delete_entry(entry, 1, position);
    cpcdos41 = false;
    platform_test_before_act(nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(deleted, 1) << console_test_output();
    EXPECT_FALSE(fs::exists(box + "/tree"));
    EXPECT_TRUE(fs::is_directory(twin + "/tree"));
}

}   // namespace
