// The DOS file services on real host trees: drives and paths, listings and
// searches, attributes, capacity, create and rename rules, links.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host_calls.h"
#include "platform/test_hooks.h"
#include "test_support.h"

namespace {

const char* const ALL = "???????????";

void clear_platform_environment() {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string var = std::string("TOLVANE_DRIVE_") + letter;
        unsetenv(var.c_str());
        unsetenv((var + "_SIZE").c_str());
    }
    for (const char* var : {"TOLVANE_EMS", "TOLVANE_EMS_FAIL", "TOLVANE_DOS_MEMORY", "TOLVANE_PRINTER"})
        unsetenv(var);
}

// Drive C: is <scratch>/c and the host working directory starts there.
class PlatformFs : public ::testing::Test {
protected:
    void SetUp() override {
        saved_cwd_ = std::filesystem::current_path().string();
        clear_platform_environment();
        root_ = scratch_.file("c");
        make_dir(root_);
        ASSERT_EQ(chdir(root_.c_str()), 0);
        setenv("TOLVANE_DRIVE_C", root_.c_str(), 1);
        reinit();
    }
    void TearDown() override {
        ASSERT_EQ(chdir(saved_cwd_.c_str()), 0);
        clear_platform_environment();
        platform_test_refuse_xattrs(false);
        std::string error;
        platform_reinit_for_tests(error);
    }
    void reinit() {
        std::string error;
        ASSERT_EQ(platform_reinit_for_tests(error), 0) << error;
    }
    std::string host(const std::string& rel) const { return root_ + "/" + rel; }
    static void make_dir(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }
    void put(const std::string& rel, const std::string& bytes = "x") const {
        test_support::write_file(host(rel), bytes);
    }
    static bool exists(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }
    // Names the FCB search of the current directory returns, in order.
    static std::vector<std::string> names(uint8_t attr, const char* pattern = ALL) {
        std::vector<std::string> out;
        DosDirEntry e;
        for (int rc = dos_fcb_search_first(pattern, attr, e); rc == DOS_OK; rc = dos_fcb_search_next(e))
            out.push_back(e.name);
        return out;
    }
    static std::string cwd_text() {
        std::string path;
        EXPECT_EQ(dos_get_current_dir(-1, path), DOS_OK);
        return path;
    }
    static std::string read_dos(const char* path) {
        int h;
        if (dos_open(path, 0, h) != DOS_OK)
            return "<not found>";
        char buf[256];
        long n = dos_read(h, buf, sizeof buf);
        dos_close(h);
        return n < 0 ? "<error>" : std::string(buf, size_t(n));
    }
    static uint8_t attr_of(const char* path) {
        uint8_t attr = 0xFF;
        EXPECT_EQ(dos_get_attr(path, attr), DOS_OK) << path;
        return attr;
    }
    static std::string xattr_text(const std::string& path) {
        char buf[64];
        ssize_t n = getxattr(path.c_str(), "user.DOSATTRIB", buf, sizeof buf);
        return n < 0 ? std::string() : std::string(buf, size_t(n));
    }

    test_support::ScratchDir scratch_;
    std::string root_;
    std::string saved_cwd_;
};

// ---- Drives and paths ------------------------------------------------------------

