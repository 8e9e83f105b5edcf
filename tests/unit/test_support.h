// Helpers shared by the unit tests: scratch directories and small files,
// captured output, and the one fixture that sets the program up and back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test_support {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// Collects what the program writes to standard output while it lives.
class CaptureStdout {
public:
    CaptureStdout();
    ~CaptureStdout();
    CaptureStdout(const CaptureStdout&) = delete;
    CaptureStdout& operator=(const CaptureStdout&) = delete;
    // Everything written so far; stops the capture.
    std::string finish();

private:
    int saved_fd_ = -1;
    std::string file_;
    bool done_ = false;
};

// A setting, and the line start-up writes on standard error for it ("" when
// it is fine).
struct SettingCase {
    const char* variable;
    const char* value;
    const char* warning;
};
// Re-initialises the platform with the case's setting (removed again
// afterwards); expects start-up to go on and returns what it wrote on
// standard error.
std::string warnings_for(const SettingCase& setting);

// Runs a command through the shell; returns its exit status.
int run_shell(const std::string& command);
// True when the tool is on PATH. When CI=true and it is missing the test fails.
bool need_tool(const std::string& tool);
// For a test that cannot run without `what`: fails it when CI=true; the
// caller then skips it, which is all it does elsewhere.
void missing(const std::string& what);

// The program around one test: drive C: is <scratch>/c, the host's current
// directory and logged at its root; EMS is off; the memory buffer and the
// list store are held; the browser state is as at start-up with an empty
// list; the console writes into a string. Afterwards all of it is put back,
// and every TOLVANE_ setting is as it was before the test, whether the
// fixture, a derived SetUp (before calling this one) or the test set it.
class ProgramTest : public ::testing::Test {
protected:
    ProgramTest();
    void SetUp() override;
    void TearDown() override;

    std::string c_dir() const { return scratch_.file("c"); }

    ScratchDir scratch_;

private:
    std::map<std::string, std::string> saved_settings_;
    std::filesystem::path saved_cwd_;
};

}   // namespace test_support
