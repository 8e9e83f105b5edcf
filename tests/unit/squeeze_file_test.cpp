// squeeze_file and unsqueeze_file on files of drive C: into D: or the
// directory being shown: names, progress text, trailer dates, files passed
// through unchanged, stored names that try to leave the destination, and
// full disks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "core/errors.h"
#include "core/options.h"
#include "core/state.h"
#include "core/store.h"
#include "fileops/squeeze_command.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"
#include "squeeze_fixture.h"

namespace {

using squeeze_test::entry_for;
using squeeze_test::host_file;
using squeeze_test::SqueezeFiles;
using test_support::file_exists;
using test_support::read_file;

// Backspace runs sized to the progress text. " Scanning..." is 12 characters, so 11 backspaces
// stop just after its leading space, and "Analyzing..." overwrites the rest. From there 13 go back
// over the 12 characters of "Analyzing..." and that space, to the column where the line began.
constexpr char BACK11[] = "\b\b\b\b\b\b\b\b\b\b\b";
constexpr char BACK13[] = "\b\b\b\b\b\b\b\b\b\b\b\b\b";

constexpr uint16_t TIME = 0x6C45;   // 13:34:10
constexpr uint16_t DATE = 0x1421;   // 1 Jan 1990

// Appends one byte at a time, so zero bytes inside the list are kept, as a string literal's length
// would not allow.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// The eight bytes that follow the squeezed data: the mark FF77, the date, the time and a check
// word, each low byte first. The check is the sum of the other three words modulo 65536: for DATE
// and TIME, FF77 + 1421 + 6C45 = 17FDD, kept as 7FDD and stored as DD 7F. The date comes before
// the time here, while stamp_of takes the time first.
std::string trailer(uint16_t date, uint16_t time) {
    const int check = (0xFF77 + date + time) & 0xFFFF;
    return bytes({0x77, 0xFF, date & 0xFF, date >> 8, time & 0xFF, time >> 8, check & 0xFF, check >> 8});
}

// The hand-worked squeezed form of 100 bytes of 41h named A.TXT.
const std::string HUNDRED_A = bytes({0x76, 0xFF, 0x64, 0x19, 0x41, 0x2E, 0x54, 0x58, 0x54, 0x00, 0x03, 0x00, 0x01,
                                     0x00, 0x02, 0x00, 0x9B, 0xFF, 0x6F, 0xFF, 0xBE, 0xFF, 0xFF, 0xFE, 0xC9});
// "BABC" named B: two data bytes, so the trailer is read from its first byte.
const std::string BABC = bytes({0x76, 0xFF, 0x08, 0x01, 0x42, 0x00, 0x03, 0x00, 0x02, 0x00, 0x01, 0x00, 0xBC, 0xFF,
                                0xBD, 0xFF, 0xBE, 0xFF, 0xFF, 0xFE, 0x73, 0x02});

// Values run from 20h to 79h, so a literal 90h marker never occurs in the data. The skew leaves
// roughly 4.7 bits of information in each byte, which means the result shrinks, but only to a
// little over half.
std::string skewed_bytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::geometric_distribution<int> pick(0.1);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(' ' + pick(gen) % 90);
    return out;
}

// Each action is given a list entry and a destination. "D:" with a last argument of 0 writes to
// the other drive; an empty destination with 1 works in the directory being shown, where the list
// in the store changes as well.
class SqueezeFileAction : public SqueezeFiles {
protected:
    // A file of C: and its list entry, tagged, in slot 0 of the store.
    FileEntry listed(const std::string& dos_name, const std::string& data) {
        std::string host = dos_name;
        for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        put_c(host, data);
        FileEntry entry = entry_for(dos_name, static_cast<uint32_t>(data.size()), TIME, DATE);
        // Every call starts the list afresh with one entry, so a test can call this repeatedly and
        // then read entry_count as 1 plus whatever the action added. The entry is read back at the
        // end so that the caller holds the store's own form of it.
        store_set_slot(0);
        store_put(entry);
        entry_count = 1;
        store_get(entry, 0);
        return entry;
    }
    // DOS time and date of a file of D:.
    void stamp_of(const std::string& dos_path, uint16_t& time, uint16_t& date) {
        int handle = -1;
        // A failed ASSERT leaves only this helper, not the test. The caller's values then stay at
        // the zeros it set, which match neither TIME nor DATE.
        ASSERT_EQ(dos_open(dos_path.c_str(), 0, handle), DOS_OK) << dos_path;
        DosStamp stamp;
        dos_get_file_time(handle, stamp);
        time = stamp.time;
        date = stamp.date;
        dos_close(handle);
    }
    void limit_d(const char* size) {
        // The size is read from the environment, so the platform layer has to be started again
        // after the variable is set.
        setenv("TOLVANE_DRIVE_D_SIZE", size, 1);
        std::string error;
        ASSERT_EQ(platform_reinit_for_tests(error), 0) << error;
    }
};

