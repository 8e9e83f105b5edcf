// The console in scripted and terminal mode (a real pseudo-terminal for
// raw mode and its restoration), the shell escape and the printer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos.h"
#include "platform/test_hooks.h"
#include "test_support.h"

namespace {

// These tests drive the console with scripted bytes or over a pseudo-terminal, then run programs
// and the printer from a scratch drive C:. Scripted tests feed keys in, read them back and compare
// the captured echo. Pipe and terminal tests fork a child that calls platform_init itself, and the
// parent judges it by its output, terminal mode and exit status. Parent and child keep in step
// through marker texts such as "ready", awaited before a mode is checked or a signal sent. END is
// the end-of-input value for the key loops; it differs from the -1 that polling returns for no
// key.
constexpr int END = -2;

class PlatformConsole : public ::testing::Test {
protected:
    // Runs after each test, failed ones too, so scripted input or capture from one test cannot
    // reach the next.
    void TearDown() override { console_test_release(); }
    // Every key of a terminal byte stream, read without echo.
    static std::vector<int> terminal_keys(const std::string& bytes) {
        console_test_input(bytes, true);
        std::vector<int> keys;
        // The limit of 64 turns input that never reports its end into a failed comparison instead
        // of an endless loop.
        for (int key; (key = console_key_noecho(END)) != END && keys.size() < 64;)
            keys.push_back(key);
        return keys;
    }
};

TEST_F(PlatformConsole, ScriptedKeysAndEcho) {
    // The explicit length of 6 is needed because the text contains a zero byte, which would end a
    // plain C string after three characters. That zero byte and the H (48h) after it are read as
    // one key, KEY_UP.
    console_test_input(std::string("ab\n\0Hc", 6));
    console_test_capture();
    EXPECT_EQ(console_key_echo('X'), 'a');
    // Reading the captured output also empties it, so each check sees only what was echoed since
    // the one before.
    EXPECT_EQ(console_test_output(), "a");
    EXPECT_EQ(console_key_noecho('X'), 'b');
    EXPECT_EQ(console_test_output(), "");
    EXPECT_EQ(console_key_echo('X'), 0x0D);   // a line feed counts as Enter
    EXPECT_EQ(console_test_output(), "\r");
    EXPECT_EQ(console_key_poll(), -1);   // scripted input never has a key waiting
    EXPECT_EQ(console_key_echo('X'), KEY_UP);
    EXPECT_EQ(console_test_output(), "");
    EXPECT_EQ(console_key_noecho(0x1B), 'c');
    // At the end each read gives its own end value, without echo.
    EXPECT_EQ(console_key_echo('X'), 'X');
    // Two different end values are used to show that the caller's argument comes back, not a fixed
    // code.
    EXPECT_EQ(console_key_noecho(0x1B), 0x1B);
    EXPECT_EQ(console_key_echo(0x1B), 0x1B);
    EXPECT_EQ(console_test_output(), "");
    EXPECT_FALSE(console_is_terminal());
}

TEST_F(PlatformConsole, OnlyPrintableBytesAndEnterAreEchoed) {
    // Ten bytes go in and four are echoed: the space, the tilde, q and Enter. Bell, backspace,
    // Esc, 7Fh and the two bytes above it are still delivered as keys.
    const std::string keys = "\x07\x08\x1b\x7f\x80\xff \x7eq\r";
    console_test_input(keys);
    console_test_capture();
    // The expected value goes through unsigned char so that 80h compares as 128 even where char is
    // signed. For the same reason byte FFh is 255 and stays distinct from the end value -1.
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(console_key_echo(-1), static_cast<unsigned char>(keys[i]));
    EXPECT_EQ(console_test_output(), " ~q\r");
}

TEST_F(PlatformConsole, TerminalEscapeSequencesBecomeExtendedKeys) {
    const int X = KEY_EXTENDED;
    // Several sequences may stand for one key: ESC [ H, ESC [ 1 ~ and ESC O H all give X + 0x47. A
    // modifier is dropped, so ESC [ 1 ; 5 A is plain Up, and an unknown sequence such as ESC [ 99
    // ~ is swallowed whole, leaving only the x behind it. In the last row a line feed stays 0Ah,
    // whereas scripted input turns it into Enter.
    struct Case {
        const char* bytes;
        std::vector<int> keys;
    } cases[] = {
        {"\x1b[A\x1b[B\x1b[C\x1b[D", {X + 0x48, X + 0x50, X + 0x4D, X + 0x4B}},
        {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH", {X + 0x47, X + 0x4F, X + 0x47, X + 0x4F, X + 0x47}},
        {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {X + 0x49, X + 0x51, X + 0x52, X + 0x53}},
        {"\x1bOP\x1bOS\x1b[15~\x1b[17~\x1b[21~", {X + 0x3B, X + 0x3E, X + 0x3F, X + 0x40, X + 0x44}},
        {"\x1b[[A\x1b[[E", {X + 0x3B, X + 0x3F}},
        {"\x1b[1;5A", {X + 0x48}},
        {"\x1b[99~x\x1b[200~y", {'x', 'y'}},
        {"\x1b", {0x1B}},
        {"\x1bq", {0x1B, 'q'}},
        {"\r\x03\n", {0x0D, 0x03, 0x0A}},
    };
    // The failure message skips the first byte so that no raw ESC reaches the terminal showing the
    // test log.
    for (const Case& c : cases)
        EXPECT_EQ(terminal_keys(c.bytes), c.keys) << "bytes after ESC: " << (c.bytes + 1);
}

// A terminal's erase key is Backspace (08h) whatever byte the terminal
// sends for it; scripted input keeps every byte as it is.
TEST_F(PlatformConsole, TerminalEraseCharacterIsBackspace) {
    // An erase value of -1 means the terminal has no erase key, so 7Fh passes unchanged. With '#'
    // as erase key only '#' becomes 08h, while 7Fh stays 7Fh and a real 08h stays 08h.
    struct Case {
        int erase;
        bool terminal;
        const char* bytes;
        std::vector<int> keys;
    } cases[] = {
        {0x7F, true, "a\x7f\x08", {'a', 0x08, 0x08}},
        {'#', true, "#\x7f\x08", {0x08, 0x7F, 0x08}},
        {-1, true, "\x7f\x08", {0x7F, 0x08}},
        {0x7F, false, "\x7f\x08", {0x7F, 0x08}},
    };
    for (const Case& c : cases) {
        console_test_input(c.bytes, c.terminal, c.erase);
        std::vector<int> keys;
        for (int key; (key = console_key_noecho(END)) != END && keys.size() < 8;)
            keys.push_back(key);
        EXPECT_EQ(keys, c.keys) << "erase " << c.erase << (c.terminal ? " terminal" : " scripted");
    }
}

TEST_F(PlatformConsole, TerminalPollFindsOnlyWaitingKeys) {
    // The unknown sequence is consumed by the second poll but yields nothing, so that poll and the
    // one after it both return -1.
    console_test_input("z\x1b[99~", true);
    EXPECT_EQ(console_key_poll(), 'z');
    EXPECT_EQ(console_key_poll(), -1);   // an ignored sequence is no key
    EXPECT_EQ(console_key_poll(), -1);
}

TEST_F(PlatformConsole, ALineFeedAfterTheTextsOwnCarriageReturnGetsNoOther) {
    // Also when the CR came with an earlier write (the pager writes each
    // character by itself); a CR elsewhere is the text's and stays.
    console_test_capture(true);
    console_write("a\r\nb", 4);
    console_write("\r", 1);
    console_write("\n", 1);
    console_write("\rc\n", 3);
    EXPECT_EQ(console_test_output(), "a\r\nb\r\n\rc\n\r");
}

TEST_F(PlatformConsole, AHintBesideThePromptGoesAtTheNextOutput) {
    // The cursor goes back after the hint, so the key's echo lands after
    // the prompt, and the echo takes the hint away first: by erasing the
    // rest of the line, or, without sequences, by writing the line again
    // with spaces over the hint. A pipe gets no hint.
    const std::string line = "  1. X : ";
    // clang-format off
    struct Case {
        bool terminal;
        bool plain;
        std::string shown;
    } cases[] = {
        {true, false, "\n\r" + line + "\x1b" "7\x1b[2m   name\x1b[22m\x1b" "8" "\x1b[K" "T"},
        {true, true, "\n\r" + line + "   name\r" + line + "\r" + line + "       \r" + line + "T"},
        {false, false, "\n" + line + "T"},
    };
    // clang-format on
    for (const Case& c : cases) {
        console_test_capture(c.terminal);
        console_test_terminal(24, 80, c.plain);
        console_write(("\n" + line).data(), line.size() + 1);
        console_hint("   name", 7, 7);
        console_write("T", 1);
        console_write("U", 1);   // the hint has gone already
        EXPECT_EQ(console_test_output(), c.shown + "U") << c.terminal << c.plain;
        console_test_release();
    }
}

TEST_F(PlatformConsole, LineFeedsToATerminalGetACarriageReturn) {
    console_test_capture(true);
    console_write("a\nb\n\n", 5);
    EXPECT_EQ(console_test_output(), "a\n\rb\n\r\n\r");
    // A long run of line feeds checks that none is missed in a large write: 3000 bytes must grow
    // to 6000, with no two line feeds left side by side.
    std::string long_text(3000, '\n');
    console_write(long_text.data(), long_text.size());
    std::string out = console_test_output();
    EXPECT_EQ(out.size(), 6000u);
    EXPECT_EQ(out.find("\n\n"), std::string::npos);
    // Capturing as a non-terminal must leave the text byte for byte, as redirected output needs no
    // carriage returns.
    console_test_capture(false);
    console_write("a\nb\n", 4);
    EXPECT_EQ(console_test_output(), "a\nb\n");
}

// A note after the line a terminal shows: drawn with spaces and
// backspaces only, the cursor back where the line goes on; drawn over by
// the next note, erased by "" and by any other output first; cut before
// the window's last column (80 here) after what the line holds, counted
// as the terminal moves its cursor.
TEST_F(PlatformConsole, ANoteStandsAfterTheLineAndGoesBeforeAnythingElse) {
    console_test_capture(true);
    console_write("\nabc", 4);
    console_test_output();
    console_line_note("xyz");
    EXPECT_EQ(console_test_output(), "xyz\b\b\b");
    console_line_note("12345");
    EXPECT_EQ(console_test_output(), "12345\b\b\b\b\b");
    console_line_note("ab");
    EXPECT_EQ(console_test_output(), "ab   \b\b\b\b\b");
    console_write("d", 1);
    EXPECT_EQ(console_test_output(), "  \b\bd");
    console_line_note("q");
    console_line_note("");
    EXPECT_EQ(console_test_output(), "q\b \b");
    console_line_note("");
    EXPECT_EQ(console_test_output(), "");

    struct Room {
        std::string line;   // after a line feed
        size_t shown;       // columns of a long note shown after it
    };
    // clang-format off
    const Room rooms[] = {
        {"",                                         79},
        {std::string(70, 'a'),                       9},
        {std::string(79, 'a'),                       0},
        {std::string(90, 'a'),                       0},   // wrapped: no room
        {std::string(75, 'a') + "\b\b\b",            7},
        {std::string(75, 'a') + "\rab",              77},
        {"\t\ta",                                   62},
        {"\x1b[7m.\x1b[0m" + std::string(8, 'a'),     70},
        {"\xc3\xa4\xc3\xb6" + std::string(70, 'a'),     7},   // two UTF-8 characters
    };
    // clang-format on
    const std::string note(100, 'n');
    for (const Room& r : rooms) {
        const std::string line = "\n" + r.line;
        console_write(line.data(), line.size());
        console_test_output();
        console_line_note(note.c_str());
        EXPECT_EQ(console_test_output(), std::string(r.shown, 'n') + std::string(r.shown, '\b')) << r.line;
        console_line_note("");
        console_test_output();
    }

    // Where standard output is no terminal, notes never show.
    console_test_capture(false);
    console_line_note("xyz");
    console_write("a", 1);
    EXPECT_EQ(console_test_output(), "a");
    EXPECT_FALSE(console_shows_notes());
}

// Exit status of a child running `body`; its standard input is a pipe
// holding `input`.
template <typename Body>
int run_with_stdin(const std::string& input, Body body) {
    // The result is the body's own return value, or -1 if the pipe cannot be set up, 100 if
    // platform_init fails in the child and 200 if the child did not exit normally.
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    // The whole input is written before any reader exists, so it has to fit in the pipe's buffer
    // or this write would block forever.
    if (write(fds[1], input.data(), input.size()) != ssize_t(input.size()))
        return -1;
    // The write end is closed before the fork. A child that inherited it would hold its own input
    // open and never see the end.
    close(fds[1]);
    pid_t pid = fork();
    if (pid == 0) {
        // Standard input is replaced before platform_init, so the platform layer starts up with
        // the pipe in place.
        dup2(fds[0], 0);
        close(fds[0]);
        std::string error;
        if (platform_init(error) != 0)
            _exit(100);
        // _exit ends the child without running the test program's exit handlers or flushing its
        // copied output buffers a second time.
        _exit(body());
    }
    close(fds[0]);
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST_F(PlatformConsole, ScriptedInputIsNeverReadAhead) {
    // Each return value from 1 to 4 names the step that failed; 0 means all passed.
    int status = run_with_stdin("k\nrest of the script\n", [] {
        if (console_key_noecho('X') != 'k')
            return 1;
        if (console_key_poll() != -1)
            return 2;
        // A child shell started now would read exactly what follows.
        char buf[64];
        // This read bypasses the console. It must get everything after the k, beginning with the
        // line feed, which proves that the console took one byte and buffered nothing.
        ssize_t n = read(0, buf, sizeof buf);
        if (n < 0 || std::string(buf, size_t(n)) != "\nrest of the script\n")
            return 3;
        return console_key_echo('X') == 'X' ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
}

// ---- A real terminal -----------------------------------------------------------

struct Pty {
    int master = -1;
    int slave = -1;
    bool open_pair() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return false;
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        return slave >= 0;
    }
    ~Pty() {
        if (master >= 0)
            close(master);
        if (slave >= 0)
            close(slave);
    }
    // Everything the program wrote so far; waits (up to 5 s) until it holds `text`.
    std::string seen;
    bool wait_for(const std::string& text) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (seen.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buf[256];
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            seen.append(buf, size_t(n));
        }
        return seen.find(text) != std::string::npos;
    }
    void send(const std::string& bytes) const {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // Raw input; output processed as a new terminal does it (LF as CR LF).
    bool raw() const {
        termios t;
        return tcgetattr(slave, &t) == 0 && !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_iflag & IXON) &&
               (t.c_oflag & (OPOST | ONLCR)) == (OPOST | ONLCR);
    }
    bool cooked() const {
        termios t;
        return tcgetattr(slave, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG);
    }
};

// The child runs `body` on the terminal. As its own session it cannot be
// stopped (its process group is orphaned); with `stoppable` it is a
// process group of this session instead.
pid_t start_on_terminal(const Pty& pty, int (*body)(), bool stoppable = false) {
    // The body is a plain function pointer, so the lambdas passed in cannot capture anything; they
    // report through the terminal and their exit status.
    pid_t pid = fork();
    if (pid == 0) {
        if (stoppable)
            setpgid(0, 0);
        else
            setsid();
        // SIGQUIT would normally write a core file; a limit of zero keeps the test directory free
        // of them.
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        // Only input and output move to the terminal. Standard error stays with the test run.
        dup2(pty.slave, 0);
        dup2(pty.slave, 1);
        std::string error;
        if (platform_init(error) != 0)
            _exit(100);
        _exit(body());
    }
    return pid;
}

// Blocks until the child has ended and returns the undecoded wait status, so callers can tell an
// exit from a death by signal.
int child_status(pid_t pid) {
    int status = -1;
    waitpid(pid, &status, 0);
    return status;
}

TEST(PlatformTerminal, RawModeKeysAndRestoreOnEveryExitPath) {
    Pty pty;
    ASSERT_TRUE(pty.open_pair());
    ASSERT_TRUE(pty.cooked());
    pid_t pid = start_on_terminal(pty, [] {
        console_write("ready\n", 6);
        int up = console_key_noecho('X');
        int esc = console_key_noecho('X');
        int q = console_key_noecho('X');
        int ctrl_c = console_key_noecho('X');
        char line[64];
        int n = snprintf(line, sizeof line, "keys %x %x %x %x\n", up, esc, q, ctrl_c);
        console_write(line, size_t(n));
        console_suspend();
        console_write("suspended\n", 10);
        // Line mode again: the typed line arrives whole, its LF included.
        bool whole_line = console_key_noecho('X') == 'g' && console_key_noecho('X') == '\n';
        console_resume();
        console_write("resumed\n", 8);
        console_key_noecho('X');
        platform_exit(whole_line ? 3 : 4);
        return 0;
    });
    ASSERT_GT(pid, 0);
    // CR LF: the terminal adds the CR, and the program adds none of its own.
    EXPECT_TRUE(pty.wait_for("ready\r\n"));
    EXPECT_TRUE(pty.raw());
    pty.send("\x1b[A");
    pty.send("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // Esc alone
    pty.send("q\x03");
    EXPECT_TRUE(pty.wait_for("keys 148 1b 71 3\r\n")) << pty.seen;
    EXPECT_EQ(pty.seen.find("\n\r"), std::string::npos) << pty.seen;
    EXPECT_TRUE(pty.wait_for("suspended"));
    EXPECT_TRUE(pty.cooked());
    pty.send("g\n");
    EXPECT_TRUE(pty.wait_for("resumed"));
    EXPECT_TRUE(pty.raw());
    pty.send("z");
    int status = child_status(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_TRUE(pty.cooked());
}

TEST(PlatformTerminal, EndingSignalsRestoreTheTerminal) {
    // Each signal gets a new terminal and child, so a mode left wrong by one cannot affect the
    // next.
    for (int sig : {SIGHUP, SIGTERM, SIGQUIT, SIGINT}) {
        Pty pty;
        ASSERT_TRUE(pty.open_pair());
        pid_t pid = start_on_terminal(pty, [] {
            console_write("ready\n", 6);
            for (;;)
                pause();
            return 0;
        });
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(pty.wait_for("ready"));
        EXPECT_TRUE(pty.raw());
        kill(pid, sig);
        int status = child_status(pid);
        // The child must die from the signal itself, not exit with a code, so that its parent can
        // see the real cause.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig;
        EXPECT_TRUE(pty.cooked()) << "signal " << sig;
    }
}

// ---- Shell escape and printer -------------------------------------------------

class PlatformProcess : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* var : {"COMSPEC", "SHELL", "PATH", "TOLVANE_PRINTER"}) {
            const char* value = getenv(var);
            // An empty variable and an unset one are different, so the flag is kept beside the
            // value and decides between setenv and unsetenv later.
            saved_.push_back({var, value ? value : "", value != nullptr});
        }
        root_ = scratch_.file("c");
        bin_ = scratch_.file("bin");
        ASSERT_EQ(mkdir(root_.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((root_ + "/sub").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(bin_.c_str(), 0755), 0);
        setenv("TOLVANE_DRIVE_C", root_.c_str(), 1);
        // The scratch directory comes first so that test scripts win, while the system directories
        // still supply tr and cat.
        setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
        unsetenv("COMSPEC");
        unsetenv("TOLVANE_PRINTER");
        std::string error;
        // Has to follow the setenv calls, since the drive mapping is taken from the environment on
        // initialisation.
        ASSERT_EQ(platform_reinit_for_tests(error), 0) << error;
        ASSERT_EQ(dos_change_dir("\\SUB"), DOS_OK);
    }
    void TearDown() override {
        printer_close();
        for (const Saved& s : saved_) {
            if (s.set)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        }
        unsetenv("TOLVANE_DRIVE_C");
        std::string error;
        // Runs last, once the old environment is back, so later tests do not inherit the scratch
        // drive.
        platform_reinit_for_tests(error);
    }
    // A shell script that records where it ran and under which name.
    void script(const std::string& path, const std::string& marker, mode_t mode = 0755) const {
        test_support::write_file(path, "#!/bin/sh\npwd > '" + marker + "'\n");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }
    std::string marker() const { return scratch_.file("marker"); }
    // The script's pwd ends its line with a newline, hence the one in the comparison.
    bool ran_in_sub() const {
        return test_support::file_exists(marker()) &&
               test_support::read_file(marker()) == root_ + "/sub\n";
    }

    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<Saved> saved_;
    test_support::ScratchDir scratch_;
    std::string root_, bin_;
};

TEST_F(PlatformProcess, WithoutComspecCommandStartsTheUsersShell) {
    script(bin_ + "/myshell", marker());
    setenv("SHELL", (bin_ + "/myshell").c_str(), 1);
    EXPECT_EQ(dos_exec("command"), 0);
    EXPECT_TRUE(ran_in_sub());   // the child starts in the DOS current directory
}

TEST_F(PlatformProcess, ComspecIsFoundInTheCurrentDirectoryThenOnPath) {
    setenv("COMSPEC", "tool", 1);
    EXPECT_NE(dos_exec("tool"), 0);
    script(bin_ + "/tool.exe", marker());
    EXPECT_EQ(dos_exec("tool"), 0);   // on PATH, with ".exe"
    EXPECT_TRUE(ran_in_sub());
    // Without this the next check would pass on the marker left by the earlier run.
    unlink(marker().c_str());
    script(root_ + "/sub/tool.com", marker());
    EXPECT_EQ(dos_exec("tool"), 0);   // the current directory comes first, ".com" before ".exe"
    EXPECT_TRUE(ran_in_sub());
    EXPECT_EQ(dos_exec("./tool.com"), 0);
    EXPECT_NE(dos_exec("tool.bat"), 0);
}

TEST_F(PlatformProcess, ProgramsThatCannotStartReportFailure) {
    setenv("COMSPEC", "x", 1);
    script(bin_ + "/noexec", marker(), 0644);
    EXPECT_NE(dos_exec("noexec"), 0);
    // The file exists and is executable, yet exec fails because the interpreter named in its first
    // line does not exist.
    test_support::write_file(bin_ + "/badinterp", "#!/no/such/interpreter\n");
    ASSERT_EQ(chmod((bin_ + "/badinterp").c_str(), 0755), 0);
    EXPECT_NE(dos_exec("badinterp"), 0);
    EXPECT_NE(dos_exec("/no/such/program"), 0);
}

TEST_F(PlatformProcess, PrinterAppendsToAFileOrPipesToACommand) {
    std::string out = scratch_.file("printed");
    setenv("TOLVANE_PRINTER", out.c_str(), 1);
    // The second round reopens the same file and must add to it, not truncate it.
    for (const char* text : {"first\n", "second\n"}) {
        ASSERT_EQ(printer_open(), 0);
        EXPECT_EQ(printer_write(text, strlen(text)), 0);
        printer_close();
    }
    EXPECT_EQ(test_support::read_file(out), "first\nsecond\n");

    std::string piped = scratch_.file("piped");
    // A leading bar makes the rest of the setting a shell command that receives the printed text.
    setenv("TOLVANE_PRINTER", ("|tr a-z A-Z > '" + piped + "'").c_str(), 1);
    ASSERT_EQ(printer_open(), 0);
    EXPECT_EQ(printer_write("hello\n", 6), 0);
    printer_close();
    // The file is read straight after closing, so printer_close has to wait until the command has
    // finished.
    EXPECT_EQ(test_support::read_file(piped), "HELLO\n");
}

// The printer is chosen when it is opened; a command starts with the first
// text, so printing nothing sends it no job, and a missing printer file is
// known before any text.
TEST_F(PlatformProcess, APrinterCommandStartsWithTheFirstText) {
    std::string started = scratch_.file("started");
    setenv("TOLVANE_PRINTER", ("|cat > '" + started + "'").c_str(), 1);
    ASSERT_EQ(printer_open(), 0);
    EXPECT_EQ(printer_close(), 0);
    // The shell would create this file as soon as the command started, even without input, so its
    // absence proves that nothing ran.
    EXPECT_FALSE(test_support::file_exists(started));
    ASSERT_EQ(printer_open(), 0);
    EXPECT_EQ(printer_write("text\n", 5), 0);
    EXPECT_EQ(printer_close(), 0);
    EXPECT_EQ(test_support::read_file(started), "text\n");

    setenv("TOLVANE_PRINTER", scratch_.file("missing/printed").c_str(), 1);
    EXPECT_NE(printer_open(), 0);
}

TEST_F(PlatformProcess, APrinterCommandThatQuitsDoesNotKillTheProgram) {
    setenv("TOLVANE_PRINTER", "|true", 1);
    ASSERT_EQ(printer_open(), 0);
    // Four blocks of 1 MiB are far more than a pipe holds, so writing must run into the end that
    // true has closed. The program has to get an error there and not die of SIGPIPE.
    std::string block(1 << 20, 'p');
    int failed = 0;
    for (int i = 0; i < 4; ++i)
        failed |= printer_write(block.data(), block.size());
    EXPECT_NE(failed, 0);
    printer_close();
}

TEST_F(PlatformProcess, WithoutSettingThePrinterIsLprOnPath) {
    // PATH is cut to the scratch directory to hide a system lpr. The script below therefore calls
    // cat by its full path.
    setenv("PATH", bin_.c_str(), 1);
    EXPECT_NE(printer_open(), 0);   // no lpr on this PATH
    std::string out = scratch_.file("lpr-out");
    test_support::write_file(bin_ + "/lpr", "#!/bin/sh\n/bin/cat > '" + out + "'\n");
    ASSERT_EQ(chmod((bin_ + "/lpr").c_str(), 0755), 0);
    ASSERT_EQ(printer_open(), 0);
    EXPECT_EQ(printer_write("page\n", 5), 0);
    printer_close();
    EXPECT_EQ(test_support::read_file(out), "page\n");
}

bool same_mode(const termios& a, const termios& b) {
    // Compares the four flag words and the control characters field by field; line speeds are not
    // compared.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// SIGTSTP gives the terminal back as it was found and stops; SIGCONT takes
// it again in raw mode, in the mode the shell left it in (here a new erase
// character), shows the prompt line again, and the program goes on.
TEST(PlatformTerminal, StopAndContinue) {
    Pty pty;
    ASSERT_TRUE(pty.open_pair());
    termios found;
    ASSERT_EQ(tcgetattr(pty.slave, &found), 0);
    pid_t pid = start_on_terminal(
        pty,
        [] {
            console_write("start\nprompt> ", 14);
            int key = console_key_noecho('X');
            char line[32];
            int n = snprintf(line, sizeof line, "\nkey %x\n", key);
            console_write(line, size_t(n));
            console_key_noecho('X');
            platform_exit(0);
            return 0;
        },
        true);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(pty.wait_for("prompt> "));
    EXPECT_TRUE(pty.raw());
    kill(pid, SIGTSTP);
    int status = 0;
    // WUNTRACED makes waitpid report a stopped child; without it the call would wait for the child
    // to end.
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    termios stopped;
    ASSERT_EQ(tcgetattr(pty.slave, &stopped), 0);
    EXPECT_TRUE(same_mode(stopped, found)) << "the terminal was not given back as found";
    // The shell changes the terminal while the program is stopped.
    termios shell = stopped;
    shell.c_cc[VERASE] = '#';
    ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &shell), 0);
    // The first prompt also followed a carriage return, so the old text already contains what is
    // awaited next and has to be cleared.
    pty.seen.clear();
    kill(pid, SIGCONT);
    EXPECT_TRUE(pty.wait_for("\rprompt> ")) << pty.seen;
    EXPECT_TRUE(pty.raw());
    // '#' is now the erase character and must be read as 08h, which the child prints as "key 8".
    pty.send("#");
    EXPECT_TRUE(pty.wait_for("key 8")) << pty.seen;
    pty.send("z");
    status = child_status(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    termios left;
    ASSERT_EQ(tcgetattr(pty.slave, &left), 0);
    EXPECT_TRUE(pty.cooked());
    // The exit must leave the mode the shell set during the stop, not the one found at the start.
    EXPECT_EQ(left.c_cc[VERASE], '#');
}

}   // namespace
