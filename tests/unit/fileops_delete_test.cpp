// The FCB wildcard delete that empties a directory: only the files its
// search lists go, read-only files, subdirectories and links to
// directories stay, links to files go as links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fileops/delete.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::run_shell;
using test_support::write_file;

const char ALL_NAMES[] = "???????????";

// Drive C: is <scratch>/c, and DOS starts in its BOX directory.
class FcbDelete : public ::testing::Test {
protected:
    void SetUp() override {
        saved_cwd_ = fs::current_path();
        root_ = scratch_.file("c");
        fs::create_directories(root_ + "/box");
        fs::current_path(root_);
        setenv("TOLVANE_DRIVE_C", root_.c_str(), 1);
        reinit();
    }
    void TearDown() override {
        fs::current_path(saved_cwd_);
        unsetenv("TOLVANE_DRIVE_C");
        std::string error;
        platform_reinit_for_tests(error);
    }
    void reinit() {
        std::string error;
        ASSERT_EQ(platform_reinit_for_tests(error), 0) << error;
        ASSERT_EQ(dos_change_dir("\\BOX"), DOS_OK);
    }
    std::string box(const std::string& name) const { return root_ + "/box/" + name; }
    void put(const std::string& name, const std::string& bytes) const { write_file(box(name), bytes); }
    void set_dosattrib(const std::string& name, const char* text) const {
        ASSERT_EQ(run_shell("setfattr -n user.DOSATTRIB -v '\"" + std::string(text) + "\"' '" + box(name) + "'"), 0);
    }
    // Host names left in BOX, sorted.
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

TEST_F(FcbDelete, RemovesNormalHiddenAndSystemFilesAndNothingElse) {
    put("plain.txt", "p");
    put(".profile", "dot");   // hidden by its leading dot
    put("hidden.dat", "h");
    set_dosattrib("hidden.dat", "0x22");
    put("system.dat", "s");
    set_dosattrib("system.dat", "0x24");
    put("ro.txt", "r");
    fs::permissions(box("ro.txt"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(box("sub"));
    write_file(box("sub/deep.txt"), "deep");
    write_file(root_ + "/outside.txt", "outside");
    fs::create_directory(root_ + "/elsewhere");
    write_file(root_ + "/elsewhere/kept.txt", "kept");
    fs::create_symlink("../outside.txt", box("filelink.txt"));
    fs::create_symlink("../elsewhere", box("dirlink"));
    ASSERT_EQ(run_shell("mkfifo '" + box("pipe") + "'"), 0);   // not listed, so never removed
    reinit();

    EXPECT_EQ(fcb_delete(ALL_NAMES, ATTR_HIDDEN | ATTR_SYSTEM), 0);
    EXPECT_EQ(left(), (std::vector<std::string>{"dirlink", "pipe", "ro.txt", "sub"}));
    EXPECT_EQ(read_file(box("sub/deep.txt")), "deep");
    EXPECT_EQ(read_file(root_ + "/outside.txt"), "outside");
    EXPECT_EQ(read_file(root_ + "/elsewhere/kept.txt"), "kept");
    EXPECT_TRUE(fs::is_symlink(box("dirlink")));
}

TEST_F(FcbDelete, SearchAttributeAndPatternLimitWhatGoes) {
    put("a.txt", "a");
    put("b.dat", "b");
    put("h.txt", "h");
    set_dosattrib("h.txt", "0x22");
    put("s.txt", "s");
    set_dosattrib("s.txt", "0x24");
    reinit();

    // Normal files only, and of those only the ones the pattern names.
    EXPECT_EQ(fcb_delete("????????TXT", 0), 0);
    EXPECT_EQ(left(), (std::vector<std::string>{"b.dat", "h.txt", "s.txt"}));
    EXPECT_EQ(fcb_delete("????????TXT", ATTR_SYSTEM), 0);
    EXPECT_EQ(left(), (std::vector<std::string>{"b.dat", "h.txt"}));
}

TEST_F(FcbDelete, CaseVariantsBothGoThoughTheirAliasesChangeOnTheWay) {
    // "ABC.txt" and "abc.txt" show as ABC~1.TXT and ABC~2.TXT; once the first
    // is gone the second shows as ABC.TXT, and must still be found.
    put("ABC.txt", "upper");
    put("abc.txt", "lower");
    put("Annual Report 2020.docx", "2020");
    put("Annual Report 2021.docx", "report 2021");
    put("Annual Report 2022.docx", "the 2022 report");
    reinit();

    EXPECT_EQ(fcb_delete(ALL_NAMES, ATTR_HIDDEN | ATTR_SYSTEM), 0);
    EXPECT_EQ(left(), std::vector<std::string>{});
}

TEST_F(FcbDelete, AliasThatPassedToAnUnlistedSiblingIsNotDeleted) {
    // REPORT~1 and REPORT~2 are listed; REPORT~3 is hidden and not asked
    // for. Once REPORT~1 goes, the name REPORT~2 passes to the hidden file,
    // which must stay; the second listed file goes under its new name.
    put("Report one.txt", "one");
    put("Report two.txt", "two");
    put("Report zed.txt", "hidden");
    set_dosattrib("Report zed.txt", "0x22");
    reinit();

    EXPECT_EQ(fcb_delete(ALL_NAMES, 0), 0);
    EXPECT_EQ(left(), std::vector<std::string>{"Report zed.txt"});
    EXPECT_EQ(read_file(box("Report zed.txt")), "hidden");
}

TEST_F(FcbDelete, NothingDeletableIsAFailure) {
    put("ro.txt", "r");
    fs::permissions(box("ro.txt"), fs::perms::owner_read);
    fs::create_directory(box("sub"));
    reinit();

    EXPECT_EQ(fcb_delete(ALL_NAMES, ATTR_HIDDEN | ATTR_SYSTEM), -1);
    EXPECT_EQ(left(), (std::vector<std::string>{"ro.txt", "sub"}));
}

}  // namespace
