// Console output buffer, reverse video, line input and the abort poll.
#include "core/console.h"

#include <cstring>
#include <vector>

#include "core/names.h"
#include "core/options.h"
#include "core/text_format.h"
#include "platform/dos.h"

namespace {

// Turns formatted messages into terminal output and keys into lines, answers and abort requests.
// scr_vprintf formats a whole message, then passes it character by character through sink, which
// replaces marked characters by reverse video, into out_buffer. The buffer is written out before
// scr_vprintf returns, so a key echoed straight to the console cannot overtake earlier text.
char out_buffer[SCR_BUFFER_SIZE];
size_t out_count = 0;
// The message goes to a terminal that takes no escape sequences: a marked
// character is shown as itself.
bool marks_plain = false;

void flush_out() {
    if (out_count > 0) console_write(out_buffer, out_count);
    out_count = 0;
}

// Makes room before storing, so the index stays inside the buffer and a long message goes out in
// several writes.
void sink_plain(char c) {
    if (out_count >= SCR_BUFFER_SIZE) flush_out();
    out_buffer[out_count++] = c;
}

void sink_sequence(const volatile char* sequence) {
    for (; *sequence != '\0'; ++sequence) sink_plain(*sequence);
}

// The top bit is a mark, not part of the character: 0xC1 sends the reverse-on sequence, 'A' (0x41)
// and the reverse-off sequence. A byte from 0x80 up can therefore not be printed as itself.
void sink(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte & 0x80) == 0 || marks_plain) {
        sink_plain(static_cast<char>(byte & 0x7F));
        return;
    }
    sink_sequence(terminal_slots.reverse_on[TerminalType & 1]);
    sink_plain(static_cast<char>(byte & 0x7F));
    sink_sequence(terminal_slots.reverse_off[TerminalType & 1]);
}

void echo_char(char c) { console_write(&c, 1); }

}   // namespace

// The first formatting uses up args, so a copy is kept for a second try. A negative length prints
// nothing.
void scr_vprintf(const char* format, va_list args) {
    char small[512];
    va_list again;
    va_copy(again, args);
    const int length = vformat_text(small, sizeof small, format, args);
    if (length < 0) {
        va_end(again);
        return;
    }
    const char* text = small;
    std::vector<char> large;
    // A length of 512 already counts as too long, since the terminating zero needs a byte of its
    // own.
    if (static_cast<size_t>(length) >= sizeof small) {
        large.resize(static_cast<size_t>(length) + 1);
        vformat_text(large.data(), large.size(), format, again);
        text = large.data();
    }
    va_end(again);
    out_count = 0;
    marks_plain = console_output() == CONSOLE_PLAIN;
    for (int i = 0; i < length; ++i) sink(text[i]);
    flush_out();
}

void scr_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    scr_vprintf(format, args);
    va_end(args);
}

void scr_newline() { scr_printf("\n"); }

// A plain terminal has no way to be cleared: the text goes on below.
void scr_clear() {
    if (console_output() == CONSOLE_PLAIN) return;
    scr_printf("%s", const_cast<const char*>(terminal_slots.clear_screen[TerminalType & 1]));
}

// The buffer must hold READ_LINE_SIZE bytes. Input ends at Enter or, without it, once
// READ_LINE_SIZE - 1 characters are in. Ctrl-C, Ctrl-Z and Esc give an empty line.
char* read_line(char* buffer) {
    int count = 0;
    for (;;) {
        const int key = console_key_noecho(KEY_ESC);
        if (key >= KEY_EXTENDED) continue;   // arrows and function keys type nothing
        if (key == KEY_CR || key == '\n') break;
        if (key == 0x03 || key == 0x1A || key == KEY_ESC) {
            count = 0;
            break;
        }
        if (key == '\b') {
            if (count > 0) {
                // Steps back, blanks the character and steps back again.
                --count;
                scr_printf("\b \b");
            }
            continue;
        }
        buffer[count++] = static_cast<char>(key);
        echo_char(static_cast<char>(key));
        if (count >= READ_LINE_SIZE - 1) break;
    }
    buffer[count] = '\0';
    scr_newline();
    return buffer;
}

// Returns 1 for an empty line, be it a bare Enter or a cancelled input.
int prompt_line(char* buffer) { return read_line(buffer)[0] == '\0' ? 1 : 0; }

int is_abort_key(int key) {
    // Zero must be ruled out first, because strchr would find the string's own terminator;
    // extended codes too, because strchr looks only at the low byte.
    return key > 0 && key < KEY_EXTENDED && std::strchr(ABORT_KEYS, key) != nullptr ? 1 : 0;
}

void print_aborted() { scr_printf("\n\a--Aborted--\n"); }

// Prints the message itself, so a caller that gets 1 only has to stop.
int check_abort() {
    if (is_abort_key(console_key_poll()) == 0) return 0;
    print_aborted();
    return 1;
}

int read_command_key() { return ascii_upper(console_key_echo('X')); }

int read_answer_key() { return ascii_upper(console_key_echo(KEY_ESC)); }

int read_pause_key() { return console_key_noecho(KEY_ESC); }