TEST_F(SqueezeFileAction, HundredBytesSqueezeToTheHandWorkedFile) {
    const FileEntry entry = listed("A.TXT", std::string(100, 'A'));
    squeeze_file(entry, "D:", 0);
    const std::string out = host_file(d_dir(), "A.TQT");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(std::filesystem::path(out).filename(), "a.tqt") << "a derived name is created in lower case";
    EXPECT_EQ(read_file(out), HUNDRED_A + trailer(DATE, TIME));
    // The name is padded to 15 columns, enough to cover the 13 that "Analyzing..." and the space
    // before it had used.
    EXPECT_EQ(console_test_output(), std::string(" Scanning...") + BACK11 + "Analyzing..." + BACK13 +
                                         "(A.TQT)        " + " 67% reduction");
    EXPECT_EQ(read_file(c_dir() + "/a.txt"), std::string(100, 'A')) << "the source stays";
}

TEST_F(SqueezeFileAction, ReductionLine) {
    // Each input squeezes to 25 bytes plus the 8 of the trailer, 33 in all. The saving is divided
    // by S / 100 in whole numbers: 150 bytes give (150 - 33) / 1 = 117, and 100 give 67. For 50
    // bytes that divisor would be 0, so the ratio is 17 * 100 / 50 = 34.
    const struct {
        size_t size;
        const char* shown;
    } cases[] = {
        {150, " 117% reduction"},   // S / 100 = 1
        {50, " 34% reduction"},     // below 100 bytes: the exact ratio
        {100, " 67% reduction"},
    };
    for (const auto& c : cases) {
        const FileEntry entry = listed("R.TXT", std::string(c.size, 'A'));
        squeeze_file(entry, "D:", 0);
        const std::string shown = console_test_output();
        EXPECT_NE(shown.find(c.shown), std::string::npos) << c.size << ": " << shown;
        EXPECT_EQ(read_file(host_file(d_dir(), "R.TQT")).size(), 33u) << c.size;
    }
}

TEST_F(SqueezeFileAction, FilesThatWouldNotShrinkAreCopiedUnchanged) {
    // The empty file goes through the same two passes and the same progress text as the short one.
    // With no name to show, 15 blanks wipe the line.
    for (const std::string& data : {std::string("ABC"), std::string()}) {
        const FileEntry entry = listed("N.TXT", data);
        squeeze_file(entry, "D:", 0);
        EXPECT_EQ(console_test_output(),
                  std::string(" Scanning...") + BACK11 + "Analyzing..." + BACK13 + std::string(15, ' '));
        const std::string copy = host_file(d_dir(), "N.TXT");
        ASSERT_FALSE(copy.empty()) << data.size();
        EXPECT_EQ(read_file(copy), data);
        EXPECT_EQ(host_file(d_dir(), "N.TQT"), "");
        // The next case must find no N.TXT on D: from this one.
        std::filesystem::remove(copy);
    }
}

TEST_F(SqueezeFileAction, SqueezedFileIsCopiedWithoutScanning) {
    const std::string squeezed = HUNDRED_A + trailer(DATE, TIME);
    const FileEntry entry = listed("A.TQT", squeezed);
    squeeze_file(entry, "D:", 0);
    EXPECT_EQ(console_test_output(), "");
    EXPECT_EQ(read_file(host_file(d_dir(), "A.TQT")), squeezed);
    EXPECT_EQ(host_file(d_dir(), "A.TQQ"), "");
}

