// The pager behind 'V' and 'P': reads a plain file, a squeezed file or an
// archive member through a byte source, filters it as text (bit 7 off, 1Fh
// as '-', tabs to spaces, Ctrl-Z ends it) and shows it a screen at a time or
// sends it to the printer, polling the keyboard after every character. On a
// terminal, control bytes that would drive it are shown as ^ and a letter.
#include "fileops/pager.h"

#include <cstddef>
#include <cstdint>

#include "arc/member.h"
#include "core/buffer_io.h"
#include "core/commands.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/options.h"
#include "core/state.h"
#include "core/store.h"
#include "platform/dos.h"
#include "squeeze/sq_format.h"
#include "squeeze/unsqueeze.h"

namespace {

// The file is read in chunks of at most this many bytes, so paging through
// the start of a long file reads little of it. A whole SQ header fits in
// one chunk of this size, though not always in a smaller memory buffer.
inline constexpr unsigned PAGER_CHUNK = 2048;

inline constexpr int KEY_HOLD = 0x13;   // Ctrl-S: hold until the next key
inline constexpr int TEXT_END = 0x1A;   // Ctrl-Z: the text ends here
inline constexpr int SHOWN_AS_DASH = 0x1F;
inline constexpr int TAB_STOP = 8;

// Printed text is collected in this many bytes between writes. Every key
// that acts (abort, hold) first sends what is pending, so the printer never
// lags behind the text the keyboard stopped.
inline constexpr size_t PRINT_BUFFER_SIZE = 512;

inline constexpr char PRINTER_NAME[] = "PRN";
inline constexpr char VIEW_HELP_LINE[] =
    "Press ^S to pause, ^X to abort, L for line, any key to go to next screen\n";

// Where the filtered text goes while one page_file runs.
struct PagerOutput {
    int to_printer;       // 0 the console, 1 the printer
    int console;          // what the console is (CONSOLE_PIPE, _TERMINAL, _PLAIN)
    int printer_failed;   // a printer write failed: nothing more can be printed
    size_t pending;       // bytes in `buffer` not yet sent to the printer
    char buffer[PRINT_BUFFER_SIZE];
};

PagerOutput output;

// The decoder of a squeezed file being shown.
UsqDecoder squeezed_file;

void flush_printer() {
    if (output.pending == 0) return;
    if (output.printer_failed == 0 && printer_write(output.buffer, output.pending) != 0) output.printer_failed = 1;
    output.pending = 0;
}

// Returns 1 when the printer failed: a command that could not start or
// exited with a nonzero status.
int close_output() {
    if (output.to_printer == 0) return 0;
    flush_printer();
    return printer_close();
}

// One character to the console, written by itself so that what the screen
// shows is always everything filtered so far; or one to the printer's buffer.
// Returns 1 when the printer has failed and the text should end.
int put_char(char c) {
    if (output.to_printer == 0) {
        console_write(&c, 1);
        return 0;
    }
    output.buffer[output.pending++] = c;
    if (output.pending == PRINT_BUFFER_SIZE) flush_printer();
    return output.printer_failed;
}

// A control byte of a text shown on a terminal would act on the terminal
// instead of showing: ESC begins sequences that clear it, colour what
// follows or set its title, and the others but those that move the cursor
// or ring are no text either. Such a byte is shown as ^ and the letter of
// its control key (ESC as ^[, DEL as ^?), in reverse video, two columns.
// A pipe and the printer get the byte itself.
bool shown_as_caret(int c) {
    if (output.to_printer != 0 || output.console == CONSOLE_PIPE) return false;
    if (c == 0x7F) return true;
    return c < 0x20 && c != '\a' && c != '\b' && c != '\t' && c != '\n' && c != '\f' && c != '\r';
}

// Room for the caret and both reverse-video sequences, each at most a slot.
inline constexpr size_t CARET_TEXT_SIZE = 2 + 2 * sizeof terminal_slots.reverse_on_ansi;

void append_sequence(char* out, size_t& used, const volatile char* sequence) {
    for (size_t i = 0; sequence[i] != '\0' && i + 1 < sizeof terminal_slots.reverse_on_ansi; ++i)
        out[used++] = sequence[i];
}

void put_caret(int c) {
    char shown[CARET_TEXT_SIZE];
    size_t used = 0;
    const bool reverse = output.console == CONSOLE_TERMINAL;
    if (reverse) append_sequence(shown, used, terminal_slots.reverse_on[TerminalType & 1]);
    shown[used++] = '^';
    shown[used++] = static_cast<char>(c ^ 0x40);
    if (reverse) append_sequence(shown, used, terminal_slots.reverse_off[TerminalType & 1]);
    console_write(shown, used);
}

// A tab runs to the next multiple of 8 and is at least one space.
int put_text_char(int c, int16_t& column) {
    if (shown_as_caret(c)) {
        column = static_cast<int16_t>(column + 2);
        put_caret(c);
        return 0;
    }
    if (c != '\t') {
        column = static_cast<int16_t>(column + 1);
        return put_char(static_cast<char>(c));
    }
    do {
        column = static_cast<int16_t>(column + 1);
        if (put_char(' ') != 0) return 1;
    } while (column % TAB_STOP != 0);
    return 0;
}

// The poll after every character: 1 when an abort key was waiting. Any key
// that acts finds the printer caught up with the text.
int poll_keys() {
    const int key = console_key_poll();
    if (key < 0) return 0;
    flush_printer();
    if (is_abort_key(key) != 0) return 1;
    if (key == KEY_HOLD) read_pause_key();
    return 0;
}

// The key that ends the wait after a full screen.
enum PauseAnswer {
    PAUSE_ABORT,        // an abort key: the text ends
    PAUSE_ONE_LINE,     // 'L': one line more
    PAUSE_NEW_SCREEN,   // any other key
};

PauseAnswer pause_for_key() {
    const int key = read_pause_key();
    if (is_abort_key(key) != 0) return PAUSE_ABORT;
    if (key == 'L' || key == 'l') return PAUSE_ONE_LINE;
    return PAUSE_NEW_SCREEN;
}

// A plain file shown raw from its first byte. The header test may have
// taken bytes from more than one chunk (a small memory buffer), or none at
// all (an empty file leaves the input area holding bytes of an earlier
// read), so the reader starts over at offset 0 rather than rewinding.
ByteSource restart_plain_file(ByteReader& reader, unsigned chunk) {
    InputArea& in = *reader.in;
    if (dos_seek(in.in_handle, 0, 0) != 0) return empty_source();
    in = input_area(in.in_handle, chunk);
    reader = file_reader(in);
    return reader_source(reader);
}

// The width at which a line counts as wrapped, and the lines of a screen:
// the option block's, but on a terminal each value that the block holds as
// shipped is the window's, as it is now: its columns, and one line less
// than its rows (so a screen keeps the line above it in sight, as 24 lines
// do on 25 rows). The printer has no window.
struct PageSize {
    int width;
    int lines;
};

PageSize page_size() {
    PageSize size{option_block.line_width, option_block.screen_lines};
    int rows = 0;
    int columns = 0;
    if (output.to_printer != 0 || !console_window(rows, columns)) return size;
    if (size.width == SHIPPED_LINE_WIDTH) size.width = columns;
    if (size.lines == SHIPPED_SCREEN_LINES) size.lines = rows > 1 ? rows - 1 : 1;
    return size;
}

// True when the text ran to the end of the source; false when it ended
// otherwise (Ctrl-Z, an abort key, a printer that failed).
bool filter_text(ByteSource source, int to_printer, int16_t lines) {
    int16_t column = -1;
    for (;;) {
        int c = source_next(source);
        if (c < 0 || c > 0xFF) return true;
        c &= 0x7F;
        if (c == TEXT_END) return false;
        if (c == SHOWN_AS_DASH) c = '-';
        // Asked at every character: a window resized meanwhile counts from here.
        const PageSize page = page_size();
        if (c == '\n' || column >= page.width) {
            lines = static_cast<int16_t>(lines + 1);
            column = -1;
        }
        if (lines >= page.lines) {
            if (to_printer == 0) {
                const PauseAnswer answer = pause_for_key();
                if (answer == PAUSE_ABORT) return false;
                lines = answer == PAUSE_ONE_LINE ? static_cast<int16_t>(lines - 1) : 0;
            } else {
                lines = 0;
            }
            column = -1;
        }
        if (poll_keys() != 0) return false;
        if (put_text_char(c, column) != 0) return false;
    }
}

// The text of the entry through `reader`: a member's decoded data in zoom
// mode, else a squeezed file's decoded data or a plain file as it is. False
// when a read error, not the end of the data, ended it.
bool page_source(const FileEntry& entry, ByteReader& reader, int to_printer, unsigned chunk) {
    SqHeader header;
    SqHeaderInfo info;
    int16_t lines = 0;
    ByteSource source;
    if (zoom_mode != ZOOM_OFF) {
        member_start(zoom_decoder, entry, reader);
        source = member_source(zoom_decoder);
    } else if (sq_read_header(squeezed_file, reader, SQ_FILE_HEADER, &header, &info) == SQ_HEADER_OK) {
        if (to_printer == 0) {
            char shown[sizeof header.name];
            printable_name(info.name, shown, sizeof shown);
            scr_printf("Original filename (%s)\n", shown);
        }
        lines = 1;
        source = usq_source(squeezed_file);
    } else if (reader_failed(reader)) {
        return false;   // the file's first bytes could not be read
    } else {
        source = restart_plain_file(reader, chunk);
    }
    if (to_printer == 0) scr_printf("%s", VIEW_HELP_LINE);
    return !filter_text(source, to_printer, lines) || !reader_failed(reader);
}

}   // namespace

