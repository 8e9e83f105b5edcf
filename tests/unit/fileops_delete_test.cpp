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

}  // namespace