TEST_F(SqueezeFileAction, IntoTheShownDirectory) {
    // Would not shrink: only untagged, nothing written.
    FileEntry entry = listed("N.TXT", "ABC");
    squeeze_file(entry, "", 1);
    // The action takes the tag off the stored entry, not off the copy held here, so it has to be
    // read again.
    store_get(entry, 0);
    EXPECT_EQ(entry.tag, 0);
    EXPECT_EQ(entry_count, 1);
    EXPECT_EQ(host_file(c_dir(), "N.TQT"), "");

    // Squeezed: the new file joins the list.
    entry = listed("A.TXT", std::string(100, 'A'));
    // The list was reset to one entry just before, so a count of 2 means exactly one was added.
    squeeze_file(entry, "", 1);
    ASSERT_EQ(entry_count, 2);
    FileEntry added;
    store_get(added, 1);
    // The name field is 8 + 3 characters padded with blanks, without a dot, so its length is given
    // explicitly.
    EXPECT_EQ(std::string(added.name, 11), "A       TQT");
    EXPECT_EQ(added.size, 33u);
    EXPECT_EQ(read_file(host_file(c_dir(), "A.TQT")), HUNDRED_A + trailer(DATE, TIME));
}

// P.CQ squeezes to P.CQ: the source must not be overwritten.
TEST_F(SqueezeFileAction, OutputThatIsTheSourceIsNotWritten) {
    const std::string data(300, 'z');
    FileEntry entry = listed("P.CQ", data);
    squeeze_file(entry, "", 1);
    EXPECT_EQ(read_file(c_dir() + "/p.cq"), data);
    EXPECT_NE(console_test_output().find("\a\nFile \"P.CQ\" NOT COPIED\n"), std::string::npos);
    store_get(entry, 0);
    EXPECT_EQ(entry.tag, 0);
}

TEST_F(SqueezeFileAction, FullDiskLeavesNoPartialSqueezedFile) {
    limit_d("4K");
    // Even squeezed, 60,000 of these bytes need about 35,000, far more than the drive holds, so
    // the disk fills while the output is being written.
    const FileEntry entry = listed("BIG.TXT", skewed_bytes(60000, 5));
    EXPECT_THROW(squeeze_file(entry, "D:", 0), CommandAbandoned);
    EXPECT_EQ(host_file(d_dir(), "BIG.TQT"), "");
    const std::string shown = console_test_output();
    // The match stops at the bracket because the number of free bytes is not what is tested.
    EXPECT_NE(shown.find("\a\nInsufficient space left on D: ("), std::string::npos) << shown;
    EXPECT_EQ(read_file(c_dir() + "/big.txt").size(), 60000u) << "the source stays";
}

TEST_F(SqueezeFileAction, SqueezedCopyRestoresNameDataAndDate) {
    const std::string data = skewed_bytes(150000, 9);
    const FileEntry source = listed("TEXT.DOC", data);
    squeeze_file(source, "", 1);
    const std::string squeezed = read_file(host_file(c_dir(), "TEXT.DQC"));
    ASSERT_FALSE(squeezed.empty());
    EXPECT_LT(squeezed.size(), data.size());
    // With the original gone, the data on D: can come only from the squeezed file. Reading the
    // console afterwards discards the squeezer's text, so the next comparison sees the
    // unsqueezer's alone.
    std::filesystem::remove(c_dir() + "/text.doc");
    console_test_output();

    const FileEntry entry = listed("TEXT.DQC", squeezed);
    unsqueeze_file(entry, "D:", 0);
    EXPECT_EQ(console_test_output(), "(TEXT.DOC)");
    EXPECT_TRUE(read_file(host_file(d_dir(), "TEXT.DOC")) == data);
    uint16_t time = 0;
    uint16_t date = 0;
    stamp_of("D:\\TEXT.DOC", time, date);
    EXPECT_EQ(time, TIME);
    EXPECT_EQ(date, DATE);
}