void page_file(const FileEntry& entry, int to_printer) {
    if ((entry.attr & ATTR_DIRECTORY) != 0) return;
    scr_newline();
    const unsigned chunk = memory_buffer_size < PAGER_CHUNK ? memory_buffer_size : PAGER_CHUNK;
    // In zoom mode the command loop has positioned the open archive at the
    // member; the archive stays open for the rest of the zoom.
    const int own_file = zoom_mode == ZOOM_OFF ? 1 : 0;
    InputArea in = input_area(own_file != 0 ? must_open(entry_name_text(entry).c_str(), 0) : archive_handle, chunk);
    // A printer file that is the file being read (the entry, or the archive
    // of a member) would grow with every byte printed and never end.
    if (to_printer != 0 && printer_is_handle(in.in_handle) == 1) {
        if (own_file != 0) dos_close(in.in_handle);
        warn(ERR_PRINTER_IS_SOURCE);
        return;
    }
    // The printer is opened before the text is read: without one, 'P' says
    // so also when there is no text to print.
    if (to_printer != 0 && printer_open() != 0) {
        if (own_file != 0) dos_close(in.in_handle);
        abandon(ERR_CANT_OPEN, PRINTER_NAME);
    }
    // A file reads to its end, a member to its packed size.
    ByteReader reader = own_file != 0 ? file_reader(in) : member_reader(in);

    output.to_printer = to_printer;
    output.console = console_output();
    output.printer_failed = 0;
    output.pending = 0;
    bool read_whole = true;
    try {
        read_whole = page_source(entry, reader, to_printer, chunk);
    } catch (const CommandAbandoned&) {
        // A decoder that gave up: what was filtered before still reaches
        // the printer, and the file is not left open.
        close_output();
        if (own_file != 0) dos_close(in.in_handle);
        throw;
    }
    const int printer_failed = close_output();
    if (own_file != 0) dos_close(in.in_handle);
    // What was shown is all that could be read: the text goes no further.
    if (!read_whole) warn(ERR_CANT_READ, entry_name_text(entry).c_str());
    if (printer_failed != 0) abandon(ERR_CANT_OPEN, PRINTER_NAME);
}

void view_command(FileEntry& entry) { page_file(entry, 0); }

void print_command(FileEntry& entry) { page_file(entry, 1); }
