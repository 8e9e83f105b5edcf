// 'E' stops at an abort key, which only a terminal can have waiting, so
// this is the one behaviour of delete and erase that the transcripts
// cannot show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/directory.h"
#include "core/state.h"
#include "core/store.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::write_file;

// Drive C: is <scratch>/c; its BOX directory, with three files, is logged.
class EraseCommand : public ::testing::Test {
protected:
    void SetUp() override {
        saved_cwd_ = fs::current_path();
        root_ = scratch_.file("c");
        fs::create_directories(root_ + "/box");
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) write_file(root_ + "/box/" + name, name);
        fs::current_path(root_);
        setenv("TOLVANE_DRIVE_C", root_.c_str(), 1);
        setenv("TOLVANE_EMS", "off", 1);
        std::string error;
        ASSERT_EQ(platform_reinit_for_tests(error), 0) << error;
        ems_reset_detection();
        acquire_memory(1);
        current_drive = dos_current_drive();
        ASSERT_EQ(log_directory("BOX\\*.*"), 0);
        ASSERT_EQ(entry_count, 5);   // "." and ".." too
        console_test_capture();
    }
    void TearDown() override {
        console_test_release();
        release_memory(1);
        entry_count = 0;
        fs::current_path(saved_cwd_);
        unsetenv("TOLVANE_DRIVE_C");
        unsetenv("TOLVANE_EMS");
        std::string error;
        platform_reinit_for_tests(error);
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

    test_support::ScratchDir scratch_;
    std::string root_;
    fs::path saved_cwd_;
};

TEST_F(EraseCommand, AbortKeyWaitingEndsTheCommandBeforeAnyFileGoes) {
    EXPECT_EQ(erase("UN\x1b"),
              "\n  Erase tagged or untagged files (T/U)? U"
              "\n  Do you wish to be prompted (Y/N/A)? N\n"
              "\n\a--Aborted--\n");
    EXPECT_EQ(left(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(entry_count, 5);
}

}  // namespace