TEST_F(SqueezeFileAction, TrailerGivesTheDateWhateverTheDataLength) {
    // The data is read in pairs of bytes. HUNDRED_A has one data byte, so its pair already takes
    // in the trailer's first byte, 77h; BABC has two, and the trailer starts a fresh pair. The
    // wrong check word is made by changing its low byte from DD to 01.
    const struct {
        const char* what;
        std::string file;
        const char* name;
        std::string data;
        bool dated;
    } cases[] = {
        {"odd data, trailer from its second byte", HUNDRED_A + trailer(DATE, TIME), "A.TXT", std::string(100, 'A'), true},
        {"even data, trailer from its first byte", BABC + trailer(DATE, TIME), "B", "BABC", true},
        {"no trailer, odd data", HUNDRED_A, "A.TXT", std::string(100, 'A'), false},
        {"no trailer, even data", BABC, "B", "BABC", false},
        {"trailer cut short", HUNDRED_A + trailer(DATE, TIME).substr(0, 5), "A.TXT", std::string(100, 'A'), false},
        {"check word wrong", BABC + trailer(DATE, TIME).replace(6, 1, "\x01"), "B", "BABC", false},
    };
    for (const auto& c : cases) {
        // The list entry carries TIME and DATE in every case, so the undated cases also show that
        // the entry's stamp does not stand in for a missing or bad trailer.
        const FileEntry entry = listed("IN.SQ", c.file);
        unsqueeze_file(entry, "D:", 0);
        EXPECT_EQ(read_file(host_file(d_dir(), c.name)), c.data) << c.what;
        uint16_t time = 0;
        uint16_t date = 0;
        stamp_of(std::string("D:\\") + c.name, time, date);
        EXPECT_EQ(time == TIME && date == DATE, c.dated) << c.what;
        EXPECT_EQ(console_test_output(), std::string("(") + c.name + ")") << c.what;
        std::filesystem::remove(host_file(d_dir(), c.name));
    }
}

// On Concurrent PC DOS the output is read once before its date is set.
TEST_F(SqueezeFileAction, ConcurrentDosConsoleStillGetsTheDate) {
    TerminalType = 1;
    const FileEntry entry = listed("A.TQT", HUNDRED_A + trailer(DATE, TIME));
    unsqueeze_file(entry, "D:", 0);
    // The setting is global and outlives this test, so it is put back straight after the call.
    TerminalType = 0;
    EXPECT_EQ(read_file(host_file(d_dir(), "A.TXT")), std::string(100, 'A'));
    uint16_t time = 0;
    uint16_t date = 0;
    stamp_of("D:\\A.TXT", time, date);
    EXPECT_EQ(time, TIME);
    EXPECT_EQ(date, DATE);
}

TEST_F(SqueezeFileAction, DamagedDataWarnsAndKeepsTheOutput) {
    const std::string data = skewed_bytes(20000, 3);
    std::string squeezed = squeeze_bytes(data, "T.TXT") + trailer(DATE, TIME);
    // One bit is flipped halfway through. Even the largest tree, 256 nodes of four bytes, ends
    // long before that point in a file of over 10,000 bytes, so the header and stored name still
    // read correctly and only the data is damaged.
    squeezed[squeezed.size() / 2] = static_cast<char>(squeezed[squeezed.size() / 2] ^ 0x10);
    console_test_output();
    const FileEntry entry = listed("T.TQT", squeezed);
    unsqueeze_file(entry, "D:", 0);
    EXPECT_EQ(console_test_output(), "(T.TXT)\a CRC failed\n");
    const std::string out = host_file(d_dir(), "T.TXT");
    ASSERT_FALSE(out.empty());
    EXPECT_FALSE(read_file(out) == data);
}

