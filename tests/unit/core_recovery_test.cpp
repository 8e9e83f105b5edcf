// An abandoned command leaves nothing open but the archive being browsed,
// and the logged drive and directory current again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "arc/member.h"
#include "core/command_loop.h"
#include "core/state.h"
#include "platform/dos.h"
#include "test_support.h"

namespace {

using Recovery = test_support::ProgramTest;

TEST_F(Recovery, ClosesWhatTheCommandOpenedButTheArchive) {
    test_support::write_file(c_dir() + "/a.txt", "abc");
    test_support::write_file(c_dir() + "/b.arc", "xyz");
    std::filesystem::create_directory(c_dir() + "/sub");

    int file = -1, archive = -1;
    ASSERT_EQ(dos_open("C:\\A.TXT", 0, file), DOS_OK);
    ASSERT_EQ(dos_open("C:\\B.ARC", 0, archive), DOS_OK);
    ASSERT_EQ(dos_change_dir("C:\\SUB"), DOS_OK);
    zoom_mode = ZOOM_MEMBERS;
    archive_handle = archive;

    // As the zoom loop recovers.
    recover_after_abandon(archive_handle);

    char byte;
    EXPECT_EQ(dos_read(file, &byte, 1), -1);
    EXPECT_EQ(dos_read(archive, &byte, 1), 1);
    std::string path;
    dos_get_current_dir(2, path);
    EXPECT_EQ(path, "");

    zoom_mode = ZOOM_OFF;
    archive_handle = -1;
    recover_after_abandon();
    EXPECT_EQ(dos_read(archive, &byte, 1), -1);
}

}   // namespace
