// Scratch directories, file helpers and tool checks for the unit tests.
#include "test_support.h"

#include "platform/dos.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-test-XXXXXX").string();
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
    if (done_) return read_file(file_);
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

int run_shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool need_tool(const std::string& tool) {
    const bool found = run_shell("command -v " + tool + " >/dev/null 2>&1") == 0;
    if (!found) {
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") ADD_FAILURE() << tool << " is required when CI=true";
    }
    return found;
}

}  // namespace test_support
