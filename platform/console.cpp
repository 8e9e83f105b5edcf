// The console (INT 21h 01h, 06h, 08h, 09h). On a terminal: raw mode, CR
// after every LF written, escape sequences read as DOS extended keys, the
// terminal's erase character read as Backspace, and job control (the
// terminal given back while stopped, raw mode and the current line again
// on continuing). Scripted (standard input not a terminal): keys are the
// input bytes, read one at a time and never ahead, LF as CR, 00h xx as an
// extended key.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "platform/platform_internal.h"
#include "platform/test_hooks.h"

namespace {

// An escape byte with nothing behind it within this time is the Esc key.
constexpr int ESCAPE_WAIT_MS = 50;
constexpr int MAX_SEQUENCE = 16;

constexpr int NO_BYTE = -1;   // nothing arrived in time
constexpr int END_OF_INPUT = -2;

constexpr int DOS_BACKSPACE = 0x08;

bool input_terminal = false;
bool output_terminal = false;
// The mode the terminal had when the program took it: at start-up, and
// again each time it continues after a stop (the shell may have changed it).
termios saved_mode;
volatile sig_atomic_t raw_active = 0;
// The program, not a child, owns the terminal: continuing re-enters raw mode.
volatile sig_atomic_t raw_wanted = 0;
// The byte the terminal sends for its erase key (VERASE), -1 for none.
volatile sig_atomic_t erase_byte = -1;
// Set when the program continues after a stop; the key reader then shows
// the current line again. The handler also writes a byte to `wake_pipe`,
// so a reader blocked in poll wakes up at once.
volatile sig_atomic_t resumed = 0;
int wake_pipe[2] = {-1, -1};
// What the terminal shows after the last line feed written to it.
constexpr size_t LINE_TAIL_LIMIT = 4096;
std::string line_tail;
// The columns of the note shown after the cursor, 0 when none is.
size_t note_columns = 0;

bool input_ended = false;
int pending_byte = -1;   // a byte read after Esc that began no sequence

bool test_input = false;
bool test_input_terminal = false;
int test_erase_byte = -1;
std::string test_script;
size_t test_pos = 0;

bool capture = false;
bool capture_terminal = false;
std::string captured;

void read_erase_byte() {
    cc_t erase = saved_mode.c_cc[VERASE];
    // Esc begins key sequences and can never be the erase key.
    erase_byte = erase == _POSIX_VDISABLE || erase == 0x1B ? -1 : int(erase);
}

// Async-signal-safe: also called from the handler of SIGCONT, which must
// not wait for output to drain (`when` TCSANOW).
void enter_raw(int when = TCSADRAIN) {
    termios raw = saved_mode;
    // No line editing, echo or signal keys (Ctrl-C is the byte 03h), no
    // flow control (Ctrl-S reaches the program), CR kept as CR; output is
    // written exactly as given.
    raw.c_lflag &= tcflag_t(~(ECHO | ICANON | ISIG | IEXTEN));
    raw.c_iflag &= tcflag_t(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT));
    raw.c_oflag &= tcflag_t(~OPOST);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(0, when, &raw) == 0)
        raw_active = 1;
}

// Standard output that cannot be written is reported once on standard
// error; what would follow is dropped, so that what did arrive is a whole
// beginning, and the exit status says so. A reader that went away (EPIPE)
// ends the program instead.
bool output_lost = false;

void output_failed(int err) {
    if (err == EPIPE)
        end_without_reader();
    if (output_lost)
        return;
    output_lost = true;
    std::string line = std::string("tolvane: can't write to standard output: ") + strerror(err) + "\n";
    ssize_t ignored = write(2, line.data(), line.size());
    (void)ignored;
}

void write_out(const char* text, size_t length) {
    while (length > 0 && !output_lost) {
        ssize_t n = write(1, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Standard output shared with a program that made it non-blocking.
            pollfd p{1, POLLOUT, 0};
            poll(&p, 1, -1);
            continue;
        }
        if (n <= 0) {
            output_failed(n < 0 ? errno : EIO);
            return;
        }
        text += n;
        length -= size_t(n);
    }
}

// Output to a pipe or a file is collected and written in blocks; nothing
// waits on it until the program reads a key, starts a child or ends, and
// those flush it first. A terminal gets every message at once.
constexpr size_t PIPE_BLOCK = 8192;
std::string pipe_pending;

bool terminal_mode() {
    return test_input ? test_input_terminal : input_terminal;
}

bool in_background() {
    pid_t foreground = tcgetpgrp(0);
    return foreground >= 0 && foreground != getpgrp();
}

bool output_to_terminal() {
    return capture ? capture_terminal : output_terminal;
}

