// The console (INT 21h 01h, 06h, 08h, 09h). On a terminal: raw mode, one
// CR with every LF written, escape sequences read as DOS extended keys, the
// terminal's erase character read as Backspace, a hint shown beside the
// prompt until the next output, the window's size, and job control (the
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
#include <cstdlib>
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
// The output terminal's own processing turns each LF into CR LF (OPOST and
// ONLCR, as a terminal is set up by default): the program then adds no CR
// of its own, which would reach the terminal twice. Read whenever the
// program takes the terminal, as the mode may have changed meanwhile.
volatile sig_atomic_t terminal_adds_cr = 0;
// TERM names no terminal that takes escape sequences (unset, empty, "dumb").
bool plain_terminal = false;
// The output terminal's size, read again after SIGWINCH; 0 when unknown.
volatile sig_atomic_t window_changed = 1;
int window_rows = 0;
int window_columns = 0;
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
// A hint shown after the cursor (console_hint) until the next output:
// CONSOLE_TERMINAL or CONSOLE_PLAIN as it was shown, CONSOLE_PIPE for none;
// its width, and on a plain terminal the line it was shown on.
int hint_shown = CONSOLE_PIPE;
int hint_columns = 0;
std::string hint_line;
// Around a hint: the cursor saved (ESC 7) and dim, then normal intensity
// and the cursor restored (ESC 8); "\033" and the 7 or 8 after it.
constexpr char HINT_BEGIN[] = "\0337\x1b[2m";
constexpr char HINT_END[] = "\x1b[22m\0338";

bool input_ended = false;
int pending_byte = -1;   // a byte read after Esc that began no sequence

bool test_input = false;
bool test_input_terminal = false;
int test_erase_byte = -1;
std::string test_script;
size_t test_pos = 0;

bool capture = false;
bool capture_terminal = false;
bool capture_plain = false;
int capture_rows = 0;
int capture_columns = 0;
std::string captured;

// Async-signal-safe (tcgetattr is).
void read_output_mode() {
    termios mode;
    terminal_adds_cr = output_terminal && tcgetattr(1, &mode) == 0 && (mode.c_oflag & OPOST) != 0 &&
                       (mode.c_oflag & ONLCR) != 0;
}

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
    // flow control (Ctrl-S reaches the program), CR kept as CR. Output is
    // processed as the terminal had it, so what another program writes to
    // it meanwhile (tee, in `tolvane | tee log`) still gets its CR with
    // each LF.
    raw.c_lflag &= tcflag_t(~(ECHO | ICANON | ISIG | IEXTEN));
    raw.c_iflag &= tcflag_t(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT));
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

// The window's width for a note: 80 where it is not known.
size_t note_window_columns() {
    int rows = 0;
    int columns = 0;
    return console_window(rows, columns) ? size_t(columns) : 80;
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

// The last byte written to the terminal was a CR of the text.
bool after_cr = false;

// One terminal write: the line's tail noted, a CR with each LF unless the
// terminal adds it.
void write_terminal(const char* text, size_t length) {
    note_line_tail(text, length);
    const bool add_cr = capture || terminal_adds_cr == 0;
    char chunk[1024];
    size_t used = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        // A CR LF of the text (the help screen's lines) reaches the
        // terminal as one CR and the LF: where the terminal adds its CR,
        // the text's goes; where the program adds it, it adds none.
        const bool before_lf = i + 1 < length && text[i + 1] == '\n';
        if (c == '\r' && before_lf && !add_cr)
            continue;
        chunk[used++] = c;
        if (c == '\n' && add_cr && !after_cr)
            chunk[used++] = '\r';
        after_cr = c == '\r';
        if (used >= sizeof chunk - 1 || i + 1 == length) {
            if (capture)
                captured.append(chunk, used);
            else
                write_out(chunk, used);
            used = 0;
        }
    }
}

// Before any output after a hint: the hint goes, the cursor stays.
void take_hint_away() {
    if (hint_shown == CONSOLE_PIPE)
        return;
    std::string erase;
    if (hint_shown == CONSOLE_TERMINAL) {
        erase = "\x1b[K";
    } else {
        erase = "\r" + hint_line;
        erase.append(size_t(hint_columns), ' ');
        erase += "\r" + hint_line;
    }
    hint_shown = CONSOLE_PIPE;
    write_terminal(erase.data(), erase.size());
}

int wait_key() {
    console_flush();
    // While the user thinks, anyone may change the directories a run
    // looked at: its look-ups after the key look again.
    end_run_look();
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
    read_output_mode();
    const char* term = getenv("TERM");
    plain_terminal = term == nullptr || term[0] == '\0' || strcmp(term, "dumb") == 0;
    window_changed = 1;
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
    read_output_mode();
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
    read_output_mode();
    if (!input_terminal)
        return;
    raw_wanted = 1;
    if (!raw_active)
        enter_raw();
}

bool console_is_terminal() {
    return terminal_mode();
}

int console_output() {
    const bool terminal = capture ? capture_terminal : output_terminal;
    if (!terminal)
        return CONSOLE_PIPE;
    return (capture ? capture_plain : plain_terminal) ? CONSOLE_PLAIN : CONSOLE_TERMINAL;
}

void console_window_changed() {
    window_changed = 1;
}

bool console_window(int& rows, int& columns) {
    if (capture) {
        rows = capture_rows;
        columns = capture_columns;
        return capture_terminal && rows > 0 && columns > 0;
    }
    if (!output_terminal)
        return false;
    if (window_changed) {
        window_changed = 0;   // first: a change while the size is read reads it again
        winsize size{};
        const bool known = ioctl(1, TIOCGWINSZ, &size) == 0;
        window_rows = known ? size.ws_row : 0;
        window_columns = known ? size.ws_col : 0;
    }
    rows = window_rows;
    columns = window_columns;
    return rows > 0 && columns > 0;
}

bool console_shows_notes() {
    return output_to_terminal() && !output_lost;
}

void console_line_note(const char* text) {
    if (!console_shows_notes())
        return;
    const size_t width = note_window_columns();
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
    take_hint_away();
    write_terminal(text, length);
}

void console_hint(const char* text, size_t length, int columns) {
    const int output = console_output();
    if (output == CONSOLE_PIPE)
        return;
    take_hint_away();
    std::string shown;
    if (output == CONSOLE_TERMINAL) {
        shown = HINT_BEGIN;
        shown.append(text, length);
        shown += HINT_END;
    } else {
        // No way to move the cursor back but a CR and the line once more.
        hint_line = line_tail;
        shown.assign(text, length);
        shown += '\r';
        shown += hint_line;
    }
    write_terminal(shown.data(), shown.size());
    hint_shown = output;
    hint_columns = columns;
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
    after_cr = false;
    hint_shown = CONSOLE_PIPE;
    note_columns = 0;
}

void console_test_terminal(int rows, int columns, bool plain) {
    capture_rows = rows;
    capture_columns = columns;
    capture_plain = plain;
}

std::string console_test_output() {
    std::string out;
    out.swap(captured);
    return out;
}

void console_test_release() {
    test_input = false;
    capture = false;
    console_test_terminal(0, 0, false);
    captured.clear();
    input_ended = false;
    pending_byte = -1;
}
