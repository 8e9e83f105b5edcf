// Scratch directories, file helpers and tool checks for the unit tests.
#include "test_support.h"

#include "arc/member.h"
#include "core/options.h"
#include "core/state.h"
#include "core/store.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Gives each test a throwaway drive C:, captured output and a known starting state, then puts the
// process back as it was. The fixture copies the TOLVANE_ variables when constructed; SetUp points
// them at the scratch directory and restarts the platform, and TearDown undoes this. What they
// change belongs to the whole process: the environment, the current directory, descriptor 1 and
// the browser globals, so every change is paired with a restore.
extern char** environ;

namespace test_support {

namespace {

std::map<std::string, std::string> tolvane_settings() {
    std::map<std::string, std::string> settings;
    for (char** item = environ; *item != nullptr; ++item) {
        const char* equals = std::strchr(*item, '=');
        if (std::strncmp(*item, "TOLVANE_", 8) != 0 || equals == nullptr) continue;
        // The key ends at the first equals sign: "TOLVANE_EMS=off" gives an 11-character key,
        // "TOLVANE_EMS", and the value "off". Both are copied, so later setenv calls can't alter
        // the snapshot.
        settings[std::string(*item, static_cast<size_t>(equals - *item))] = equals + 1;
    }
    return settings;
}

// The browser state as start-up leaves it on drive C:'s root, before the
// first log fills the list.
void reset_browser_state() {
    current_pos = 0;
    entry_count = 0;
    zoom_mode = ZOOM_OFF;
    cpcdos41 = false;
    TerminalType = 0;
    option_block.show_timestamps = 0;
    drive_mask_text = "C:*.*";
    // Drives count from A: as 0, so 2 is C: and must agree with the two texts around it.
    current_drive = 2;
    current_dir_text = "C:\\";
    dir_total_k = 0;
    tagged_bytes = 0;
    tagged_k1 = 0;
    tagged_k2 = 0;
    archive_handle = -1;
}

}   // namespace

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's, so it needs the string's own writable
    // buffer.
    char* made = mkdtemp(pattern.data());
    if (made == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // Read-only directories made by a test must not stop the clean-up.
    for (auto& item : std::filesystem::recursive_directory_iterator(path_, ignored))
        std::filesystem::permissions(item.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool file_exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

CaptureStdout::CaptureStdout() {
    // Text still buffered belongs to the old standard output and must leave before descriptor 1 is
    // redirected.
    console_flush();
    std::fflush(stdout);
    char name[] = "/tmp/tolvane-capture-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    file_ = name;
    saved_fd_ = dup(1);
    dup2(fd, 1);
    close(fd);
}

std::string CaptureStdout::finish() {
    // The destructor calls this again after a test has, so a second call must not restore the
    // closed descriptor; it just rereads the file.
    if (done_) return read_file(file_);
    // Flushed while descriptor 1 still leads to the file, or the last output would miss the
    // capture.
    console_flush();
    std::fflush(stdout);
    dup2(saved_fd_, 1);
    close(saved_fd_);
    done_ = true;
    return read_file(file_);
}

CaptureStdout::~CaptureStdout() {
    finish();
    unlink(file_.c_str());
}

std::string warnings_for(const SettingCase& setting) {
    setenv(setting.variable, setting.value, 1);
    std::string error;
    testing::internal::CaptureStderr();
    const int status = platform_reinit_for_tests(error);
    std::string warned = testing::internal::GetCapturedStderr();
    unsetenv(setting.variable);
    EXPECT_EQ(status, 0) << setting.variable << ": " << error;
    return warned;
}

int run_shell(const std::string& command) {
    const int status = std::system(command.c_str());
    // A command that exits with 3 gives 3; one killed by a signal, or never started, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool need_tool(const std::string& tool) {
    const bool found = run_shell("command -v " + tool + " >/dev/null 2>&1") == 0;
    if (!found) missing(tool);
    return found;
}

void missing(const std::string& what) {
    // Only the exact text "true" counts; CI=1 is treated like an unset variable.
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") ADD_FAILURE() << what << " is required when CI=true";
}

// Taken in the constructor because a derived SetUp may change settings before calling this one.
ProgramTest::ProgramTest() : saved_settings_(tolvane_settings()) {}

void ProgramTest::SetUp() {
    std::filesystem::create_directories(c_dir());
    saved_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(c_dir());
    // Set before the platform restarts below, so that start-up sees the scratch drive.
    setenv("TOLVANE_DRIVE_C", c_dir().c_str(), 1);
    setenv("TOLVANE_EMS", "off", 1);
    std::string error;
    ASSERT_EQ(platform_reinit_for_tests(error), 0) << error;
    ems_reset_detection();
    acquire_memory(1);
    reset_browser_state();
    console_test_capture();
}

void ProgramTest::TearDown() {
    console_test_release();
    release_memory(1);
    reset_browser_state();
    // Leaves the scratch directory before scratch_ is destroyed and deletes it.
    std::filesystem::current_path(saved_cwd_);
    // Names the test added are removed first, then saved values are written back, which also
    // revives any it unset.
    for (const auto& [name, value] : tolvane_settings())
        if (saved_settings_.count(name) == 0) unsetenv(name.c_str());
    for (const auto& [name, value] : saved_settings_) setenv(name.c_str(), value.c_str(), 1);
    std::string error;
    // Comes last so the platform starts from the restored settings.
    platform_reinit_for_tests(error);
}

}   // namespace test_support