TEST_F(SqueezeFileAction, FileThatIsNotSqueezedPassesThrough) {
    const std::string data = "plain text, not squeezed\n";
    FileEntry entry = listed("PLAIN.TXT", data);
    unsqueeze_file(entry, "D:", 0);
    EXPECT_EQ(read_file(host_file(d_dir(), "PLAIN.TXT")), data);
    EXPECT_EQ(console_test_output(), "");

    entry = listed("PLAIN.TXT", data);
    // In the shown directory there is nothing to copy: the entry is only untagged and the list
    // does not grow.
    unsqueeze_file(entry, "", 1);
    store_get(entry, 0);
    EXPECT_EQ(entry.tag, 0);
    EXPECT_EQ(entry_count, 1);
}

TEST_F(SqueezeFileAction, StoredNameCannotLeaveTheDestination) {
    const std::string data(100, 'A');
    // Six bytes are dropped: magic, checksum and the two of the name. Each case puts a header of
    // its own in front, with the checksum 1964h = 6500 = 100 * 65, so the data still checks
    // whatever name is stored.
    const std::string body = squeeze_bytes(data, "Q").substr(6);   // the table and data after "Q\0"
    const struct {
        std::string stored;
        const char* written;
    } cases[] = {
        {"..\\..\\EVIL.TXT", "EVIL.TXT"},
        {"C:\\X", "X"},
        {"D:..\\UP.TXT", "UP.TXT"},
        {"/tmp/ABS", "ABS"},
        {"..", "NONAME"},
    };
    for (const auto& c : cases) {
        std::string file = bytes({0x76, 0xFF, 0x64, 0x19}) + c.stored + '\0' + body;
        console_test_output();
        const FileEntry entry = listed("E.SQ", file);
        unsqueeze_file(entry, "D:", 0);
        EXPECT_EQ(console_test_output(), std::string("(") + c.written + ")") << c.stored;
        EXPECT_EQ(read_file(host_file(d_dir(), c.written)), data) << c.stored;
        // Only the source and the one output exist in the scratch tree.
        int files = 0;
        for (const auto& item : std::filesystem::recursive_directory_iterator(scratch_.path()))
            if (item.is_regular_file()) ++files;
        // in.bin and out.sq were left by squeeze_bytes. A fifth file would mean that something was
        // written elsewhere in the tree, which is also why each output is removed before the next
        // case.
        EXPECT_EQ(files, 4) << c.stored << ": e.sq, in.bin, out.sq and the output";
        std::filesystem::remove(host_file(d_dir(), c.written));
    }
}

TEST_F(SqueezeFileAction, StoredNameThatIsTheSourceIsNotWritten) {
    const std::string file = squeeze_bytes(std::string(100, 'A'), "X.TQT") + trailer(DATE, TIME);
    console_test_output();
    FileEntry entry = listed("X.TQT", file);
    // The stored name leads back to the file being read, so writing the output would destroy the
    // source; it is refused and untagged instead.
    unsqueeze_file(entry, "", 1);
    EXPECT_EQ(read_file(c_dir() + "/x.tqt"), file);
    EXPECT_NE(console_test_output().find("NOT COPIED"), std::string::npos);
    store_get(entry, 0);
    EXPECT_EQ(entry.tag, 0);
}

TEST_F(SqueezeFileAction, FullDiskLeavesNoPartialUnsqueezedFile) {
    // Squeezed before the limit is set. 200,000 equal bytes become 784 runs of 255 and one of 80,
    // about 600 bytes in all, so only the output is too large for D:.
    const std::string squeezed = squeeze_bytes(std::string(200000, 'A'), "HUGE.TXT") + trailer(DATE, TIME);
    limit_d("8K");
    console_test_output();
    const FileEntry entry = listed("HUGE.TQT", squeezed);
    EXPECT_THROW(unsqueeze_file(entry, "D:", 0), CommandAbandoned);
    EXPECT_EQ(host_file(d_dir(), "HUGE.TXT"), "");
    const std::string shown = console_test_output();
    // A search backwards from position 0 matches only at the start, so the name must be the first
    // thing shown, ahead of the disk message.
    EXPECT_EQ(shown.rfind("(HUGE.TXT)\a\nInsufficient space left on D: (", 0), 0u) << shown;
}

}   // namespace