// Bytes that go to the terminal as they are, without a note of the line.
void emit(const std::string& bytes) {
    if (capture)
        captured.append(bytes);
    else
        write_out(bytes.data(), bytes.size());
}

// The note's columns overwritten with spaces, and the cursor back.
void erase_note() {
    if (note_columns == 0)
        return;
    std::string out(note_columns, ' ');
    out.append(note_columns, '\b');
    note_columns = 0;
    emit(out);
}

// The column the cursor stands in after `line_tail`: backspace, carriage
// return and tab move it as the terminal does; escape sequences, other
// control bytes and the later bytes of a UTF-8 character do not.
size_t tail_column() {
    size_t column = 0;
    const size_t n = line_tail.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(line_tail[i]);
        if (c == '\r') {
            column = 0;
        } else if (c == '\b') {
            column -= column > 0 ? 1 : 0;
        } else if (c == '\t') {
            column = (column / 8 + 1) * 8;
        } else if (c == 0x1B) {
            if (i + 1 < n && line_tail[i + 1] == '[') {
                for (i += 2; i < n && !(line_tail[i] >= 0x40 && line_tail[i] <= 0x7E); ++i) {
                }
            } else {
                ++i;
            }
        } else if (c >= 0x20 && c != 0x7F && (c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return column;
}

size_t window_columns() {
    winsize ws{};
    if (capture || ioctl(1, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0)
        return 80;
    return ws.ws_col;
}

// After a stop: the line that was being shown, from its first column.
void show_line_again() {
    if (!resumed)
        return;
    resumed = 0;
    if (!output_terminal || line_tail.empty())
        return;
    write_out("\r", 1);
    write_out(line_tail.data(), line_tail.size());
    erase_note();
}

// Waits at most `wait_ms` (-1: as long as it takes) for a terminal byte;
// false when none came in time. A continue after a stop interrupts the
// wait, shows the current line again, and the wait goes on.
bool wait_for_terminal(int wait_ms) {
    for (;;) {
        // In the background the program stops for tty input at once, as a
        // read would: fg continues a stopped job with SIGCONT, which takes
        // raw mode back, but gives a running one the terminal without a
        // signal, in the shell's mode.
        if (in_background()) {
            raise(SIGTTIN);
            if (in_background())
                return true;   // SIGTTIN ignored: the read reports it
        }
        // In the foreground without raw mode after a stop: continued while
        // in the background and given the terminal since.
        if (raw_wanted && !raw_active)
            console_continued();
        pollfd p[2] = {{0, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        int r = poll(p, wake_pipe[0] >= 0 ? 2 : 1, wait_ms);
        if (r < 0 && errno != EINTR)
            return true;   // let the read report what is wrong
        if (r > 0 && p[1].revents != 0) {
            char drain[64];
            while (read(wake_pipe[0], drain, sizeof drain) > 0) {
            }
        }
        show_line_again();
        if (r > 0 && p[0].revents != 0) {
            // In the background a read would stop the program (SIGTTIN) and
            // after fg go on waiting inside the read, the line not shown
            // again: stop here instead and wait again once continued.
            if (!in_background())
                return true;
            raise(SIGTTIN);
            if (in_background())
                return true;   // SIGTTIN ignored: the read reports it
            continue;
        }
        if (r == 0)
            return false;
    }
}

// Next input byte: waits at most `wait_ms` (-1: as long as it takes).
int next_byte(int wait_ms) {
    if (pending_byte >= 0) {
        int c = pending_byte;
        pending_byte = -1;
        return c;
    }
    if (input_ended)
        return END_OF_INPUT;
    if (test_input) {
        if (test_pos < test_script.size())
            return static_cast<unsigned char>(test_script[test_pos++]);
        input_ended = true;
        return END_OF_INPUT;
    }
    if (input_terminal && !wait_for_terminal(wait_ms))
        return NO_BYTE;
    unsigned char c;
    for (;;) {
        // One byte at a time: a child shell reads whatever follows.
        ssize_t n = read(0, &c, 1);
        if (n == 1)
            return c;
        if (n < 0 && errno == EINTR)
            continue;
        input_ended = true;
        return END_OF_INPUT;
    }
}

// A poll (06h) comes before every entry of a tree search and every
// character the pager shows, and a poll of the terminal is a system call
// where DOS's costs next to nothing. The terminal is asked at most once in
// this time; no typist can tell, and the key waits for the next one.
constexpr int64_t TERMINAL_POLL_NS = 1'000'000;
int64_t last_terminal_poll = 0;

bool input_waiting() {
    if (pending_byte >= 0)
        return true;
    if (test_input)
        return test_pos < test_script.size();
    if (input_ended)
        return false;
    if (!input_terminal) {
        pollfd p{0, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }
    return wait_for_terminal(0);
}

// input_waiting for a poll: the terminal itself at most once a TERMINAL_POLL_NS.
bool poll_waiting() {
    if (pending_byte >= 0 || test_input || input_ended)
        return input_waiting();
    const int64_t now = monotonic_ns();
    if (now - last_terminal_poll < TERMINAL_POLL_NS)
        return false;
    last_terminal_poll = now;
    return input_waiting();
}

// The key tables below keep the codes of one key on one line.
// clang-format off
int tilde_key(int n) {
    switch (n) {
    case 1: case 7: return 0x47;   // Home
    case 2: return 0x52;           // Ins
    case 3: return 0x53;           // Del
    case 4: case 8: return 0x4F;   // End
    case 5: return 0x49;           // PgUp
    case 6: return 0x51;           // PgDn
    case 11: case 12: case 13: case 14: case 15: return 0x3B + (n - 11);   // F1-F5
    case 17: case 18: case 19: case 20: case 21: return 0x40 + (n - 17);   // F6-F10
    default: return 0;
    }
}

int letter_key(int c) {
    switch (c) {
    case 'A': return 0x48;   // Up
    case 'B': return 0x50;   // Down
    case 'C': return 0x4D;   // Right
    case 'D': return 0x4B;   // Left
    case 'H': return 0x47;   // Home
    case 'F': return 0x4F;   // End
    case 'P': case 'Q': case 'R': case 'S': return 0x3B + (c - 'P');   // F1-F4
    default: return 0;
    }
}
// clang-format on

// After Esc: the DOS scan code of the sequence, 0 for a sequence that is
// consumed and ignored, or -1 when the Esc stands alone.
int read_sequence() {
    int b = next_byte(ESCAPE_WAIT_MS);
    if (b == NO_BYTE || b == END_OF_INPUT)
        return -1;
    if (b == 'O') {   // SS3: F1-F4, and cursor keys in application mode
        int f = next_byte(ESCAPE_WAIT_MS);
        return f < 0 ? 0 : letter_key(f);
    }
    if (b != '[') {
        pending_byte = b;   // Esc, then an ordinary key
        return -1;
    }
    int first = next_byte(ESCAPE_WAIT_MS);
    if (first == '[') {   // the Linux console's F1-F5: ESC [ [ A..E
        int f = next_byte(ESCAPE_WAIT_MS);
        return f >= 'A' && f <= 'E' ? 0x3B + (f - 'A') : 0;
    }
    int number = 0;
    bool in_first = true;
    int c = first;
    for (int length = 0; length < MAX_SEQUENCE; ++length) {
        if (c < 0)
            return 0;
        if (c >= 0x40 && c <= 0x7E)
            return c == '~' ? tilde_key(number) : letter_key(c);
        if (c == ';')
            in_first = false;   // modifiers after the first parameter are ignored
        else if (in_first && c >= '0' && c <= '9' && number < 1000)
            number = number * 10 + (c - '0');
        c = next_byte(ESCAPE_WAIT_MS);
    }
    return 0;
}

// One key, or END_OF_INPUT.
int read_key() {
    for (;;) {
        int c = next_byte(-1);
        if (c == END_OF_INPUT)
            return END_OF_INPUT;
        if (!terminal_mode()) {
            if (c == '\n')
                return 0x0D;
            if (c != 0)
                return c;
            int scan = next_byte(-1);
            return scan == END_OF_INPUT ? END_OF_INPUT : KEY_EXTENDED + scan;
        }
        if (c == 0)
            return KEY_EXTENDED + 0x03;   // Ctrl-@, as DOS reports it
        // The terminal's erase key is the PC's Backspace key.
        if (c == (test_input ? test_erase_byte : erase_byte))
            return DOS_BACKSPACE;
        if (c != 0x1B)
            return c;
        int scan = read_sequence();
        if (scan < 0)
            return 0x1B;
        if (scan > 0)
            return KEY_EXTENDED + scan;
        if (!input_waiting())
            return NO_BYTE;   // an ignored sequence and nothing after it
    }
}

void echo(int key) {
    if (key == 0x0D || (key >= 0x20 && key <= 0x7E)) {
        char c = char(key);
        console_write(&c, 1);
    }
}

void note_line_tail(const char* text, size_t length) {
    const void* newline = memrchr(text, '\n', length);
    if (newline) {
        size_t after = size_t(static_cast<const char*>(newline) - text) + 1;
        line_tail.assign(text + after, length - after);
    } else {
        line_tail.append(text, length);
    }
    if (line_tail.size() > LINE_TAIL_LIMIT)
        line_tail.erase(0, line_tail.size() - LINE_TAIL_LIMIT);
}

int wait_key() {
    console_flush();
    int key;
    while ((key = read_key()) == NO_BYTE) {
    }
    return key;
}

}   // namespace

int64_t monotonic_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

int console_init() {
    console_restore_terminal();
    input_ended = false;
    pending_byte = -1;
    input_terminal = isatty(0) == 1;
    output_terminal = isatty(1) == 1;
    if (input_terminal) {
        if (tcgetattr(0, &saved_mode) == 0) {
            read_erase_byte();
            if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
                wake_pipe[0] = wake_pipe[1] = -1;
            raw_wanted = 1;
            enter_raw();
        } else {
            input_terminal = false;
        }
    }
    return 0;
}

void console_restore_terminal() {
    if (raw_active) {
        tcsetattr(0, TCSANOW, &saved_mode);   // never waits: also called from signal handlers
        raw_active = 0;
    }
}

void console_continued() {
    if (!raw_wanted)
        return;   // scripted input, or a child has the terminal
    if (in_background())
        return;   // continued in the background: the terminal is the shell's
    // Stopped by SIGTSTP the terminal was given back; what the shell left
    // it in is the mode to return to from now on.
    if (!raw_active && tcgetattr(0, &saved_mode) == 0)
        read_erase_byte();
    enter_raw(TCSANOW);
    resumed = 1;
    if (wake_pipe[1] >= 0) {
        ssize_t ignored = write(wake_pipe[1], "c", 1);
        (void)ignored;
    }
}

void console_end_line() {
    if (output_terminal && !line_tail.empty())
        console_write("\n", 1);
}

void console_flush() {
    if (pipe_pending.empty()) return;
    write_out(pipe_pending.data(), pipe_pending.size());
    pipe_pending.clear();
}

bool console_output_lost() {
    return output_lost;
}

void console_suspend() {
    console_flush();
    raw_wanted = 0;
    console_restore_terminal();
}

void console_resume() {
    if (!input_terminal)
        return;
    raw_wanted = 1;
    if (!raw_active)
        enter_raw();
}

bool console_is_terminal() {
    return terminal_mode();
}

bool console_shows_notes() {
    return output_to_terminal() && !output_lost;
}

void console_line_note(const char* text) {
    if (!console_shows_notes())
        return;
    const size_t width = window_columns();
    const size_t column = tail_column();
    // A line that has reached the window's last column has no room: a
    // note would wrap, and backspaces do not go back up a line.
    const size_t room = column + 1 < width ? width - column - 1 : 0;
    const size_t shown = std::min(strlen(text), room);
    std::string out(text, shown);
    if (note_columns > shown)
        out.append(std::min(note_columns, room) - shown, ' ');
    out.append(out.size(), '\b');
    note_columns = shown;
    emit(out);
}

int console_key_echo(int at_end) {
    int key = wait_key();
    if (key == END_OF_INPUT)
        return at_end;
    echo(key);
    return key;
}

int console_key_noecho(int at_end) {
    int key = wait_key();
    return key == END_OF_INPUT ? at_end : key;
}

int console_key_poll() {
    // Scripted input never has a key waiting: the bytes that follow are
    // answers to the questions still to come.
    if (!terminal_mode())
        return -1;
    // Keys come from a person: what they answer must already be out.
    console_flush();
    if (!poll_waiting())
        return -1;
    int key = read_key();
    return key < 0 ? -1 : key;
}

void console_write(const char* text, size_t length) {
    bool terminal = capture ? capture_terminal : output_terminal;
    if (output_lost && !capture)
        return;
    if (!terminal) {
        if (capture) {
            captured.append(text, length);
            return;
        }
        pipe_pending.append(text, length);
        if (pipe_pending.size() >= PIPE_BLOCK) console_flush();
        return;
    }
    erase_note();
    note_line_tail(text, length);
    char chunk[1024];
    size_t used = 0;
    for (size_t i = 0; i < length; ++i) {
        chunk[used++] = text[i];
        if (text[i] == '\n')
            chunk[used++] = '\r';
        if (used >= sizeof chunk - 1 || i + 1 == length) {
            if (capture)
                captured.append(chunk, used);
            else
                write_out(chunk, used);
            used = 0;
        }
    }
}

// ---- Test interface ------------------------------------------------------------

void console_test_input(const std::string& script, bool as_terminal, int erase) {
    test_input = true;
    test_input_terminal = as_terminal;
    test_erase_byte = erase;
    test_script = script;
    test_pos = 0;
    input_ended = false;
    pending_byte = -1;
}

void console_test_capture(bool as_terminal) {
    capture = true;
    capture_terminal = as_terminal;
    captured.clear();
    line_tail.clear();
    note_columns = 0;
}

std::string console_test_output() {
    std::string out;
    out.swap(captured);
    return out;
}

void console_test_release() {
    test_input = false;
    capture = false;
    captured.clear();
    input_ended = false;
    pending_byte = -1;
}