TEST_F(PlatformFs, PathsResolveCaseInsensitivelyWithEitherSeparator) {
    make_dir(host("Docs"));
    make_dir(host("Docs/Sub"));
    put("Docs/Sub/Letter.txt", "dear");
    EXPECT_EQ(dos_change_dir("docs\\SUB"), DOS_OK);
    EXPECT_EQ(cwd_text(), "DOCS\\SUB");
    EXPECT_EQ(read_dos("letter.TXT"), "dear");
    EXPECT_EQ(dos_change_dir("\\"), DOS_OK);
    EXPECT_EQ(cwd_text(), "");
    EXPECT_EQ(read_dos("C:/DOCS/sub/LETTER.TXT"), "dear");
    EXPECT_EQ(read_dos("DOCS\\.\\SUB\\..\\SUB\\LETTER.TXT"), "dear");
    EXPECT_EQ(dos_change_dir("NOWHERE"), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_change_dir("DOCS\\SUB\\LETTER.TXT"), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(cwd_text(), "");
}

TEST_F(PlatformFs, DotDotNeverLeavesTheRoot) {
    // The file beside the drive's root must stay out of reach.
    test_support::write_file(scratch_.file("outside.txt"), "secret");
    EXPECT_EQ(dos_change_dir("..\\..\\.."), DOS_OK);
    EXPECT_EQ(cwd_text(), "");
    EXPECT_EQ(read_dos("..\\OUTSIDE.TXT"), "<not found>");
    EXPECT_EQ(read_dos("\\..\\..\\outside.txt"), "<not found>");
    int h;
    EXPECT_EQ(dos_create("..\\..\\made.txt", 0, h), DOS_OK);
    dos_close(h);
    EXPECT_TRUE(exists(host("made.txt")));
    EXPECT_FALSE(exists(scratch_.file("made.txt")));
}

TEST_F(PlatformFs, AliasesNameLongHostNames) {
    put("Annual Report.docx", "report");
    make_dir(host("Program Files"));
    put("Program Files/tool.exe", "tool");
    EXPECT_EQ(read_dos("ANNUAL~1.DOC"), "report");
    EXPECT_EQ(read_dos("annual~1.doc"), "report");
    EXPECT_EQ(read_dos("annual report.DOCX"), "report");
    put("verylong", "cut");
    EXPECT_EQ(read_dos("VeryLongName"), "cut");   // a typed name is cut to 8 + 3 first
    EXPECT_EQ(dos_change_dir("PROGRA~1"), DOS_OK);
    EXPECT_EQ(cwd_text(), "PROGRA~1");
    EXPECT_EQ(read_dos("TOOL.EXE"), "tool");
}

TEST_F(PlatformFs, TheHostNameBehindAnAliasIsToldAndOnlyForAnAlias) {
    put("Annual Report.docx");
    put("README");
    put("ReadMe");
    put("notes.txt");
    make_dir(host("Program Files"));
    put("Program Files/install log.txt");
    struct Case {
        const char* dos_name;
        const char* host;   // nullptr: no alias
    } cases[] = {
        {"ANNUAL~1.DOC", "Annual Report.docx"},
        {"PROGRA~1", "Program Files"},
        {"PROGRA~1\\INSTAL~1.TXT", "install log.txt"},
        {"README~1", "README"},   // case variants both take aliases
        {"README~2", "ReadMe"},
        {"NOTES.TXT", nullptr},   // shown as itself
        {"notes.txt", nullptr},
        {"ANNUAL~2.DOC", nullptr},   // names nothing
        {"PROGRA~1\\", nullptr},     // the directory itself
        {"..", nullptr},
    };
    for (const Case& c : cases) {
        std::string found = "unchanged";
        const int rc = dos_alias_host_name(c.dos_name, found);
        EXPECT_EQ(rc, c.host != nullptr ? DOS_OK : DOSERR_FILE_NOT_FOUND) << c.dos_name;
        EXPECT_EQ(found, c.host != nullptr ? c.host : "unchanged") << c.dos_name;
    }
}

TEST_F(PlatformFs, StartDirectoryComesFromTheWorkingDirectory) {
    make_dir(host("Work"));
    make_dir(host("Work/Deep"));
    ASSERT_EQ(chdir(host("Work/Deep").c_str()), 0);
    reinit();
    EXPECT_EQ(dos_current_drive(), 2);
    EXPECT_EQ(cwd_text(), "WORK\\DEEP");

    // The longest mapped root wins; the other drive starts in its root.
    setenv("TOLVANE_DRIVE_D", host("Work").c_str(), 1);
    reinit();
    EXPECT_EQ(dos_current_drive(), 3);
    EXPECT_EQ(cwd_text(), "DEEP");
    std::string c_dir = "?";
    EXPECT_EQ(dos_get_current_dir(2, c_dir), DOS_OK);
    EXPECT_EQ(c_dir, "");

    // Outside every mapped root: the root of the lowest drive.
    ASSERT_EQ(chdir(scratch_.path().c_str()), 0);
    reinit();
    EXPECT_EQ(dos_current_drive(), 2);
    EXPECT_EQ(cwd_text(), "");
}

TEST_F(PlatformFs, EachDriveKeepsItsOwnDirectory) {
    std::string a_root = scratch_.file("a");
    make_dir(a_root);
    make_dir(a_root + "/games");
    make_dir(host("src"));
    setenv("TOLVANE_DRIVE_A", a_root.c_str(), 1);
    reinit();
    EXPECT_TRUE(dos_drive_valid(0));
    EXPECT_FALSE(dos_drive_valid(1));
    EXPECT_EQ(dos_change_dir("A:\\GAMES"), DOS_OK);
    EXPECT_EQ(dos_current_drive(), 2);   // 3Bh never changes the drive
    EXPECT_EQ(dos_change_dir("SRC"), DOS_OK);
    dos_select_drive(0);
    EXPECT_EQ(cwd_text(), "GAMES");
    dos_select_drive(1);   // unmapped: ignored
    EXPECT_EQ(dos_current_drive(), 0);
    std::string c_dir;
    EXPECT_EQ(dos_get_current_dir(2, c_dir), DOS_OK);
    EXPECT_EQ(c_dir, "SRC");
    EXPECT_EQ(dos_get_current_dir(1, c_dir), DOSERR_INVALID_DRIVE);
    int h;
    EXPECT_NE(dos_open("B:\\X", 0, h), DOS_OK);
}

TEST_F(PlatformFs, MissingMappingIsAStartUpError) {
    std::string missing = scratch_.file("no-such-dir");
    setenv("TOLVANE_DRIVE_E", missing.c_str(), 1);
    std::string error;
    EXPECT_NE(platform_reinit_for_tests(error), 0);
    EXPECT_NE(error.find("TOLVANE_DRIVE_E"), std::string::npos) << error;
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    unsetenv("TOLVANE_DRIVE_E");
}

// A setting that cannot be used gets one line on standard error naming it,
// and start-up goes on as if it were not set.
TEST_F(PlatformFs, UnusableDriveSettingsAreReportedAndIgnored) {
    const test_support::SettingCase cases[] = {
        {"TOLVANE_DRIVE_C_SIZE", "12Q", "tolvane: TOLVANE_DRIVE_C_SIZE=12Q: not a size (use <n>K or <n>M); ignored\n"},
        {"TOLVANE_DRIVE_C_SIZE", "-1", "tolvane: TOLVANE_DRIVE_C_SIZE=-1: not a size (use <n>K or <n>M); ignored\n"},
        {"TOLVANE_DRIVE_1", "/", "tolvane: TOLVANE_DRIVE_1: not a drive letter (A to Z); ignored\n"},
        {"TOLVANE_DRIVE_d", "/", "tolvane: TOLVANE_DRIVE_d: not a drive letter (A to Z); ignored\n"},
        {"TOLVANE_DRIVE_DE", "/", "tolvane: TOLVANE_DRIVE_DE: not a drive letter (A to Z); ignored\n"},
        {"TOLVANE_DRIVE_D_SIZE", "1M", "tolvane: TOLVANE_DRIVE_D_SIZE: drive D: is not mapped; ignored\n"},
    };
    for (const test_support::SettingCase& c : cases) {
        EXPECT_EQ(test_support::warnings_for(c), c.warning);
        for (int drive = 0; drive < 26; ++drive)
            EXPECT_EQ(dos_drive_valid(drive), drive == 2) << c.variable << " drive " << drive;
        // C: keeps the host's free space: no capacity came from the bad size.
        EXPECT_GT(dos_free_space_bytes(2), uint64_t(1) << 20) << c.variable;
    }
}

TEST_F(PlatformFs, CapacityZeroIsAFullDrive) {
    setenv("TOLVANE_DRIVE_C_SIZE", "0", 1);
    reinit();
    EXPECT_EQ(dos_free_space_bytes(2), 0u);
    EXPECT_EQ(dos_free_space_k(2), 0u);
    int h;
    ASSERT_EQ(dos_create("NEW", 0, h), DOS_OK);
    EXPECT_EQ(dos_write(h, "x", 1), 0);
    dos_close(h);
}

// ---- Listings and searches -----------------------------------------------------

TEST_F(PlatformFs, ListingIsInHostByteOrderWithDotsOnlyBelowTheRoot) {
    for (const char* name : {"b.txt", "B-2.txt", "a", "_x", "!first"})
        put(name);
    make_dir(host("sub"));
    put("sub/z");
    put("sub/#hash");
    EXPECT_EQ(names(0x16), (std::vector<std::string>{"!FIRST", "B-2.TXT", "_X", "A", "B.TXT", "SUB"}));
    ASSERT_EQ(dos_change_dir("SUB"), DOS_OK);
    EXPECT_EQ(names(0x16), (std::vector<std::string>{"#HASH", ".", "..", "Z"}));
    EXPECT_EQ(names(0x00), (std::vector<std::string>{"#HASH", "Z"}));   // no directories without 10h
    DosDirEntry e;
    ASSERT_EQ(dos_fcb_search_first("..         ", 0x10, e), DOS_OK);
    EXPECT_EQ(std::string(e.fcb, 11), "..         ");
    EXPECT_EQ(e.attr, ATTR_DIRECTORY);
}

TEST_F(PlatformFs, SearchAttributeAdmitsHiddenSystemAndDirectoriesOnlyWhenAsked) {
    put("plain");
    put(".secret");
    put("sys");
    ASSERT_EQ(setxattr(host("sys").c_str(), "user.DOSATTRIB", "0x24", 4, 0), 0);
    make_dir(host("dir"));
    put("ro");
    ASSERT_EQ(chmod(host("ro").c_str(), 0444), 0);
    EXPECT_EQ(names(0x00), (std::vector<std::string>{"PLAIN", "RO"}));
    EXPECT_EQ(names(0x02), (std::vector<std::string>{"SECRET~1", "PLAIN", "RO"}));
    EXPECT_EQ(names(0x04), (std::vector<std::string>{"PLAIN", "RO", "SYS"}));
    EXPECT_EQ(names(0x10), (std::vector<std::string>{"DIR", "PLAIN", "RO"}));
    EXPECT_EQ(names(0x16), (std::vector<std::string>{"SECRET~1", "DIR", "PLAIN", "RO", "SYS"}));
    DosDirEntry e;
    ASSERT_EQ(dos_fcb_search_first("SYS        ", 0x04, e), DOS_OK);
    EXPECT_EQ(e.attr, ATTR_SYSTEM | ATTR_ARCHIVE);
    ASSERT_EQ(dos_fcb_search_first("RO         ", 0x00, e), DOS_OK);
    EXPECT_EQ(e.attr, ATTR_READ_ONLY | ATTR_ARCHIVE);
}

TEST_F(PlatformFs, LinksAreListedAsTheirTargetsAndOtherEntriesNotAtAll) {
    make_dir(host("real"));
    put("data", "12345");
    ASSERT_EQ(symlink("real", host("dirlink").c_str()), 0);
    ASSERT_EQ(symlink("data", host("filelink").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", host("dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(host("fifo").c_str(), 0644), 0);
    EXPECT_EQ(names(0x16), (std::vector<std::string>{"DATA", "DIRLINK", "FILELINK", "REAL"}));
    DosDirEntry e;
    ASSERT_EQ(dos_fcb_search_first("DIRLINK    ", 0x10, e), DOS_OK);
    EXPECT_EQ(e.attr & ATTR_DIRECTORY, ATTR_DIRECTORY);
    ASSERT_EQ(dos_fcb_search_first("FILELINK   ", 0x00, e), DOS_OK);
    EXPECT_EQ(e.size, 5u);
    EXPECT_EQ(dos_is_link("FILELINK"), 1);
    EXPECT_EQ(dos_is_link("DATA"), 0);
    int h;
    EXPECT_EQ(dos_open("DANGLING", 0, h), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(dos_open("FIFO", 0, h), DOSERR_FILE_NOT_FOUND);
    // Removing links removes only the links.
    EXPECT_EQ(dos_delete("FILELINK"), DOS_OK);
    EXPECT_EQ(dos_rmdir("DIRLINK"), DOS_OK);
    EXPECT_TRUE(exists(host("data")));
    EXPECT_TRUE(exists(host("real")));
    EXPECT_FALSE(exists(host("filelink")));
    EXPECT_FALSE(exists(host("dirlink")));
}

// Aliases handed out during a run stay with their names, as VFAT keeps them
// on disk: deleting or renaming one file of a group renumbers nothing, a
// new name takes a number nobody had, and a gone name's alias leads nowhere.
// A DOS name knows no case: one that fits several host names names none,
// for reading and for writing alike, and says which component did so; an
// alias, a name that fits one host name, and a long name typed exactly
// as a host name each reach their file.
TEST_F(PlatformFs, ANameThatFitsSeveralHostNamesNamesNone) {
    for (const char* name : {"README", "ReadMe", "readme", "Solo.txt", "Long Name.txt", "long name.txt"})
        put(name, name);
    make_dir(host("Docs"));
    make_dir(host("docs"));
    put("docs/inner.txt", "inner");
    struct NameCase {
        const char* typed;
        const char* content;     // what reading it gives
        const char* ambiguous;   // the component named as fitting several
    };
    // clang-format off
    const NameCase cases[] = {
        {"Readme",             "<not found>",   "Readme"},
        {"README",             "<not found>",   "README"},
        {"readme",             "<not found>",   "readme"},
        {"C:\\readme",         "<not found>",   "readme"},
        {"README~2",           "ReadMe",        ""},
        {"readme~3",           "readme",        ""},
        {"SOLO.TXT",           "Solo.txt",      ""},
        {"Long Name.txt",      "Long Name.txt", ""},
        {"LONG NAME.TXT",      "<not found>",   "LONG NAME.TXT"},
        {"docs\\inner.txt",    "<not found>",   "docs"},
        {"DOCS~2\\INNER.TXT",  "inner",         ""},
        {"missing",            "<not found>",   ""},
    };
    // clang-format on
    for (const NameCase& c : cases) {
        EXPECT_EQ(read_dos(c.typed), c.content) << c.typed;
        EXPECT_EQ(dos_take_ambiguous_name(), c.ambiguous) << c.typed;
        EXPECT_EQ(dos_take_ambiguous_name(), "") << c.typed << ": the name is taken once";
    }
    int handle = -1;
    EXPECT_EQ(dos_create("Readme", 0, handle), DOSERR_NAME_AMBIGUOUS);
    EXPECT_EQ(dos_create_output("ReadMe", nullptr, handle), DOSERR_NAME_AMBIGUOUS);
    EXPECT_NE(dos_mkdir("DOCS"), DOS_OK);
    EXPECT_NE(dos_rename("SOLO.TXT", "readme"), DOS_OK);
    for (const char* name : {"README", "ReadMe", "readme", "Solo.txt"})
        EXPECT_EQ(test_support::read_file(host(name)), name);
    EXPECT_EQ(names(0x10), (std::vector<std::string>{"DOCS~1", "LONGNA~1.TXT", "README~1", "README~2", "SOLO.TXT",
                                                     "DOCS~2", "LONGNA~2.TXT", "README~3"}));
}

TEST_F(PlatformFs, AliasesStayWithTheirNamesForTheWholeRun) {
    put("Annual Report 2020.docx", "2020");
    put("Annual Report 2021.docx", "2021");
    put("Annual Report 2022.docx", "2022");
    put("readme", "lower");
    put("README", "upper");
    make_dir(host("sub"));
    put("sub/Annual Report 2022.docx", "sub 2022");
    // The first listing numbers in byte order of the host names.
    EXPECT_EQ(names(0x10), (std::vector<std::string>{"ANNUAL~1.DOC", "ANNUAL~2.DOC", "ANNUAL~3.DOC", "README~1",
                                                     "README~2", "SUB"}));
    ASSERT_EQ(dos_delete("ANNUAL~1.DOC"), DOS_OK);
    EXPECT_EQ(dos_delete("README~1"), DOS_OK);
    EXPECT_FALSE(exists(host("Annual Report 2020.docx")));
    EXPECT_FALSE(exists(host("README")));
    // "readme" is now a plain DOS name, but keeps the alias it was shown with.
    EXPECT_EQ(names(0x10), (std::vector<std::string>{"ANNUAL~2.DOC", "ANNUAL~3.DOC", "README~2", "SUB"}));
    EXPECT_EQ(read_dos("ANNUAL~2.DOC"), "2021");
    EXPECT_EQ(read_dos("ANNUAL~3.DOC"), "2022");
    EXPECT_EQ(read_dos("README~2"), "lower");
    EXPECT_EQ(read_dos("ANNUAL~1.DOC"), "<not found>");   // a gone name's alias leads nowhere
    EXPECT_EQ(read_dos("README~1"), "<not found>");

    // A new name takes the smallest number neither shown nor handed out.
    put("Annual Report 2019.docx", "2019");
    EXPECT_EQ(dos_rename("ANNUAL~3.DOC", "plain.doc"), DOS_OK);
    put("Annual Report 2023.docx", "2023");
    EXPECT_EQ(names(0x00, "ANNUAL??DOC"), (std::vector<std::string>{"ANNUAL~4.DOC", "ANNUAL~2.DOC", "ANNUAL~5.DOC"}));
    EXPECT_EQ(read_dos("ANNUAL~4.DOC"), "2019");
    EXPECT_EQ(read_dos("ANNUAL~5.DOC"), "2023");
    EXPECT_EQ(read_dos("PLAIN.DOC"), "2022");

    // A host name that is itself the DOS text of a remembered alias shows
    // as itself; the file that had that alias gets the next free one.
    put("annual~2.doc", "real");
    EXPECT_EQ(names(0x00, "ANNUAL??DOC"), (std::vector<std::string>{"ANNUAL~4.DOC", "ANNUAL~6.DOC", "ANNUAL~5.DOC",
                                                                    "ANNUAL~2.DOC"}));
    EXPECT_EQ(read_dos("ANNUAL~2.DOC"), "real");
    EXPECT_EQ(read_dos("ANNUAL~6.DOC"), "2021");

    // Each directory has its own numbers.
    ASSERT_EQ(dos_change_dir("SUB"), DOS_OK);
    EXPECT_EQ(names(0x00), (std::vector<std::string>{"ANNUAL~1.DOC"}));
    EXPECT_EQ(read_dos("ANNUAL~1.DOC"), "sub 2022");
}

// Every search marks symbolic links, so a tree walk can pass by a link to a
// directory without looking the entry up again.
TEST_F(PlatformFs, EverySearchMarksLinks) {
    make_dir(host("real"));
    put("data", "12345");
    ASSERT_EQ(symlink("real", host("dirlink").c_str()), 0);
    ASSERT_EQ(symlink("data", host("filelink").c_str()), 0);
    ASSERT_EQ(symlink("..", host("real/up").c_str()), 0);
    struct Seen {
        std::string name;
        int is_link;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> fcb, find;
    DosDirEntry e;
    std::memset(&e, 0x55, sizeof e);
    for (int rc = dos_fcb_search_first(ALL, 0x16, e); rc == DOS_OK; rc = dos_fcb_search_next(e))
        fcb.push_back({e.name, e.is_link});
    for (int rc = dos_find_first("*.*", 0x16, e); rc == DOS_OK; rc = dos_find_next(e))
        find.push_back({e.name, e.is_link});
    const std::vector<Seen> want = {{"DATA", 0}, {"DIRLINK", 1}, {"FILELINK", 1}, {"REAL", 0}};
    EXPECT_EQ(fcb, want);
    EXPECT_EQ(find, want);
    ASSERT_EQ(dos_find_first("DIRLINK", 0x10, e), DOS_OK);
    EXPECT_EQ(e.is_link, 1);
    ASSERT_EQ(dos_find_first("REAL\\UP", 0x10, e), DOS_OK);
    EXPECT_EQ(e.is_link, 1);
    ASSERT_EQ(dos_find_first("REAL\\..", 0x10, e), DOS_OK);   // the dots are the directories themselves
    EXPECT_EQ(e.is_link, 0);
    ASSERT_EQ(dos_find_first("data", 0, e), DOS_OK);
    EXPECT_EQ(e.is_link, 0);
}

// The names-only search finds exactly what the full one finds, for every
// search attribute, with only the directory bit and the link flag beside
// the names.
TEST_F(PlatformFs, NamesOnlySearchFindsWhatTheFullSearchFinds) {
    put("plain.txt", "plain");
    put(".hidden", "h");
    put("sys.bin", "s");
    ASSERT_EQ(setxattr(host("sys.bin").c_str(), "user.DOSATTRIB", "0x24", 4, 0), 0);
    put("ro.txt", "ro");
    ASSERT_EQ(chmod(host("ro.txt").c_str(), 0444), 0);
    put("Long Name.txt", "long");
    make_dir(host("sub"));
    make_dir(host("sub/.hiddendir"));
    put("sub/inner.txt");
    ASSERT_EQ(symlink("plain.txt", host("link.txt").c_str()), 0);
    ASSERT_EQ(symlink("sub", host("dirlink").c_str()), 0);
    struct Seen {
        std::string name;
        uint8_t dir_bit;
        uint8_t is_link;
        bool operator==(const Seen&) const = default;
    };
    auto search = [](bool names_only, uint8_t attr, const char* pattern) {
        std::vector<Seen> seen;
        DosDirEntry e;
        int rc = names_only ? dos_fcb_search_first_names(pattern, attr, e) : dos_fcb_search_first(pattern, attr, e);
        for (; rc == DOS_OK; rc = dos_fcb_search_next(e)) {
            seen.push_back({e.name, uint8_t(e.attr & ATTR_DIRECTORY), e.is_link});
            if (names_only) {
                EXPECT_EQ(e.attr & ~ATTR_DIRECTORY, 0) << e.name;
                EXPECT_EQ(e.size, 0u) << e.name;
                EXPECT_EQ(e.date, 0) << e.name;
            }
        }
        return seen;
    };
    for (const char* dir : {"\\", "\\SUB"}) {
        ASSERT_EQ(dos_change_dir(dir), DOS_OK);
        for (uint8_t attr : {0x00, 0x02, 0x04, 0x06, 0x10, 0x16}) {
            for (const char* pattern : {ALL, "????????TXT"}) {
                std::vector<Seen> full = search(false, attr, pattern);
                EXPECT_EQ(search(true, attr, pattern), full) << dir << " attr " << int(attr) << " " << pattern;
                EXPECT_FALSE(full.empty() && attr == 0x16 && pattern == ALL);
            }
        }
    }
    ASSERT_EQ(dos_change_dir("\\"), DOS_OK);
    EXPECT_EQ(search(true, 0x16, ALL), (std::vector<Seen>{{"HIDDEN~1", 0, 0},
                                                          {"LONGNA~1.TXT", 0, 0},
                                                          {"DIRLINK", ATTR_DIRECTORY, 1},
                                                          {"LINK.TXT", 0, 1},
                                                          {"PLAIN.TXT", 0, 0},
                                                          {"RO.TXT", 0, 0},
                                                          {"SUB", ATTR_DIRECTORY, 0},
                                                          {"SYS.BIN", 0, 0}}));
}

// A link goes as a link, whatever it points to: neither 41h nor the FCB
// delete looks at the target's read-only bit, and "attributes 0", which
// callers set before deleting a read-only entry, leaves the target alone.
TEST_F(PlatformFs, LinksAreDeletedAsLinksWhateverTheirTargets) {
    put("target.txt", "target");
    ASSERT_EQ(setxattr(host("target.txt").c_str(), "user.DOSATTRIB", "0x22", 4, 0), 0);
    ASSERT_EQ(chmod(host("target.txt").c_str(), 0444), 0);
    ASSERT_EQ(symlink("target.txt", host("link.txt").c_str()), 0);
    make_dir(host("sub"));
    ASSERT_EQ(symlink("../target.txt", host("sub/inlink").c_str()), 0);
    put("sub/ro", "ro");
    ASSERT_EQ(chmod(host("sub/ro").c_str(), 0444), 0);

    EXPECT_EQ(attr_of("LINK.TXT"), ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_ARCHIVE);   // listed as its target
    EXPECT_EQ(dos_set_attr("LINK.TXT", 0), DOS_OK);
    EXPECT_EQ(dos_delete("LINK.TXT"), DOS_OK);
    EXPECT_FALSE(exists(host("link.txt")));
    struct stat st;
    ASSERT_EQ(stat(host("target.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(xattr_text(host("target.txt")), "0x22");
    EXPECT_EQ(test_support::read_file(host("target.txt")), "target");

    // The wildcard delete keeps the read-only file but not the link to one.
    ASSERT_EQ(dos_change_dir("SUB"), DOS_OK);
    EXPECT_EQ(dos_fcb_delete(ALL, 0x06), DOS_OK);
    EXPECT_FALSE(exists(host("sub/inlink")));
    EXPECT_TRUE(exists(host("sub/ro")));
    ASSERT_EQ(stat(host("target.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

// A directory bigger than one listing part is read part by part, yet lists
// exactly as a small one would: byte order across the parts, and aliases
// decided by the whole directory (case variants far apart in byte order, a
// host name that takes an alias's text, a numbering that runs on through
// the parts). The pure naming rules give the expected names.
TEST_F(PlatformFs, BigDirectoriesListAndResolveAsSmallOnes) {
    std::vector<std::string> hosts;
    for (int i = 0; i < 4000; ++i) {
        char name[16];
        snprintf(name, sizeof name, "f%04d.dat", i);
        hosts.push_back(name);
    }
    for (int i = 0; i < 150; ++i) {
        hosts.push_back("Long Name " + std::to_string(100 + i) + ".txt");   // before the f names
        hosts.push_back("long name " + std::to_string(100 + i) + ".txt");   // after them
    }
    // longna~5.txt, last in byte order, shows as itself: no alias may be it.
    for (const char* name : {"longna~5.txt", "ZCASE.TXT", "zcase.txt", "MiXed.TXT", "MIXED.txt", "zMiXeD.dat"})
        hosts.push_back(name);
    for (const std::string& name : hosts)
        put(name, name);
    make_dir(host("zed directory"));
    hosts.push_back("zed directory");
    ASSERT_GT(hosts.size(), 2 * size_t(2048));

    std::vector<std::string> sorted = hosts;
    std::sort(sorted.begin(), sorted.end());
    const std::vector<std::string> want = dos_names_for(sorted);
    EXPECT_EQ(want[0], "LONGNA~1.TXT");
    EXPECT_EQ(std::count(want.begin(), want.end(), "LONGNA~5.TXT"), 1);
    std::vector<std::string> found;
    DosDirEntry e;
    for (int rc = dos_find_first("*.*", 0x10, e); rc == DOS_OK; rc = dos_find_next(e))
        found.push_back(e.name);
    EXPECT_EQ(names(0x10), want);
    EXPECT_EQ(found, want);

    // Look-ups reach names past the first part: an alias, a case variant,
    // a name found only case-insensitively, an aliased directory.
    auto shown_for = [&](const std::string& name) {
        return want[size_t(std::lower_bound(sorted.begin(), sorted.end(), name) - sorted.begin())];
    };
    EXPECT_EQ(read_dos(shown_for("long name 249.txt").c_str()), "long name 249.txt");
    EXPECT_EQ(read_dos(shown_for("zcase.txt").c_str()), "zcase.txt");
    EXPECT_EQ(read_dos(shown_for("ZCASE.TXT").c_str()), "ZCASE.TXT");
    EXPECT_NE(shown_for("zcase.txt"), "ZCASE.TXT");
    EXPECT_EQ(read_dos("ZMIXED.DAT"), "zMiXeD.dat");
    EXPECT_EQ(read_dos("LONGNA~5.TXT"), "longna~5.txt");
    EXPECT_EQ(read_dos("f3999.datafile"), "f3999.dat");   // cut to 8 + 3 first
    EXPECT_EQ(read_dos("long name 249.txt"), "long name 249.txt");
    ASSERT_EQ(dos_find_first("zed directory", 0x10, e), DOS_OK);
    EXPECT_EQ(std::string(e.name), "ZEDDIR~1");
    ASSERT_EQ(dos_change_dir("ZEDDIR~1"), DOS_OK);
    EXPECT_EQ(cwd_text(), "ZEDDIR~1");
    ASSERT_EQ(dos_change_dir(".."), DOS_OK);

    // The wildcard delete goes through every part while it deletes.
    ASSERT_EQ(chmod(host("f3999.dat").c_str(), 0444), 0);
    EXPECT_EQ(dos_fcb_delete(ALL, 0x06), DOS_OK);
    EXPECT_EQ(names(0x10), (std::vector<std::string>{"F3999.DAT", "ZEDDIR~1"}));
}

TEST_F(PlatformFs, SizesOfDirectoriesAndHugeFiles) {
    make_dir(host("dir"));
    int fd = open(host("huge").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(5) << 30), 0);   // sparse, 5 GiB
    close(fd);
    DosDirEntry e;
    ASSERT_EQ(dos_find_first("HUGE", 0, e), DOS_OK);
    EXPECT_EQ(e.size, 0xFFFFFFFFu);
    ASSERT_EQ(dos_find_first("DIR", 0x10, e), DOS_OK);
    EXPECT_EQ(e.size, 0u);
}

TEST_F(PlatformFs, FindFirstWithWildcardsExactNamesAndDots) {
    put("one.txt");
    put("two.txt");
    put("three.doc");
    put("Long Name.txt");
    make_dir(host("sub"));
    DosDirEntry e;
    std::vector<std::string> found;
    for (int rc = dos_find_first("*.TXT", 0, e); rc == DOS_OK; rc = dos_find_next(e))
        found.push_back(e.name);
    EXPECT_EQ(found, (std::vector<std::string>{"LONGNA~1.TXT", "ONE.TXT", "TWO.TXT"}));
    ASSERT_EQ(dos_find_first("long name.txt", 0, e), DOS_OK);
    EXPECT_STREQ(e.name, "LONGNA~1.TXT");
    EXPECT_EQ(dos_find_next(e), DOSERR_NO_MORE_FILES);
    EXPECT_NE(dos_find_first("SUB", 0, e), DOS_OK);   // a directory needs 10h
    ASSERT_EQ(dos_find_first("sub", 0x10, e), DOS_OK);
    EXPECT_EQ(e.attr, ATTR_DIRECTORY);
    ASSERT_EQ(dos_find_first("SUB\\..", 0x10, e), DOS_OK);
    EXPECT_STREQ(e.name, "..");
    EXPECT_NE(dos_find_first("..", 0x10, e), DOS_OK);   // the root has none
    EXPECT_EQ(dos_find_first("MISSING\\*.*", 0x16, e), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_find_first("*.XYZ", 0x16, e), DOSERR_NO_MORE_FILES);
}

TEST_F(PlatformFs, FcbDeleteKeepsReadOnlyFilesAndRemovesLinksAsLinks) {
    put("keep.txt");
    put("target.txt", "t");
    make_dir(host("sub"));
    put("sub/a");
    put("sub/.hidden");
    put("sub/ro");
    ASSERT_EQ(chmod(host("sub/ro").c_str(), 0444), 0);
    make_dir(host("sub/inner"));
    ASSERT_EQ(symlink("../target.txt", host("sub/link").c_str()), 0);
    ASSERT_EQ(dos_change_dir("SUB"), DOS_OK);
    EXPECT_EQ(dos_fcb_delete(ALL, 0x06), DOS_OK);
    EXPECT_FALSE(exists(host("sub/a")));
    EXPECT_FALSE(exists(host("sub/.hidden")));
    EXPECT_FALSE(exists(host("sub/link")));
    EXPECT_TRUE(exists(host("sub/ro")));
    EXPECT_TRUE(exists(host("sub/inner")));
    EXPECT_TRUE(exists(host("target.txt")));
    EXPECT_TRUE(exists(host("keep.txt")));
    EXPECT_EQ(dos_fcb_delete(ALL, 0x06), DOSERR_FILE_NOT_FOUND);
    // Without 02h a hidden file stays.
    put("sub/.again");
    EXPECT_EQ(dos_fcb_delete(ALL, 0x00), DOSERR_FILE_NOT_FOUND);
    EXPECT_TRUE(exists(host("sub/.again")));
}

// ---- Attributes ------------------------------------------------------------------

TEST_F(PlatformFs, ReadOnlyIsTheOwnerWriteBit) {
    put("file");
    ASSERT_EQ(chmod(host("file").c_str(), 0664), 0);
    EXPECT_EQ(attr_of("FILE"), ATTR_ARCHIVE);
    EXPECT_EQ(dos_set_attr("FILE", ATTR_READ_ONLY | ATTR_ARCHIVE), DOS_OK);
    struct stat st;
    ASSERT_EQ(stat(host("file").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(attr_of("FILE"), ATTR_READ_ONLY | ATTR_ARCHIVE);
    // DOS refuses to write or delete a read-only file, even for root.
    int h;
    EXPECT_EQ(dos_open("FILE", 1, h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(dos_create("FILE", 0, h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(dos_delete("FILE"), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(dos_open("FILE", 0, h), DOS_OK);
    dos_close(h);
    EXPECT_EQ(dos_set_attr("FILE", ATTR_ARCHIVE), DOS_OK);
    ASSERT_EQ(stat(host("file").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(dos_delete("FILE"), DOS_OK);
}

TEST_F(PlatformFs, HiddenSystemArchiveRoundTripThroughTheExtendedAttribute) {
    put("file");
    put(".profile");
    make_dir(host("dir"));
    EXPECT_EQ(attr_of("PROFIL~1"), ATTR_HIDDEN | ATTR_ARCHIVE);   // defaults without the attribute
    EXPECT_EQ(attr_of("DIR"), ATTR_DIRECTORY);
    EXPECT_EQ(xattr_text(host("file")), "");
    EXPECT_EQ(dos_set_attr("FILE", ATTR_HIDDEN | ATTR_SYSTEM), DOS_OK);
    EXPECT_EQ(xattr_text(host("file")), "0x6");
    EXPECT_EQ(attr_of("FILE"), ATTR_HIDDEN | ATTR_SYSTEM);
    EXPECT_EQ(dos_set_attr("DIR", ATTR_HIDDEN), DOS_OK);
    EXPECT_EQ(xattr_text(host("dir")), "0x12");
    EXPECT_EQ(attr_of("DIR"), ATTR_DIRECTORY | ATTR_HIDDEN);
    EXPECT_EQ(dos_set_attr("PROFIL~1", ATTR_ARCHIVE), DOS_OK);
    EXPECT_EQ(attr_of("PROFIL~1"), ATTR_ARCHIVE);
    // Samba's binary record starts with the same text and its terminator.
    const char blob[] = "0x21\0\0\4\0\4\0\0\0\x11";
    ASSERT_EQ(setxattr(host("file").c_str(), "user.DOSATTRIB", blob, sizeof blob, 0), 0);
    EXPECT_EQ(attr_of("FILE"), ATTR_ARCHIVE);   // 0x01 there is not the read-only bit
}

// The DOS bits are read by the entry's name in its open directory where
// the host can (getxattrat), else by its path; both read the same: Samba's
// text, its binary record, one longer than a first read takes, none at all
// (the defaults), on a file, a directory and through a link.
TEST_F(PlatformFs, TheDosBitsReadByNameAndByPathAreTheSame) {
    std::string long_record = "0x26";
    long_record.push_back('\0');
    long_record.append(400, 'x');
    const struct {
        const char* name;
        std::string value;   // "" for none
        uint8_t attr;
    } cases[] = {
        {"text.txt", "0x22", ATTR_HIDDEN | ATTR_ARCHIVE},
        {"record.txt", std::string("0x24\0\0\4\0", 8), ATTR_SYSTEM | ATTR_ARCHIVE},
        {"long.txt", long_record, ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE},
        {"plain.txt", "", ATTR_ARCHIVE},
        {".dot", "", ATTR_HIDDEN | ATTR_ARCHIVE},
        {"dir", "0x12", ATTR_DIRECTORY | ATTR_HIDDEN},
        {"link.txt", "", ATTR_HIDDEN | ATTR_ARCHIVE},   // shows text.txt's
    };
    for (const auto& c : cases) {
        if (std::string(c.name) == "dir") {
            make_dir(host(c.name));
        } else if (std::string(c.name) == "link.txt") {
            ASSERT_EQ(symlink("text.txt", host(c.name).c_str()), 0);
        } else {
            put(c.name);
        }
        if (!c.value.empty()) {
            ASSERT_EQ(setxattr(host(c.name).c_str(), "user.DOSATTRIB", c.value.data(), c.value.size(), 0), 0) << c.name;
        }
    }
    for (bool by_path : {false, true}) {
        SCOPED_TRACE(by_path ? "by path" : "by name");
        platform_test_without_getxattrat(by_path);
        std::vector<std::string> listed;
        DosDirEntry e;
        for (int rc = dos_fcb_search_first(ALL, 0x16, e); rc == DOS_OK; rc = dos_fcb_search_next(e))
            listed.push_back(std::string(e.name) + " " + std::to_string(e.attr));
        std::vector<std::string> expected;
        for (const auto& c : cases) {
            ASSERT_EQ(dos_find_first(c.name, 0x16, e), DOS_OK) << c.name;
            EXPECT_EQ(e.attr, c.attr) << c.name;
            EXPECT_EQ(attr_of(e.name), c.attr) << c.name;
            expected.push_back(std::string(e.name) + " " + std::to_string(c.attr));
        }
        std::sort(expected.begin(), expected.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, expected);
    }
    platform_test_without_getxattrat(false);
}

TEST_F(PlatformFs, RefusedExtendedAttributesRefuseOnlyHiddenAndSystemChanges) {
    put("file");
    put(".dot");
    make_dir(host("dir"));
    platform_test_refuse_xattrs(true);
    EXPECT_EQ(dos_set_attr("FILE", ATTR_ARCHIVE), DOS_OK);
    EXPECT_EQ(dos_set_attr("FILE", ATTR_ARCHIVE | ATTR_READ_ONLY), DOS_OK);
    EXPECT_EQ(dos_set_attr("FILE", ATTR_HIDDEN | ATTR_ARCHIVE), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(dos_set_attr("FILE", ATTR_SYSTEM | ATTR_READ_ONLY), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(attr_of("FILE"), ATTR_READ_ONLY | ATTR_ARCHIVE);   // the refused calls changed nothing
    // Attributes 0, as before a delete: read-only goes, archive cannot.
    EXPECT_EQ(dos_set_attr("FILE", 0), DOS_OK);
    EXPECT_EQ(attr_of("FILE"), ATTR_ARCHIVE);
    EXPECT_EQ(dos_delete("FILE"), DOS_OK);
    EXPECT_EQ(dos_set_attr("DOT~1", ATTR_HIDDEN | ATTR_ARCHIVE), DOS_OK);
    EXPECT_EQ(dos_set_attr("DOT~1", ATTR_ARCHIVE), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(attr_of("DOT~1"), ATTR_HIDDEN | ATTR_ARCHIVE);
    EXPECT_EQ(dos_set_attr("DIR", ATTR_SYSTEM), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(xattr_text(host(".dot")), "");
    EXPECT_EQ(xattr_text(host("dir")), "");
}

TEST_F(PlatformFs, CreatingAndWritingSetArchive) {
    int h;
    ASSERT_EQ(dos_create("NEW.TXT", 0, h), DOS_OK);
    dos_close(h);
    EXPECT_EQ(attr_of("NEW.TXT"), ATTR_ARCHIVE);
    ASSERT_EQ(dos_create("HID.TXT", ATTR_HIDDEN | ATTR_READ_ONLY, h), DOS_OK);
    EXPECT_EQ(dos_write(h, "abc", 3), 3);   // the handle stays writable
    dos_close(h);
    EXPECT_EQ(attr_of("HID.TXT"), ATTR_HIDDEN | ATTR_READ_ONLY | ATTR_ARCHIVE);
    ASSERT_EQ(dos_set_attr("NEW.TXT", ATTR_SYSTEM), DOS_OK);
    ASSERT_EQ(dos_open("NEW.TXT", 2, h), DOS_OK);
    EXPECT_EQ(attr_of("NEW.TXT"), ATTR_SYSTEM);   // opening alone changes nothing
    EXPECT_EQ(dos_write(h, "x", 1), 1);
    dos_close(h);
    EXPECT_EQ(attr_of("NEW.TXT"), ATTR_SYSTEM | ATTR_ARCHIVE);
}

// ---- Files ---------------------------------------------------------------------

TEST_F(PlatformFs, CreateCutsNewNamesToLowerCaseDosForm) {
    put("README.txt", "old contents");
    struct Case {
        const char* typed;
        const char* host;
    } cases[] = {
        {"LongFileName.Text", "longfile.tex"},
        {"Mixed.C", "mixed.c"},
        {"two.dots.here", "two.dot"},
        {"with blank.txt", "with"},
    };
    for (const Case& c : cases) {
        int h;
        ASSERT_EQ(dos_create(c.typed, 0, h), DOS_OK) << c.typed;
        dos_close(h);
        EXPECT_TRUE(exists(host(c.host))) << c.typed;
    }
    // An existing entry is found in any case and cut to length 0.
    int h;
    ASSERT_EQ(dos_create("readme.TXT", 0, h), DOS_OK);
    dos_close(h);
    EXPECT_EQ(test_support::read_file(host("README.txt")), "");
    EXPECT_FALSE(exists(host("readme.txt")));
    for (const char* bad : {"a*b", "a?c", "x|y", "q\"", "<in>", "a+b", "semi;colon", "", ".ext"})
        EXPECT_NE(dos_create(bad, 0, h), DOS_OK) << bad;
    EXPECT_NE(dos_mkdir("bad=name"), DOS_OK);
}

TEST_F(PlatformFs, CreateCopyKeepsTheSourceHostName) {
    make_dir(host("dest"));
    put("Annual Report.docx", "data");
    int h;
    ASSERT_EQ(dos_create_copy("DEST\\ANNUAL~1.DOC", "ANNUAL~1.DOC", 0, h), DOS_OK);
    dos_close(h);
    EXPECT_TRUE(exists(host("dest/Annual Report.docx")));
    // A name the user typed instead is cut as usual.
    ASSERT_EQ(dos_create_copy("DEST\\OTHER.DOC", "ANNUAL~1.DOC", 0, h), DOS_OK);
    dos_close(h);
    EXPECT_TRUE(exists(host("dest/other.doc")));
}

TEST_F(PlatformFs, RenameNeverReplaces) {
    put("a.txt", "A");
    put("B.TXT", "B");
    put("Long Target Name.txt", "L");
    EXPECT_EQ(dos_rename("A.TXT", "b.txt"), DOSERR_ACCESS_DENIED);          // case-insensitive
    EXPECT_EQ(dos_rename("A.TXT", "LONGTA~1.TXT"), DOSERR_ACCESS_DENIED);   // an alias
    EXPECT_EQ(dos_rename("A.TXT", "A.TXT"), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(test_support::read_file(host("B.TXT")), "B");
    EXPECT_EQ(test_support::read_file(host("Long Target Name.txt")), "L");
    EXPECT_EQ(dos_rename("A.TXT", "NewName1.Text"), DOS_OK);
    EXPECT_EQ(test_support::read_file(host("newname1.tex")), "A");
    EXPECT_FALSE(exists(host("a.txt")));
    make_dir(host("sub"));
    EXPECT_EQ(dos_rename("NEWNAME1.TEX", "SUB\\MOVED"), DOS_OK);
    EXPECT_TRUE(exists(host("sub/moved")));
    EXPECT_EQ(dos_rename("MISSING", "X"), DOSERR_FILE_NOT_FOUND);
    // An entry DOS does not list (a FIFO) is still never replaced.
    ASSERT_EQ(mkfifo(host("pipe").c_str(), 0644), 0);
    EXPECT_EQ(dos_rename("B.TXT", "PIPE"), DOSERR_ACCESS_DENIED);
    struct stat st;
    ASSERT_EQ(lstat(host("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(test_support::read_file(host("B.TXT")), "B");
}

// A name taken between the check and the rename (a file, an empty or a
// full directory, a dangling link) is never replaced, by the host's
// rename that refuses to (renameat2) or, where the host refuses that
// call, by its POSIX way: a file linked under the new name, a directory
// moved over an empty one made for it.
TEST_F(PlatformFs, RenameNeverReplacesANameTakenMeanwhile) {
    struct Taker {
        const char* what;
        std::function<void(const std::string&)> take;
    };
    const std::vector<Taker> takers = {
        {"a file", [](const std::string& p) { test_support::write_file(p, "theirs"); }},
        {"an empty directory", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); }},
        {"a directory with a file",
         [](const std::string& p) {
             ASSERT_EQ(mkdir(p.c_str(), 0755), 0);
             test_support::write_file(p + "/inside", "theirs");
         }},
        {"a dangling link", [](const std::string& p) { ASSERT_EQ(symlink("nowhere", p.c_str()), 0); }},
    };
    for (bool refused : {false, true}) {
        host_call_refuse_for_tests(HostCall::RENAMEAT2, refused);
        for (bool moving_dir : {false, true}) {
            for (const Taker& t : takers) {
                SCOPED_TRACE(std::string(refused ? "renameat2 refused, " : "") + (moving_dir ? "a directory" : "a file") +
                             " onto " + t.what);
                std::error_code ignored;
                for (const auto& e : std::filesystem::directory_iterator(root_))
                    std::filesystem::remove_all(e.path(), ignored);
                if (moving_dir) {
                    make_dir(host("mine"));
                    put("mine/kept", "mine");
                } else {
                    put("mine", "mine");
                }
                platform_test_before_act([&] { t.take(host("new")); });
                EXPECT_EQ(dos_rename("MINE", "NEW"), DOSERR_ACCESS_DENIED);
                platform_test_before_act(nullptr);
                EXPECT_EQ(test_support::read_file(host(moving_dir ? "mine/kept" : "mine")), "mine");
                struct stat st;
                ASSERT_EQ(lstat(host("new").c_str(), &st), 0);
                if (std::string(t.what) == "a file")
                    EXPECT_EQ(test_support::read_file(host("new")), "theirs");
                else if (std::string(t.what) == "a dangling link")
                    EXPECT_TRUE(S_ISLNK(st.st_mode));
                else
                    EXPECT_TRUE(S_ISDIR(st.st_mode) && !exists(host("new/kept")));
                // With the name free the same rename is done, contents and all.
                std::filesystem::remove_all(host("new"), ignored);
                EXPECT_EQ(dos_rename("MINE", "NEW"), DOS_OK);
                EXPECT_FALSE(exists(host("mine")));
                EXPECT_EQ(test_support::read_file(host(moving_dir ? "new/kept" : "new")), "mine");
            }
        }
    }
    host_call_refuse_for_tests(HostCall::RENAMEAT2, false);
}

TEST_F(PlatformFs, RenameRefusesAnotherDriveLetterOnTheSameHostTree) {
    setenv("TOLVANE_DRIVE_D", root_.c_str(), 1);
    reinit();
    put("a.txt", "A");
    EXPECT_EQ(dos_rename("C:A.TXT", "D:\\B.TXT"), DOSERR_NOT_SAME_DEVICE);
    EXPECT_EQ(dos_rename("D:A.TXT", "B.TXT"), DOSERR_NOT_SAME_DEVICE);   // B.TXT is on C:
    EXPECT_EQ(dos_rename("D:A.TXT", "D:B.TXT"), DOS_OK);
    EXPECT_TRUE(exists(host("b.txt")));
}

TEST_F(PlatformFs, CapacityGivesShortWritesAndFreeSpace) {
    setenv("TOLVANE_DRIVE_C_SIZE", "10K", 1);
    reinit();
    put("old", std::string(4096, 'o'));
    EXPECT_EQ(dos_free_space_bytes(2), 6144u);
    EXPECT_EQ(dos_free_space_k(2), 6u);
    int h;
    ASSERT_EQ(dos_create("NEW", 0, h), DOS_OK);
    std::string block(8192, 'n');
    EXPECT_EQ(dos_write(h, block.data(), block.size()), 6144);
    EXPECT_EQ(dos_write(h, block.data(), 1), 0);
    // Rewriting bytes the file already has takes no room.
    ASSERT_EQ(dos_seek(h, 0, 0), 0);
    EXPECT_EQ(dos_write(h, block.data(), 100), 100);
    dos_close(h);
    EXPECT_EQ(dos_free_space_bytes(2), 0u);
    EXPECT_EQ(dos_delete("OLD"), DOS_OK);
    ASSERT_EQ(dos_open("NEW", 1, h), DOS_OK);
    ASSERT_EQ(dos_seek(h, 0, 2), 6144);
    EXPECT_EQ(dos_write(h, block.data(), 5000), 4096);
    dos_close(h);
    EXPECT_EQ(dos_free_space_bytes(2), 0u);
}

TEST_F(PlatformFs, MkdirAndRmdirFollowDosRules) {
    EXPECT_EQ(dos_mkdir("NewDirectory"), DOS_OK);
    EXPECT_TRUE(exists(host("newdirec")));
    EXPECT_EQ(dos_mkdir("NEWDIREC"), DOSERR_ACCESS_DENIED);
    put("newdirec/file");
    EXPECT_EQ(dos_rmdir("NEWDIREC"), DOSERR_ACCESS_DENIED);   // not empty
    ASSERT_EQ(unlink(host("newdirec/file").c_str()), 0);
    ASSERT_EQ(dos_change_dir("NEWDIREC"), DOS_OK);
    EXPECT_EQ(dos_rmdir("\\NEWDIREC"), DOSERR_ACCESS_DENIED);   // the current directory
    ASSERT_EQ(dos_change_dir(".."), DOS_OK);
    EXPECT_EQ(dos_rmdir("NEWDIREC"), DOS_OK);
    EXPECT_FALSE(exists(host("newdirec")));
    EXPECT_NE(dos_rmdir("\\"), DOS_OK);
}

TEST_F(PlatformFs, FileTimesAreSetAndCopied) {
    setenv("TZ", "UTC0", 1);
    tzset();
    put("src", "s");
    put("dst", "d");
    int src, dst;
    ASSERT_EQ(dos_open("SRC", 2, src), DOS_OK);
    ASSERT_EQ(dos_open("DST", 2, dst), DOS_OK);
    const uint16_t date = uint16_t((7 << 9) | (6 << 5) | 15);     // 15 June 1987
    const uint16_t time = uint16_t((13 << 11) | (5 << 5) | 21);   // 13:05:42
    ASSERT_EQ(dos_set_file_time(src, {.time = time, .date = date}), DOS_OK);
    DosStamp read_back;
    ASSERT_EQ(dos_get_file_time(src, read_back), DOS_OK);
    EXPECT_EQ(read_back.time, time);
    EXPECT_EQ(read_back.date, date);
    struct stat st;
    ASSERT_EQ(stat(host("src").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 550760742);
    timespec exact[2] = {{1000, 0}, {1234567890, 123456789}};
    int fd = open(host("src").c_str(), O_RDONLY);
    ASSERT_EQ(futimens(fd, exact), 0);
    close(fd);
    ASSERT_EQ(dos_copy_file_time(src, dst), DOS_OK);
    dos_close(src);
    dos_close(dst);
    ASSERT_EQ(stat(host("dst").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    unsetenv("TZ");
    tzset();
}

TEST_F(PlatformFs, SameFileComparesDeviceAndInode) {
    make_dir(host("sub"));
    put("sub/Long File Name.txt");
    put("other.txt");
    ASSERT_EQ(link(host("other.txt").c_str(), host("hard.txt").c_str()), 0);
    EXPECT_EQ(dos_same_file("SUB\\LONGFI~1.TXT", "\\sub\\long file name.TXT"), 1);
    EXPECT_EQ(dos_same_file("OTHER.TXT", "HARD.TXT"), 1);
    EXPECT_EQ(dos_same_file("OTHER.TXT", "SUB\\LONGFI~1.TXT"), 0);
    EXPECT_EQ(dos_same_file("SUB\\..", "\\"), 1);
    EXPECT_EQ(dos_same_file("MISSING", "MISSING"), 0);
    int h;
    ASSERT_EQ(dos_open("HARD.TXT", 0, h), DOS_OK);
    EXPECT_EQ(dos_same_file_handle(h, "OTHER.TXT"), 1);
    EXPECT_EQ(dos_same_file_handle(h, "SUB\\LONGFI~1.TXT"), 0);
    dos_close(h);
}

TEST_F(PlatformFs, LinksOutOfTheDriveAreNoWayOutForWrites) {
    std::string outside = scratch_.file("outside");
    make_dir(outside);
    test_support::write_file(outside + "/victim", "precious");
    ASSERT_EQ(symlink(outside.c_str(), host("out").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/victim").c_str(), host("victim").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/planted").c_str(), host("planted").c_str()), 0);
    int h;
    EXPECT_EQ(read_dos("OUT\\VICTIM"), "precious");   // reading is allowed
    EXPECT_EQ(dos_create("OUT\\NEW", 0, h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(dos_create("VICTIM", 0, h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(dos_open("VICTIM", 1, h), DOSERR_ACCESS_DENIED);
    EXPECT_NE(dos_create("PLANTED", 0, h), DOS_OK);   // a dangling link is not followed
    EXPECT_EQ(dos_mkdir("OUT\\DIR"), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(dos_delete("OUT\\VICTIM"), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(test_support::read_file(outside + "/victim"), "precious");
    EXPECT_FALSE(exists(outside + "/new"));
    EXPECT_FALSE(exists(outside + "/planted"));
    EXPECT_FALSE(exists(outside + "/dir"));
}

// ---- The name index ------------------------------------------------------------------

// The names of a directory are read once and kept; what others change is
// seen at the next look-up all the same. Each test runs with the host's
// change notices taken wherever an index must outlive a change (for a
// directory changed moments ago, watched from the start, and for a quiet
// one, trusted by its time stamps and watched from the program's first
// change of it), with notices only where a watch pays (these small
// directories are read again instead, until their reads have cost as much
// as a watch), and again as on a host that gives none.
class NameIndexTest : public PlatformFs {
protected:
    void TearDown() override {
        platform_test_without_notices(false);
        platform_test_quiet_directories(false);
        platform_test_watch_at_once(false);
        platform_test_watch_pays_after(-1);
        PlatformFs::TearDown();
    }
    template <class Body>
    void with_and_without_notices(Body&& body) {
        const struct {
            const char* what;
            bool without;
            bool quiet;
            bool at_once;
            bool refused = false;   // the host refuses every watch
        } modes[] = {{"with notices", false, false, true},
                     {"quiet, with notices", false, true, true},
                     {"with notices where they pay", false, false, false},
                     {"quiet, with notices where they pay", false, true, false},
                     {"without notices", true, false, false},
                     {"watches refused by the host", false, false, true, true}};
        for (const auto& mode : modes) {
            SCOPED_TRACE(mode.what);
            platform_test_without_notices(mode.without);
            platform_test_quiet_directories(mode.quiet);
            platform_test_watch_at_once(mode.at_once);
            host_call_refuse_for_tests(HostCall::INOTIFY, mode.refused);
            body();
        }
        host_call_refuse_for_tests(HostCall::INOTIFY, false);
    }
    void fresh_root() {
        std::error_code ignored;
        for (const auto& e : std::filesystem::directory_iterator(root_))
            std::filesystem::remove_all(e.path(), ignored);
        reinit();   // and the aliases of the run start afresh
    }
};

TEST_F(NameIndexTest, ChangesBehindTheProgramsBackAreSeenAtTheNextLookUp) {
    with_and_without_notices([&] {
        fresh_root();
        put("a.txt", "a");
        EXPECT_EQ(names(0x16), (std::vector<std::string>{"A.TXT"}));   // the index is read
        put("Later Name.txt", "later");
        put("Mixed.TXT", "mixed");
        EXPECT_EQ(read_dos("LATERN~1.TXT"), "later");
        EXPECT_EQ(read_dos("mixed.txt"), "mixed");
        ASSERT_EQ(rename(host("a.txt").c_str(), host("b.txt").c_str()), 0);
        EXPECT_EQ(read_dos("A.TXT"), "<not found>");
        EXPECT_EQ(read_dos("B.TXT"), "a");
        // A name someone else took is taken for the program too.
        put("Taken.txt", "taken");
        EXPECT_EQ(dos_rename("B.TXT", "TAKEN.TXT"), DOSERR_ACCESS_DENIED);
        EXPECT_EQ(dos_mkdir("taken.txt"), DOSERR_ACCESS_DENIED);
        EXPECT_EQ(test_support::read_file(host("Taken.txt")), "taken");
        // A file the program made, and a case variant made beside it.
        int h;
        ASSERT_EQ(dos_create("FILE.TXT", 0, h), DOS_OK);
        dos_close(h);
        put("FILE.TXT", "upper");
        EXPECT_EQ(names(0x00, "FILE~?  TXT"), (std::vector<std::string>{"FILE~1.TXT", "FILE~2.TXT"}));
        EXPECT_EQ(read_dos("FILE~1.TXT"), "upper");   // byte order: "FILE.TXT" before "file.txt"
        ASSERT_EQ(unlink(host("Later Name.txt").c_str()), 0);
        EXPECT_EQ(read_dos("LATERN~1.TXT"), "<not found>");
        EXPECT_EQ(names(0x00), (std::vector<std::string>{"FILE~1.TXT", "MIXED.TXT", "TAKEN.TXT", "B.TXT", "FILE~2.TXT"}));
    });
}

// Names that come between two looks are numbered as one listing of the
// whole directory would number them: in byte order of the host names.
TEST_F(NameIndexTest, NamesThatComeTogetherTakeAliasesInByteOrder) {
    with_and_without_notices([&] {
        fresh_root();
        put("first.txt");
        EXPECT_EQ(names(0x00), (std::vector<std::string>{"FIRST.TXT"}));
        for (const char* name : {"Report B.txt", "Report C.txt", "Report A.txt"})
            put(name, name);
        EXPECT_EQ(names(0x00, "REPORT??TXT"), (std::vector<std::string>{"REPORT~1.TXT", "REPORT~2.TXT", "REPORT~3.TXT"}));
        EXPECT_EQ(read_dos("REPORT~1.TXT"), "Report A.txt");
        EXPECT_EQ(read_dos("REPORT~3.TXT"), "Report C.txt");
    });
}

// The program's own copies, which keep their host names, take aliases as
// they come: a new long name the next free number, the names already there
// the aliases they were shown with; and the copy is found by its alias at
// once.
TEST_F(NameIndexTest, OwnCopiesTakeTheNextFreeAlias) {
    with_and_without_notices([&] {
        fresh_root();
        make_dir(host("dest"));
        put("dest/Annual Report 2.docx", "2");
        put("Annual Report 0.docx", "0");
        put("Annual Report 1.docx", "1");   // ANNUAL~2.DOC here
        ASSERT_EQ(dos_change_dir("DEST"), DOS_OK);
        EXPECT_EQ(names(0x00), (std::vector<std::string>{"ANNUAL~1.DOC"}));
        ASSERT_EQ(dos_change_dir("\\"), DOS_OK);
        int h;
        ASSERT_EQ(dos_create_output("DEST\\ANNUAL~2.DOC", "ANNUAL~2.DOC", h), DOS_OK);
        EXPECT_EQ(dos_write(h, "copy", 4), 4);
        ASSERT_EQ(dos_commit_output(h, ATTR_ARCHIVE), DOS_OK);
        EXPECT_EQ(test_support::read_file(host("dest/Annual Report 1.docx")), "copy");
        EXPECT_EQ(read_dos("DEST\\ANNUAL~2.DOC"), "copy");
        EXPECT_EQ(read_dos("DEST\\ANNUAL~1.DOC"), "2");
        ASSERT_EQ(dos_change_dir("DEST"), DOS_OK);
        EXPECT_EQ(names(0x00), (std::vector<std::string>{"ANNUAL~2.DOC", "ANNUAL~1.DOC"}));
    });
}

// A name the program moves in takes back the alias it had, now that the
// name it was moved from, which showed as that alias, is gone; also where
// the directory is read again between the look-ups of the two names.
TEST_F(NameIndexTest, ARenameTakesBackTheAliasItsOldNameShowed) {
    with_and_without_notices([&] {
        fresh_root();
        put("ABC.TXT", "upper");
        put("abc.txt", "lower");   // ABC~2.TXT, kept for the name for the run
        EXPECT_EQ(names(0x00), (std::vector<std::string>{"ABC~1.TXT", "ABC~2.TXT"}));
        ASSERT_EQ(unlink(host("ABC.TXT").c_str()), 0);
        ASSERT_EQ(unlink(host("abc.txt").c_str()), 0);
        make_dir(host("abc~2.txt"));
        EXPECT_EQ(names(0x10), (std::vector<std::string>{"ABC~2.TXT"}));
        ASSERT_EQ(dos_rename("ABC~2.TXT", "abc.txt"), DOS_OK);
        EXPECT_TRUE(exists(host("abc.txt")));
        EXPECT_EQ(names(0x10), (std::vector<std::string>{"ABC~2.TXT"}));
        DosDirEntry e;
        ASSERT_EQ(dos_find_first("ABC~2.TXT", 0x10, e), DOS_OK);
        EXPECT_EQ(e.attr & ATTR_DIRECTORY, ATTR_DIRECTORY);
    });
}

// A mass copy makes the calls of the copy engine for one file after the
// other into a directory it keeps changing itself; what others change
// there between two files is seen by the next: a case variant of the next
// name is written over, not joined by a second file, a name removed is
// made anew, and a directory in the way is never written into.
TEST_F(NameIndexTest, ChangesBetweenTheFilesOfAMassCopyAreSeen) {
    with_and_without_notices([&] {
        fresh_root();
        make_dir(host("dest"));
        constexpr int FILES = 40;
        for (int i = 0; i < FILES; ++i)
            put("f" + std::to_string(i) + ".txt", "new " + std::to_string(i));
        auto copy = [&](int i) {
            const std::string source = "F" + std::to_string(i) + ".TXT";
            const std::string dest = "DEST\\" + source;
            int from = -1;
            int to = -1;
            int replaced = 0;
            EXPECT_EQ(dos_open(source.c_str(), 0, from), DOS_OK);
            EXPECT_EQ(dos_same_file_handle(from, dest.c_str()), 0);
            const int rc = dos_create_output(dest.c_str(), source.c_str(), to, &replaced);
            if (rc == DOS_OK) {
                char buf[64];
                const long n = dos_read(from, buf, sizeof buf);
                EXPECT_EQ(dos_write(to, buf, size_t(n)), n);
                EXPECT_EQ(dos_commit_output(to, ATTR_ARCHIVE), DOS_OK);
            }
            dos_close(from);
            return rc == DOS_OK ? replaced : -2;
        };
        for (int i = 0; i < FILES; ++i) {
            SCOPED_TRACE(i);
            if (i == 10)
                put("dest/F10.TXT", "theirs");
            if (i == 20) {
                ASSERT_EQ(unlink(host("dest/f5.txt").c_str()), 0);
            }
            if (i == 30)
                make_dir(host("dest/F30.TXT"));
            EXPECT_EQ(copy(i), i == 10 ? ATTR_ARCHIVE : (i == 30 ? -2 : -1));
        }
        EXPECT_EQ(copy(5), -1);   // made again
        EXPECT_EQ(copy(6), ATTR_ARCHIVE);
        EXPECT_EQ(test_support::read_file(host("dest/F10.TXT")), "new 10");
        EXPECT_FALSE(exists(host("dest/f10.txt")));
        EXPECT_EQ(test_support::read_file(host("dest/f5.txt")), "new 5");
        EXPECT_FALSE(exists(host("dest/f30.txt")));
        EXPECT_TRUE(std::filesystem::is_empty(host("dest/F30.TXT")));
        ASSERT_EQ(dos_change_dir("DEST"), DOS_OK);
        EXPECT_EQ(names(0x00).size(), size_t(FILES - 1));
        ASSERT_EQ(dos_change_dir("\\"), DOS_OK);
    });
}

// The watches of directories the program holds: the "inotify wd:" lines of
// the fdinfo of each of its inotify descriptors.
int watches_held() {
    int watches = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(fd.path(), error).string() != "anon_inode:inotify") continue;
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        for (std::string line; std::getline(info, line);) watches += line.rfind("inotify wd:", 0) == 0 ? 1 : 0;
    }
    return watches;
}

// A short run holds no watch: the host's tear-down of one when the
// program ends would cost more than all its work. Not for a large
// directory read moments after it changed, nor for one that a mass copy
// changes file after file, nor one that single copies change one after
// the other, nor one that others change between the copies. Only the cost
// of reading a directory again brings a watch, and a loaded machine or the
// sanitizers may make these reads cost a watch's tear-down: here a watch
// pays only after a second of reading, which no count of uses reaches.
TEST_F(NameIndexTest, AShortRunHoldsNoWatch) {
    platform_test_watch_pays_after(1'000'000'000);
    make_dir(host("big"));
    for (int i = 0; i < 3000; ++i) put("big/b" + std::to_string(i) + ".txt");
    make_dir(host("dest"));
    ASSERT_EQ(dos_change_dir("BIG"), DOS_OK);
    EXPECT_EQ(names(0x00).size(), 3000u);
    ASSERT_EQ(dos_change_dir("\\"), DOS_OK);
    auto output = [](const std::string& path) {
        int h;
        ASSERT_EQ(dos_create_output(path.c_str(), nullptr, h), DOS_OK) << path;
        EXPECT_EQ(dos_write(h, "copy", 4), 4);
        ASSERT_EQ(dos_commit_output(h, ATTR_ARCHIVE), DOS_OK);
    };
    dos_begin_run();
    for (int i = 0; i < 200; ++i) output("DEST\\M" + std::to_string(i) + ".TXT");
    dos_end_run();
    // Each of these reads the directory again, which a watch would spare:
    // more of them than sixteen, yet few enough that their reads stay well
    // below a watch's cost on a busy host under the sanitizers.
    for (int i = 0; i < 24; ++i) {
        put("dest/theirs" + std::to_string(i));
        output("DEST\\C" + std::to_string(i) + ".TXT");
    }
    ASSERT_EQ(dos_change_dir("DEST"), DOS_OK);
    EXPECT_EQ(names(0x00).size(), 248u);
    EXPECT_EQ(watches_held(), 0);
}

// In a run the names are those the run found first: a name that others
// removed meanwhile is written as a new file all the same, and one they
// made is written over, not joined by a second file of its name.
TEST_F(NameIndexTest, AnOutputOfARunFindsWhatOthersChangedMeanwhile) {
    with_and_without_notices([&] {
        fresh_root();
        put("gone.txt", "old");
        put("made.txt", "old");
        ASSERT_EQ(unlink(host("made.txt").c_str()), 0);
        dos_begin_run();
        EXPECT_EQ(names(0x00), (std::vector<std::string>{"GONE.TXT"}));
        ASSERT_EQ(unlink(host("gone.txt").c_str()), 0);
        put("made.txt", "theirs");
        for (const char* name : {"GONE.TXT", "MADE.TXT"}) {
            int h;
            ASSERT_EQ(dos_create_output(name, nullptr, h), DOS_OK) << name;
            EXPECT_EQ(dos_write(h, "new", 3), 3);
            ASSERT_EQ(dos_commit_output(h, ATTR_ARCHIVE), DOS_OK) << name;
        }
        dos_end_run();
        EXPECT_EQ(test_support::read_file(host("gone.txt")), "new");
        EXPECT_EQ(test_support::read_file(host("made.txt")), "new");
        EXPECT_EQ(names(0x00), (std::vector<std::string>{"GONE.TXT", "MADE.TXT"}));
    });
}

// A directory that others keep changing, read again at each look-up, is
// watched once its reads have cost the run as much as a watch's tear-down:
// its changes are then learnt from the notices.
TEST_F(NameIndexTest, ADirectoryReadAgainAndAgainIsWatchedOnceThatPays) {
    if (!host_call_usable(HostCall::INOTIFY))
        GTEST_SKIP() << "this build watches no directory";
    for (int i = 0; i < 5000; ++i) put("n" + std::to_string(i) + ".txt");
    int reads = 0;
    for (; reads < 2000 && watches_held() == 0; ++reads) {
        put("new" + std::to_string(reads) + ".txt", std::to_string(reads));
        ASSERT_EQ(read_dos(("NEW" + std::to_string(reads) + ".TXT").c_str()), std::to_string(reads));
    }
    EXPECT_EQ(watches_held(), 1) << "after " << reads << " reads";
    put("last.txt", "last");
    EXPECT_EQ(read_dos("LAST.TXT"), "last");
}

// More names come behind the program's back than one read of the notices
// takes: every one of them is found at the next look-up.
TEST_F(NameIndexTest, ABurstOfChangesLongerThanOneReadIsSeenWhole) {
    platform_test_watch_at_once(true);
    put("first.txt");
    EXPECT_EQ(names(0x00), (std::vector<std::string>{"FIRST.TXT"}));
    int h;
    ASSERT_EQ(dos_create("OWN.TXT", 0, h), DOS_OK);   // the directory is watched from here
    dos_close(h);
    constexpr int BURST = 3000;   // some 30 bytes of notice each: several reads of 16 KB
    for (int i = 0; i < BURST; ++i)
        put("n" + std::to_string(i) + ".txt", std::to_string(i));
    EXPECT_EQ(read_dos("N2999.TXT"), "2999");
    EXPECT_EQ(read_dos("N0.TXT"), "0");
    EXPECT_EQ(names(0x00).size(), size_t(BURST + 2));
}

// More notices than the host keeps: they are lost, and the directory is
// read again rather than trusted.
TEST_F(NameIndexTest, LostNoticesMakeTheDirectoryBeReadAgain) {
    platform_test_watch_at_once(true);
    put("keep.txt");
    EXPECT_EQ(names(0x00), (std::vector<std::string>{"KEEP.TXT"}));
    long queued = 16384;
    if (FILE* f = fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
        if (fscanf(f, "%ld", &queued) != 1)
            queued = 16384;
        fclose(f);
    }
    ASSERT_LT(queued, 200000) << "the host keeps too many notices for this test to overflow them";
    const std::string churn = host("churn");
    for (long i = 0; i < queued / 2 + 64; ++i) {
        int fd = open(churn.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
        ASSERT_EQ(unlink(churn.c_str()), 0);
    }
    put("late.txt", "late");
    EXPECT_EQ(names(0x00), (std::vector<std::string>{"KEEP.TXT", "LATE.TXT"}));
    EXPECT_EQ(read_dos("LATE.TXT"), "late");
}

// ---- Races between a check and the change it allows ---------------------------------

// Every file service resolves a path and checks what it found before it
// changes it. The test hook runs in between and swaps part of the path for
// a link out of the drive: either the directory that holds the entry, or
// the entry itself. What the service then changes must be what it checked,
// so nothing outside the drive is touched.
class PathRace : public PlatformFs {
protected:
    void TearDown() override {
        platform_test_before_act(nullptr);
        PlatformFs::TearDown();
    }
    // A fresh tree for each case: SUB with A.TXT and EMPTY, B.TXT beside
    // it, and outside the drive a directory with its own a.txt and empty.
    void fresh_tree() {
        outside_ = scratch_.file("outside");
        for (const std::string& dir : {root_, outside_}) {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
            make_dir(dir);
        }
        ASSERT_EQ(chdir(root_.c_str()), 0);
        make_dir(outside_ + "/empty");
        test_support::write_file(outside_ + "/a.txt", "precious");
        ASSERT_EQ(chmod((outside_ + "/a.txt").c_str(), 0644), 0);
        make_dir(host("sub"));
        make_dir(host("sub/empty"));
        put("sub/a.txt", "inside");
        put("b.txt", "b");
        reinit();
    }

public:
    // The directory SUB, or its file A.TXT, becomes a link out of the drive.
    void swap_directory() {
        ASSERT_EQ(rename(host("sub").c_str(), host("sub.old").c_str()), 0);
        ASSERT_EQ(symlink(outside_.c_str(), host("sub").c_str()), 0);
    }
    void swap_file() {
        ASSERT_EQ(rename(host("sub/a.txt").c_str(), host("sub/a.old").c_str()), 0);
        ASSERT_EQ(symlink((outside_ + "/a.txt").c_str(), host("sub/a.txt").c_str()), 0);
    }

protected:
    // What lies outside the drive is as the set-up left it.
    void expect_outside_untouched(const char* what) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(outside_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "empty"})) << what;
        EXPECT_EQ(test_support::read_file(outside_ + "/a.txt"), "precious") << what;
        struct stat st;
        ASSERT_EQ(stat((outside_ + "/a.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u) << what;
        EXPECT_EQ(xattr_text(outside_ + "/a.txt"), "") << what;
    }
    // Runs `act` with the hook set to `swap` for its first call only.
    void race(void (PathRace::*swap)(), const std::function<void()>& act) {
        bool fired = false;
        platform_test_before_act([&] {
            if (!fired) {
                fired = true;
                (this->*swap)();
            }
        });
        act();
        platform_test_before_act(nullptr);
        EXPECT_TRUE(fired) << "the service never reached its change";
    }
    std::string outside_;
};

// Writes through a handle the service opened, as a copy would.
void write_if_open(int rc, int h) {
    if (rc != DOS_OK)
        return;
    dos_write(h, "overwritten", 11);
    dos_close(h);
}

// An output written and moved over its name, as a copy does it.
void write_output(const char* path) {
    int h = -1;
    if (dos_create_output(path, nullptr, h) != DOS_OK)
        return;
    dos_write(h, "overwritten", 11);
    dos_commit_output(h, ATTR_ARCHIVE);
}

struct RaceCase {
    const char* what;
    std::function<void()> act;
};

// The services, each on an entry of the directory `sub` (a DOS path).
std::vector<RaceCase> directory_races(const std::string& sub) {
    const std::string a = sub + "\\A.TXT", fresh = sub + "\\NEW.TXT";
    const std::string newdir = sub + "\\NEWDIR", empty = sub + "\\EMPTY";
    // clang-format off
    return {
        {"create a new file", [=] { int h = -1; const int rc = dos_create(fresh.c_str(), 0, h); write_if_open(rc, h); }},
        {"create over a file", [=] { int h = -1; const int rc = dos_create(a.c_str(), 0, h); write_if_open(rc, h); }},
        {"open for writing", [=] { int h = -1; const int rc = dos_open(a.c_str(), 1, h); write_if_open(rc, h); }},
        {"write a new output", [=] { write_output(fresh.c_str()); }},
        {"replace a file by an output", [=] { write_output(a.c_str()); }},
        {"set attributes", [=] { dos_set_attr(a.c_str(), ATTR_READ_ONLY | ATTR_HIDDEN); }},
        {"delete", [=] { dos_delete(a.c_str()); }},
        {"rename into", [=] { dos_rename("\\B.TXT", (sub + "\\B.TXT").c_str()); }},
        {"rename out of", [=] { dos_rename(a.c_str(), "\\MOVED.TXT"); }},
        {"make a directory", [=] { dos_mkdir(newdir.c_str()); }},
        {"remove a directory", [=] { dos_rmdir(empty.c_str()); }},
        {"wildcard delete", [=] {
             ASSERT_EQ(dos_change_dir(sub.c_str()), DOS_OK);
             dos_fcb_delete(ALL, ATTR_HIDDEN | ATTR_SYSTEM);
             dos_change_dir("\\");
         }},
    };
    // clang-format on
}

// Each test runs with openat2 and again as on a host without it, where
// directories are opened one component at a time.
template <class Body>
void with_both_walks(Body&& body) {
    for (bool without : {false, true}) {
        SCOPED_TRACE(without ? "component by component" : "openat2");
        platform_test_without_openat2(without);
        body();
    }
    platform_test_without_openat2(false);
}

TEST_F(PathRace, ADirectorySwappedForALinkOutOfTheDriveIsNeverReached) {
    with_both_walks([&] {
        for (const RaceCase& c : directory_races("SUB")) {
            SCOPED_TRACE(c.what);
            fresh_tree();
            race(&PathRace::swap_directory, c.act);
            expect_outside_untouched(c.what);
        }
    });
}

// A directory reached through a link out of the drive may be held (a
// question may wait on it there), and stays one that is only read: no
// service changes anything in it through the hold.
TEST_F(PathRace, AHeldDirectoryReachedOutOfTheDriveIsNeverChanged) {
    with_both_walks([&] {
        for (const RaceCase& c : directory_races("\\SUB")) {
            SCOPED_TRACE(c.what);
            fresh_tree();
            swap_directory();
            ASSERT_EQ(dos_change_dir("SUB"), DOS_OK);
            ASSERT_EQ(dos_hold_dir(), DOS_OK);
            c.act();
            dos_release_dir();
            ASSERT_EQ(dos_change_dir("\\"), DOS_OK);
            expect_outside_untouched(c.what);
        }
    });
}

// Once SUB is held, its path may lead elsewhere (here out of the drive):
// the services still reach SUB, and what lies below it, through the hold,
// along the way the hold took from the root, never by its path again.
TEST_F(PathRace, AHeldDirectoryIsReachedThroughItsHoldWhereverItsPathLeads) {
    struct HeldCase {
        const char* what;
        std::function<void()> act;
        const char* host;    // the file the action must have reached
        const char* bytes;   // and what it holds afterwards (nullptr: it is gone)
    };
    // clang-format off
    const std::vector<HeldCase> cases = {
        {"open a link beside the file", [] { int h = -1; const int rc = dos_open("LINK.TXT", 1, h); write_if_open(rc, h); },
         "sub.old/a.txt", "overwritten"},
        {"open a link up out of the held directory", [] { int h = -1; const int rc = dos_open("UP.TXT", 1, h); write_if_open(rc, h); },
         "b.txt", "overwritten"},
        {"replace through a link", [] { write_output("LINK.TXT"); }, "sub.old/a.txt", "overwritten"},
        {"create two levels below", [] { int h = -1; const int rc = dos_create("IN\\DEEP\\NEW.TXT", 0, h); write_if_open(rc, h); },
         "sub.old/in/deep/new.txt", "overwritten"},
        {"delete every file two levels below", [] {
             ASSERT_EQ(dos_change_dir("IN\\DEEP"), DOS_OK);
             dos_fcb_delete(ALL, ATTR_HIDDEN | ATTR_SYSTEM);
         }, "sub.old/in/deep/f.txt", nullptr},
    };
    // clang-format on
    with_both_walks([&] {
        for (const HeldCase& c : cases) {
            SCOPED_TRACE(c.what);
            fresh_tree();
            make_dir(host("sub/in"));
            make_dir(host("sub/in/deep"));
            put("sub/in/deep/f.txt");
            ASSERT_EQ(symlink("a.txt", host("sub/link.txt").c_str()), 0);
            ASSERT_EQ(symlink("../b.txt", host("sub/up.txt").c_str()), 0);
            ASSERT_EQ(dos_change_dir("SUB"), DOS_OK);
            ASSERT_EQ(dos_hold_dir(), DOS_OK);
            swap_directory();
            c.act();
            dos_release_dir();
            ASSERT_EQ(dos_change_dir("\\"), DOS_OK);
            if (c.bytes)
                EXPECT_EQ(test_support::read_file(host(c.host)), c.bytes);
            else
                EXPECT_FALSE(exists(host(c.host)));
            expect_outside_untouched(c.what);
        }
    });
}

// The hidden and system bits of an entry of a held directory are read from
// it, not from what its path leads to now.
TEST_F(PathRace, AttributesInAHeldDirectoryAreReadFromIt) {
    fresh_tree();
    ASSERT_EQ(setxattr(host("sub/a.txt").c_str(), "user.DOSATTRIB", "0x22", 4, 0), 0);
    ASSERT_EQ(dos_change_dir("SUB"), DOS_OK);
    ASSERT_EQ(dos_hold_dir(), DOS_OK);
    swap_directory();
    uint8_t attr = 0;
    ASSERT_EQ(dos_get_attr("A.TXT", attr), DOS_OK);
    EXPECT_EQ(attr & (ATTR_HIDDEN | ATTR_ARCHIVE), ATTR_HIDDEN | ATTR_ARCHIVE);
    DosDirEntry found;
    ASSERT_EQ(dos_find_first("A.TXT", ATTR_ANY_ENTRY, found), DOS_OK);
    EXPECT_EQ(found.attr & ATTR_HIDDEN, ATTR_HIDDEN);
    dos_release_dir();
}

// A held directory is unchanged while its path leads to it and the current
// directory is still the one held: a change back to it by its DOS name that
// lands on another entry of that name (a case variant made meanwhile) is
// a change, as is a swap of the directory itself.
TEST_F(PathRace, AHeldDirectoryIsUnchangedOnlyWhileItIsTheCurrentOne) {
    fresh_tree();
    ASSERT_EQ(dos_change_dir("SUB"), DOS_OK);
    ASSERT_EQ(dos_hold_dir(), DOS_OK);
    EXPECT_EQ(dos_held_dir_unchanged(), 1);
    ASSERT_EQ(dos_change_dir("\\"), DOS_OK);
    EXPECT_EQ(dos_held_dir_unchanged(), 0) << "the root is current";
    ASSERT_EQ(dos_change_dir("\\SUB"), DOS_OK);
    EXPECT_EQ(dos_held_dir_unchanged(), 1) << "back in SUB";
    make_dir(host("SUB"));
    // The DOS name now fits both directories and leads to neither; each is
    // reached by its alias, and only the held one is unchanged.
    EXPECT_EQ(dos_change_dir("\\SUB"), DOSERR_NAME_AMBIGUOUS);
    std::vector<std::string> aliases;
    DosDirEntry found;
    for (int rc = dos_find_first("\\SUB~*.*", ATTR_DIRECTORY, found); rc == DOS_OK; rc = dos_find_next(found))
        aliases.push_back(std::string("\\") + found.name);
    ASSERT_EQ(aliases.size(), 2u);
    int unchanged = 0;
    for (const std::string& alias : aliases) {
        ASSERT_EQ(dos_change_dir(alias.c_str()), DOS_OK) << alias;
        unchanged += dos_held_dir_unchanged();
    }
    EXPECT_EQ(unchanged, 1) << "in the case variant, and back in the held one";
    for (const std::string& alias : aliases) {
        ASSERT_EQ(dos_change_dir(alias.c_str()), DOS_OK);
        if (dos_held_dir_unchanged() == 1) break;
    }
    swap_directory();
    EXPECT_EQ(dos_held_dir_unchanged(), 0) << "swapped";
    dos_release_dir();
}

TEST_F(PathRace, AFileSwappedForALinkOutOfTheDriveIsNeverChanged) {
    const std::vector<RaceCase> cases = {
        {"create over a file", [] { int h = -1; const int rc = dos_create("SUB\\A.TXT", 0, h); write_if_open(rc, h); }},
        {"open for writing", [] { int h = -1; const int rc = dos_open("SUB\\A.TXT", 2, h); write_if_open(rc, h); }},
        {"replace a file by an output", [] { write_output("SUB\\A.TXT"); }},
        {"set attributes", [] { dos_set_attr("SUB\\A.TXT", ATTR_READ_ONLY | ATTR_SYSTEM); }},
        {"delete", [] { dos_delete("SUB\\A.TXT"); }},
    };
    with_both_walks([&] {
        for (const RaceCase& c : cases) {
            SCOPED_TRACE(c.what);
            fresh_tree();
            race(&PathRace::swap_file, c.act);
            expect_outside_untouched(c.what);
        }
    });
}

// Links inside the drive lead where the host would lead them, whatever
// their text (relative, absolute, through "..", in chains), and may be
// written through; a link whose text leaves the drive may be read but
// nothing is created or changed through it; a loop ends.
TEST_F(PathRace, LinksLeadWhereTheHostLeadsThemButNeverOutOfTheDriveForAChange) {
    with_both_walks([&] {
        fresh_tree();
        make_dir(host("real"));
        make_dir(host("real/deep"));
        put("real/f.txt", "real f");
        ASSERT_EQ(symlink("real", host("rel").c_str()), 0);
        ASSERT_EQ(symlink(host("real").c_str(), host("abs").c_str()), 0);
        ASSERT_EQ(symlink("../../real", host("real/deep/up").c_str()), 0);
        ASSERT_EQ(symlink("rel", host("chain").c_str()), 0);
        ASSERT_EQ(symlink("real/./deep/../f.txt", host("flink").c_str()), 0);
        ASSERT_EQ(symlink("../outside", host("outrel").c_str()), 0);
        ASSERT_EQ(symlink(outside_.c_str(), host("outabs").c_str()), 0);
        ASSERT_EQ(symlink("real/../../outside/a.txt", host("outfile").c_str()), 0);
        ASSERT_EQ(symlink("loop2", host("loop1").c_str()), 0);
        ASSERT_EQ(symlink("loop1", host("loop2").c_str()), 0);
        for (const char* dir : {"REL", "ABS", "REAL\\DEEP\\UP", "CHAIN"}) {
            SCOPED_TRACE(dir);
            const std::string file = std::string(dir) + "\\NEW.TXT";
            int h;
            ASSERT_EQ(dos_create(file.c_str(), 0, h), DOS_OK);
            dos_close(h);
            EXPECT_TRUE(exists(host("real/new.txt")));
            EXPECT_EQ(read_dos((std::string(dir) + "\\F.TXT").c_str()), "real f");
            ASSERT_EQ(dos_delete(file.c_str()), DOS_OK);
            EXPECT_FALSE(exists(host("real/new.txt")));
        }
        int h;
        ASSERT_EQ(dos_open("FLINK", 1, h), DOS_OK);
        EXPECT_EQ(dos_write(h, "changed", 7), 7);
        dos_close(h);
        EXPECT_EQ(test_support::read_file(host("real/f.txt")), "changed");
        for (const char* dir : {"OUTREL", "OUTABS"}) {
            SCOPED_TRACE(dir);
            EXPECT_EQ(read_dos((std::string(dir) + "\\A.TXT").c_str()), "precious");
            EXPECT_EQ(dos_create((std::string(dir) + "\\NEW.TXT").c_str(), 0, h), DOSERR_ACCESS_DENIED);
            EXPECT_EQ(dos_mkdir((std::string(dir) + "\\NEWDIR").c_str()), DOSERR_ACCESS_DENIED);
            EXPECT_EQ(dos_delete((std::string(dir) + "\\A.TXT").c_str()), DOSERR_ACCESS_DENIED);
        }
        EXPECT_EQ(read_dos("OUTFILE"), "precious");
        EXPECT_EQ(dos_open("OUTFILE", 2, h), DOSERR_ACCESS_DENIED);
        EXPECT_EQ(dos_set_attr("OUTFILE", ATTR_READ_ONLY), DOSERR_ACCESS_DENIED);
        EXPECT_EQ(dos_change_dir("LOOP1"), DOSERR_PATH_NOT_FOUND);
        expect_outside_untouched("links");
    });
}

TEST_F(PlatformFs, HandlesAreSmallNumbersAndRunOut) {
    put("f");
    std::vector<int> open_handles;
    int h = -1, rc;
    while ((rc = dos_open("F", 0, h)) == DOS_OK)
        open_handles.push_back(h);
    EXPECT_EQ(rc, DOSERR_TOO_MANY_FILES);
    ASSERT_FALSE(open_handles.empty());
    EXPECT_EQ(open_handles.front(), 5);
    dos_close_all_except(open_handles[1]);
    EXPECT_EQ(dos_close(open_handles[0]), DOSERR_INVALID_HANDLE);
    EXPECT_EQ(dos_close(open_handles[1]), DOS_OK);
    EXPECT_EQ(dos_read(open_handles[1], &h, 1), -1);
}

// ---- Outputs ------------------------------------------------------------------

// The host names of a directory that are outputs being written.
std::vector<std::string> temporaries(const std::string& dir) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(".tolvane-", 0) == 0)
            found.push_back(name);
    }
    return found;
}

TEST_F(PlatformFs, AnOutputTakesItsNameOnlyWhenCommitted) {
    put("old.txt", "old contents");
    ASSERT_EQ(chmod(host("old.txt").c_str(), 0640), 0);
    int h;
    ASSERT_EQ(dos_create_output("OLD.TXT", nullptr, h), DOS_OK);
    EXPECT_EQ(dos_write(h, "new", 3), 3);
    // While it is written the old file is whole, and the output is a
    // recognisable temporary file that no listing or look-up shows.
    EXPECT_EQ(test_support::read_file(host("old.txt")), "old contents");
    const std::vector<std::string> temps = temporaries(root_);
    ASSERT_EQ(temps.size(), 1u);
    EXPECT_EQ(temps[0].size(), std::string(".tolvane-abc123-old.txt").size()) << temps[0];
    EXPECT_EQ(temps[0].substr(15), "-old.txt");
    EXPECT_EQ(names(0x16), std::vector<std::string>{"OLD.TXT"});
    DosDirEntry e;
    EXPECT_NE(dos_find_first(temps[0].c_str(), 0x16, e), DOS_OK);
    int other;
    EXPECT_NE(dos_open(temps[0].c_str(), 0, other), DOS_OK);
    ASSERT_EQ(dos_commit_output(h, ATTR_READ_ONLY | ATTR_ARCHIVE), DOS_OK);
    EXPECT_EQ(test_support::read_file(host("old.txt")), "new");
    EXPECT_EQ(attr_of("OLD.TXT"), ATTR_READ_ONLY | ATTR_ARCHIVE);
    struct stat st;
    ASSERT_EQ(stat(host("old.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0440u);   // the old permissions, less the write bits
    EXPECT_TRUE(temporaries(root_).empty());
    EXPECT_EQ(dos_close(h), DOSERR_INVALID_HANDLE);
}

// A new output has no name at all until it is complete, where the host
// allows it: nothing shows while it is written, closing it uncommitted
// leaves nothing, and a name taken by someone else meanwhile is replaced
// by the output as an old file would be. It takes its name by its
// descriptor, or through /proc where the program may not link that way.
TEST_F(PlatformFs, ANewOutputHasNoNameUntilItIsComplete) {
    if (!host_call_usable(HostCall::TMPFILE))
        GTEST_SKIP() << "this build makes no file without a name";
    int probe = open(root_.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) {
        test_support::missing("a host that makes unnamed files (O_TMPFILE) in " + root_);
        GTEST_SKIP() << "the host makes no unnamed files here";
    }
    close(probe);
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(root_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "linked by descriptor" : "linked through /proc");
        std::error_code ignored;
        for (const auto& e : std::filesystem::directory_iterator(root_))
            std::filesystem::remove_all(e.path(), ignored);
        platform_test_link_through_proc(round == 1);
        int h;
        ASSERT_EQ(dos_create_output("NEW.TXT", nullptr, h), DOS_OK);
        EXPECT_EQ(dos_write(h, "new", 3), 3);
        EXPECT_TRUE(entries().empty());
        ASSERT_EQ(dos_commit_output(h, ATTR_ARCHIVE), DOS_OK);
        EXPECT_EQ(entries(), (std::vector<std::string>{"new.txt"}));
        EXPECT_EQ(read_dos("NEW.TXT"), "new");

        ASSERT_EQ(dos_create_output("GONE.TXT", nullptr, h), DOS_OK);
        EXPECT_EQ(dos_write(h, "gone", 4), 4);
        EXPECT_EQ(dos_close(h), DOS_OK);
        EXPECT_EQ(entries(), (std::vector<std::string>{"new.txt"}));

        ASSERT_EQ(dos_create_output("LATE.TXT", nullptr, h), DOS_OK);
        EXPECT_EQ(dos_write(h, "output", 6), 6);
        put("late.txt", "someone else's");
        ASSERT_EQ(dos_commit_output(h, ATTR_ARCHIVE), DOS_OK);
        EXPECT_EQ(test_support::read_file(host("late.txt")), "output");
        EXPECT_EQ(entries(), (std::vector<std::string>{"late.txt", "new.txt"}));
    }
    platform_test_link_through_proc(false);
}

TEST_F(PlatformFs, AnOutputClosedUncommittedLeavesTheOldFile) {
    put("keep.txt", "precious");
    setenv("TOLVANE_DRIVE_C_SIZE", "64K", 1);
    reinit();
    const uint64_t free_before = dos_free_space_bytes(2);
    const std::string block(20000, 'n');
    // Closed, left by an abandoned command, or at a fresh start: each removes it.
    for (int way = 0; way < 3; ++way) {
        int h;
        ASSERT_EQ(dos_create_output("KEEP.TXT", nullptr, h), DOS_OK);
        ASSERT_EQ(dos_write(h, block.data(), block.size()), long(block.size()));
        EXPECT_EQ(dos_free_space_bytes(2), free_before - block.size());
        if (way == 0)
            EXPECT_EQ(dos_close(h), DOS_OK);
        else if (way == 1)
            dos_close_all_except(-1);
        else
            reinit();
        EXPECT_EQ(test_support::read_file(host("keep.txt")), "precious") << way;
        EXPECT_TRUE(temporaries(root_).empty()) << way;
        EXPECT_EQ(dos_free_space_bytes(2), free_before) << way;
    }
    // Committed over the old file, only the new one's bytes count.
    int h;
    ASSERT_EQ(dos_create_output("KEEP.TXT", nullptr, h), DOS_OK);
    ASSERT_EQ(dos_write(h, block.data(), block.size()), long(block.size()));
    ASSERT_EQ(dos_commit_output(h, ATTR_ARCHIVE), DOS_OK);
    EXPECT_EQ(dos_free_space_bytes(2), free_before + 8 - block.size());
}

TEST_F(PlatformFs, AnOutputNamesItselfAsCreateDoes) {
    put("Annual Report.docx", "data");
    put("target.txt", "t");
    ASSERT_EQ(symlink("target.txt", host("link.txt").c_str()), 0);
    make_dir(host("dest"));
    struct Case {
        const char* path;
        const char* copy_of;
        const char* host;   // the file that holds the output once committed
    } cases[] = {
        {"DEST\\ANNUAL~1.DOC", "ANNUAL~1.DOC", "dest/Annual Report.docx"},
        {"DEST\\LongFileName.Text", nullptr, "dest/longfile.tex"},
        {"annual~1.doc", nullptr, "Annual Report.docx"},
        {"LINK.TXT", nullptr, "target.txt"},   // a link's file is replaced, the link stays
    };
    for (const Case& c : cases) {
        int h;
        ASSERT_EQ(dos_create_output(c.path, c.copy_of, h), DOS_OK) << c.path;
        EXPECT_EQ(dos_write(h, "out", 3), 3);
        ASSERT_EQ(dos_commit_output(h, ATTR_ARCHIVE), DOS_OK) << c.path;
        EXPECT_EQ(test_support::read_file(host(c.host)), "out") << c.path;
    }
    struct stat st;
    ASSERT_EQ(lstat(host("link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    int h;
    for (const char* bad : {"DEST", "a*b", "MISSING\\NEW.TXT", ".."})
        EXPECT_NE(dos_create_output(bad, nullptr, h), DOS_OK) << bad;
    EXPECT_TRUE(temporaries(root_).empty());
    EXPECT_TRUE(temporaries(host("dest")).empty());
}

TEST_F(PlatformFs, LeftoverTemporariesAreNeverListedOrFound) {
    put("real.txt");
    put(".tolvane-k3x9qa-real.txt", "left by a killed run");
    put(".tolvane-notmine.txt", "a user's own file");   // not the pattern: listed
    // In byte order of the host names.
    EXPECT_EQ(names(0x16), (std::vector<std::string>{"TOLVAN~1.TXT", "REAL.TXT"}));
    int h;
    EXPECT_NE(dos_open(".tolvane-k3x9qa-real.txt", 0, h), DOS_OK);
    EXPECT_EQ(dos_open(".tolvane-notmine.txt", 0, h), DOS_OK);
    dos_close(h);
}

// What an output reports of the file it replaces is what a look-up of
// the path reports.
TEST_F(PlatformFs, AnOutputReportsTheAttributesOfWhatItReplaces) {
    put("plain.txt");
    put("locked.txt");
    ASSERT_EQ(chmod(host("locked.txt").c_str(), 0444), 0);
    put("marked.txt");
    const bool xattrs = setxattr(host("marked.txt").c_str(), "user.DOSATTRIB", "0x6", 3, 0) == 0;
    put(".dotted");
    ASSERT_EQ(symlink("locked.txt", host("link.txt").c_str()), 0);
    const struct {
        const char* path;
        int attr;   // -1: a new name
    } cases[] = {{"NEW.TXT", -1},
                 {"PLAIN.TXT", ATTR_ARCHIVE},
                 {"LOCKED.TXT", ATTR_READ_ONLY | ATTR_ARCHIVE},
                 {"MARKED.TXT", ATTR_HIDDEN | ATTR_SYSTEM},
                 {"DOTTED~1", ATTR_HIDDEN | ATTR_ARCHIVE},
                 {"LINK.TXT", ATTR_READ_ONLY | ATTR_ARCHIVE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.attr == (ATTR_HIDDEN | ATTR_SYSTEM) && !xattrs)
            continue;
        DosDirEntry e;
        const int found = dos_find_first(c.path, ATTR_ANY_ENTRY, e) == DOS_OK ? e.attr : -1;
        EXPECT_EQ(found, c.attr);
        int h, replaced = 0;
        ASSERT_EQ(dos_create_output(c.path, nullptr, h, &replaced), DOS_OK);
        EXPECT_EQ(replaced, c.attr);
        dos_close(h);
    }
}

// Runs `work` in a child with the platform started, then ends the child by
// SIGTERM, and gives the child's wait status. `work` gives 0 to go on to
// the signal, or the code to exit with instead (10: the platform did not
// start).
template <class Work>
int status_when_terminated_after(Work&& work) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::string error;
        if (platform_init(error) != 0)
            _exit(10);
        if (const int code = work(); code != 0)
            _exit(code);
        raise(SIGTERM);
        _exit(12);
    }
    int status = -1;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        ADD_FAILURE() << "no child to wait for";
    return status;
}

// SIGTERM while an output is half made (its file there, not yet in the
// table of outputs) waits until it is recorded, and then removes it: no
// temporary file is left, and the old file is whole.
TEST_F(PlatformFs, SigtermWhileAnOutputIsMadeWaitsAndRemovesIt) {
    put("part.dat", "old");
    const struct {
        const char* what;
        const char* path;
        const char* capacity;   // a drive with a capacity names its new outputs
    } cases[] = {{"a replacement", "PART.DAT", nullptr}, {"a new name on a drive with a capacity", "NEW.DAT", "1M"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.capacity)
            setenv("TOLVANE_DRIVE_C_SIZE", c.capacity, 1);
        const int status = status_when_terminated_after([&] {
            bool raised = false;
            platform_test_output_half_made([&] {
                raised = true;
                raise(SIGTERM);
            });
            int h;
            dos_create_output(c.path, nullptr, h);
            return raised ? 11 : 13;   // the signal did not end the child
        });
        unsetenv("TOLVANE_DRIVE_C_SIZE");
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
        EXPECT_EQ(test_support::read_file(host("part.dat")), "old");
        EXPECT_FALSE(exists(host("new.dat")));
        EXPECT_TRUE(temporaries(root_).empty());
    }
}

// In a batch an output over an old file waits, the old file whole in its
// place and the output listed nowhere, until the batch names the waiting
// outputs together in the order they were written; a new name is given at
// once. One that cannot take its name (a directory came there meanwhile)
// is reported with the path it was made as and removed, and the rest are
// named all the same. SIGTERM while outputs wait removes them all and
// leaves every old file.
TEST_F(PlatformFs, ABatchNamesTheOutputsOverOldFilesTogether) {
    auto output = [](const char* path, const std::string& bytes) {
        int h;
        ASSERT_EQ(dos_create_output(path, nullptr, h), DOS_OK) << path;
        EXPECT_EQ(dos_write(h, bytes.data(), bytes.size()), long(bytes.size()));
        ASSERT_EQ(dos_commit_output(h, ATTR_ARCHIVE), DOS_OK) << path;
    };
    put("a.txt", "old a");
    put("b.txt", "old b");
    dos_begin_outputs();
    output("A.TXT", "new a");
    output("NEW.TXT", "new");
    output("B.TXT", "new b");
    output("A.TXT", "newer a");
    EXPECT_EQ(read_dos("A.TXT"), "old a");
    EXPECT_EQ(read_dos("B.TXT"), "old b");
    EXPECT_EQ(read_dos("NEW.TXT"), "new");
    EXPECT_EQ(names(0x16), (std::vector<std::string>{"A.TXT", "B.TXT", "NEW.TXT"}));
    EXPECT_EQ(temporaries(root_).size(), 3u);
    EXPECT_EQ(dos_waiting_bytes(2), 17u);
    ASSERT_EQ(unlink(host("b.txt").c_str()), 0);
    make_dir(host("b.txt"));
    const std::vector<DosOutputFailure> failed = dos_settle_outputs(true);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].path, "B.TXT");
    EXPECT_EQ(failed[0].error, DOSERR_ACCESS_DENIED);
    EXPECT_EQ(read_dos("A.TXT"), "newer a");
    EXPECT_TRUE(std::filesystem::is_directory(host("b.txt")));
    EXPECT_TRUE(temporaries(root_).empty());
    EXPECT_EQ(dos_waiting_bytes(2), 0u);
    // After the batch, an output over a file takes its name at once.
    output("A.TXT", "last a");
    EXPECT_EQ(read_dos("A.TXT"), "last a");

    const int status = status_when_terminated_after([] {
        dos_begin_outputs();
        int h;
        for (const char* path : {"A.TXT", "FRESH.TXT"})
            if (dos_create_output(path, nullptr, h) != DOS_OK || dos_write(h, "killed", 6) != 6 ||
                dos_commit_output(h, ATTR_ARCHIVE) != DOS_OK)
                return 11;
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(read_dos("A.TXT"), "last a");
    EXPECT_EQ(read_dos("FRESH.TXT"), "killed");   // a new name was given at once
    EXPECT_TRUE(temporaries(root_).empty());
}

TEST_F(PlatformFs, SigtermRemovesAnOutputNotYetCommitted) {
    put("part.dat", "old");
    int status = status_when_terminated_after([] {
        int h;
        return dos_create_output("PART.DAT", nullptr, h) != DOS_OK || dos_write(h, "half", 4) != 4 ? 11 : 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(test_support::read_file(host("part.dat")), "old");
    EXPECT_TRUE(temporaries(root_).empty());

    // Committed, the finished file stays.
    status = status_when_terminated_after([] {
        int h;
        return dos_create_output("DONE.DAT", nullptr, h) != DOS_OK || dos_write(h, "done", 4) != 4 ||
                       dos_commit_output(h, ATTR_ARCHIVE) != DOS_OK
                   ? 11
                   : 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(test_support::read_file(host("done.dat")), "done");
}

}   // namespace
