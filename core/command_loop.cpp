// Start-up, the prompt loop and its key table, the status and help
// screens, the timestamp toggle, the shell escape and the exit path.
#include "core/command_loop.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/commands.h"
#include "core/console.h"
#include "core/directory.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/options.h"
#include "core/state.h"
#include "core/store.h"
#include "core/tagging.h"
#include "core/text_format.h"
#include "platform/dos.h"

namespace {

// Takes the program from its command line to its exit. tolvane_main settles the options, starts
// the platform, records the start drive and directory, logs a first list and stays in
// command_loop. Each pass there copies the entry at current_pos, prints its line and gives one key
// to dispatch_command, which finds the key's row in key_table and applies the row's rules around
// the handler. A CommandAbandoned exception puts drive and directory back and the loop goes on; a
// RestartAfterLog shows the status and begins again at the first entry. The handlers, the list
// position and the screens share current_pos, entry_count and drive_mask_text.
inline constexpr char VERSION_TEXT[] = "Version 1.020  09/13/87";

// Written as one text with CR LF line ends, as the console's string output
// would show it.
inline constexpr char HELP_TEXT[] =
    "\r\t\t       Tolvane 3 Version 1.020  09/13/87\r\n"
    "\r\n"
    "  - Utility -\t\t\t\t   - File functions -\r\n"
    "?\tThis help screen\t\t B\tMove back one file\r\n"
    "!\tEscape to DOS\t\t\t C\tCopy current file\r\n"
    ".\tCreate new directory\t\t D\tDelete current file/directory\r\n"
    "I\tTimestamp display toggle\t F\tFind file/directory\r\n"
    "L\tLog to new disk/directory\t J\tJump to file number\r\n"
    "S\tCheck remaining space\t\t R\tRename file/directory\r\n"
    "X\tExit to DOS\t\t\t V\tView file\r\n"
    "Z\tZoom into archive/directory      P\tPrint file\r\n"
    "\r\n"
    "\t\t\t      - Mass operations -\r\n"
    "A\tRetag files\t\t\t E\tErase tagged/untagged files\r\n"
    "T\tTag current file\t\t M\tMass copy tagged files\r\n"
    "U\tUntag current file\t\t Q\tSqueeze/Unsqueeze tagged files\r\n"
    "W\tWildcard tag files\t\t Y\tSet attributes on tagged files\r\n";

using Handler = void (*)(FileEntry&);

// What the loop does around a key's handler.
enum KeyRule : unsigned {
    INDENTED = 1u << 0,           // with timestamps shown, "\n    " comes first
    REFUSED_IN_ZOOM = 1u << 1,    // does nothing while the list shows members
    SELECTS_MEMBER = 1u << 2,     // zoomed: the archive is positioned at the member first
    ENDS_ZOOM = 1u << 3,          // zoomed: ends the zoom loop instead
    POSITION_IN_LIST = 1u << 4,   // afterwards a position past the end goes back to 0
    ON_EMPTY_LIST = 1u << 5,      // also taken when the list is empty
};

// One row of the key table. Keys are looked up after folding to upper case, so a letter must stand
// here as a capital. The rules are KeyRule bits joined by OR; the dispatcher applies them, not the
// handler.
struct KeyAction {
    int key;
    Handler handler;
    unsigned rules;
};

// Wraps from the last entry to the first, with an empty line to mark it: in a list of 5, position
// 4 steps to 5, which equals the count, and becomes 0.
void next_entry() {
    if (++current_pos >= entry_count) {
        current_pos = 0;
        scr_newline();
    }
}

// Wraps from position 0 to the last entry. The list must hold an entry, or the position would stay
// at -1; the row for 'B' has no ON_EMPTY_LIST for this reason.
void previous_entry() {
    if (--current_pos < 0) {
        current_pos = entry_count - 1;
        scr_newline();
    }
}

void next_entry_key(FileEntry&) { next_entry(); }
void previous_entry_key(FileEntry&) { previous_entry(); }
void shell_key(FileEntry&) { shell_escape(); }
void help_key(FileEntry&) { show_help(); }
void exit_key(FileEntry&) { leave_program(); }

// Steps on after tagging, so that repeated presses tag a run of files, wrapping at the end of the
// list like the Enter key.
void tag_key(FileEntry& entry) {
    set_tag_state(entry, TAG_TAG);
    next_entry();
}

void untag_key(FileEntry& entry) {
    set_tag_state(entry, TAG_UNTAG);
    next_entry();
}

// A patched value other than 0 and 1 keeps its other bits: 2 becomes 3 and
// 3 becomes 2, both shown as the entry line shows any value but 0.
void timestamps_key(FileEntry&) {
    option_block.show_timestamps = static_cast<uint8_t>(option_block.show_timestamps ^ 1);
    scr_printf("  Timestamps are %s.", option_block.show_timestamps != 0 ? "On" : "Off");
}

// Removing entries shortens the list under the position: with 4 entries left, position 4 goes back
// to 0. An emptied list also gives 0, and command_loop then takes its empty-list pass.
void keep_position_in_list() {
    if (current_pos >= entry_count) current_pos = 0;
}

// The loop's whole command vocabulary. A key that is not here does nothing
// but the indent.
const KeyAction key_table[] = {
    {KEY_CR, next_entry_key, 0},
    {' ', next_entry_key, 0},
    {'!', shell_key, INDENTED},
    {'.', new_directory_command, INDENTED},
    {'?', help_key, ON_EMPTY_LIST},
    {'A', retag_command, INDENTED},
    {'B', previous_entry_key, 0},
    {'C', copy_command, INDENTED | SELECTS_MEMBER},
    {'D', delete_command, INDENTED | REFUSED_IN_ZOOM | POSITION_IN_LIST},
    {'E', erase_command, INDENTED | REFUSED_IN_ZOOM | POSITION_IN_LIST},
    {'F', find_command, INDENTED},
    {'I', timestamps_key, INDENTED},
    {'J', jump_command, INDENTED},
    {'L', log_command, INDENTED | REFUSED_IN_ZOOM | ON_EMPTY_LIST},
    {'M', mass_copy_command, INDENTED | SELECTS_MEMBER},
    {'P', print_command, INDENTED | SELECTS_MEMBER},
    {'Q', squeeze_command, INDENTED | REFUSED_IN_ZOOM},
    {'R', rename_command, INDENTED},
    {'S', space_command, INDENTED | ON_EMPTY_LIST},
    {'T', tag_key, INDENTED},
    {'U', untag_key, INDENTED},
    {'V', view_command, INDENTED | SELECTS_MEMBER},
    {'W', wildcard_tag_command, INDENTED},
    {'X', exit_key, INDENTED | ON_EMPTY_LIST},
    {'Y', attributes_command, INDENTED | REFUSED_IN_ZOOM},
    {'Z', zoom_command, INDENTED | ENDS_ZOOM},
};

// Gives the row for a key, or null when the table has none; both callers test for null before they
// read the rules.
const KeyAction* find_action(int key) {
    for (const KeyAction& action : key_table)
        if (action.key == key) return &action;
    return nullptr;
}

// An entry line with the timestamp block takes under 100 bytes.
inline constexpr size_t ENTRY_LINE_SIZE = 160;
// Columns between the prompt and the host name beside it, and the fewest
// for the name that make it worth showing.
inline constexpr int HOST_NAME_GAP = 3;
inline constexpr int HOST_NAME_MIN_COLUMNS = 4;

// On a terminal, a directory entry listed under an alias shows its host
// name beside its prompt line (`line_columns` wide) until the key is
// typed; the zoom loop's member lines are its own. The window's last
// column stays free: a character there leaves the cursor of some
// terminals about to wrap.
void show_host_name(const FileEntry& entry, int line_columns) {
    // A pipe gets the entry line alone, so its text does not depend on host names.
    if (console_output() == CONSOLE_PIPE) return;
    std::string host;
    // Any result but DOS_OK means there is no host name to show, and the line stays as printed.
    if (dos_alias_host_name(entry_name_text(entry).c_str(), host) != DOS_OK) return;
    int rows = 0;
    int columns = 0;
    if (!console_window(rows, columns)) columns = option_block.line_width;
    const int room = columns - 1 - line_columns - HOST_NAME_GAP;
    if (room < HOST_NAME_MIN_COLUMNS) return;
    std::string hint(HOST_NAME_GAP, ' ');
    const int width = terminal_name_text(host.c_str(), room, hint);
    // Bytes and columns are passed separately, because a character of a host name may take more
    // bytes than columns.
    console_hint(hint.data(), hint.size(), HOST_NAME_GAP + width);
}

// Builds the drive texts from the drive number: 2 gives "C:*.*" as the mask and "C:\" plus the
// path as the directory. The DOS path comes without its leading backslash, so one is added, and
// the root's empty path becomes "\". start_drive and start_dir are what leave_program returns to.
void init_directories() {
    current_drive = dos_current_drive();
    drive_mask_text = std::string(1, static_cast<char>('A' + current_drive)) + ":*.*";
    start_drive = current_drive;
    std::string path;
    dos_get_current_dir(current_drive, path);
    start_dir = "\\" + path;
    current_dir_text = std::string(1, static_cast<char>('A' + current_drive)) + ":" + start_dir;
    acquire_memory(1);
}

// The exact text "CPCDOS 4.1" sets both cpcdos41 and TerminalType 1, while another text beginning
// with "CPCDOS" sets only the terminal type. That type picks the set of escape sequences the
// console code sends.
void read_environment() {
    zoom_mode = ZOOM_OFF;
    const char* os = dos_getenv("OS");
    cpcdos41 = os != nullptr && std::strcmp(os, "CPCDOS 4.1") == 0;
    TerminalType = os != nullptr && std::strncmp(os, "CPCDOS", 6) == 0 ? 1 : 0;
    const char* comspec = dos_getenv("COMSPEC");
    shell_command = comspec != nullptr ? dup_string(comspec) : "command";
}

// Has no normal return: it ends through leave_program or an exception other than CommandAbandoned.
// The try block lies inside the loop, so an abandoned command costs one pass and the prompt comes
// back.
void command_loop() {
    for (;;) {
        try {
            if (entry_count <= 0) {
                empty_list_pass();
                continue;
            }
            // Loaded afresh on each pass, since the last command may have moved current_pos or
            // changed the list.
            FileEntry entry;
            store_get(entry, current_pos);
            print_entry_line(entry);
            if (dispatch_command(entry) != 0) leave_program();
        } catch (const CommandAbandoned&) {
            recover_after_abandon();
        }
    }
}

inline constexpr char USAGE_TEXT[] =
    "Usage: tolvane [--] [d:][path][mask]\n"
    "       tolvane -h | --help | --version\n"
    "\n"
    "A line-oriented file manager: one directory entry per prompt line, acted on\n"
    "by single keys. '?' in the program lists every key.\n"
    "\n"
    "Keys: Enter/Space next, B back, T/U tag/untag, W wildcard tag, A retag,\n"
    "      J jump, L log drive/dir/mask, S free space, C copy, M mass copy,\n"
    "      D delete, E erase, R rename, Y attributes, . new directory, F find,\n"
    "      V view, P print, Q squeeze/unsqueeze, Z zoom archive/directory,\n"
    "      I timestamps, ! shell, X exit.\n"
    "\n"
    "Options:\n"
    "  -h, --help    this text\n"
    "  --version     the version\n"
    "  --            ends the options, so that a mask may begin with '-'\n"
    "\n"
    "Environment:\n"
    "  TOLVANE_DRIVE_<L>=<dir>      map drive letter L to a host directory (C: is / by default)\n"
    "  TOLVANE_DRIVE_<L>_SIZE=<n>K  give drive L a capacity (K or M)\n"
    "  TOLVANE_EMS=off              no expanded memory driver\n"
    "  TOLVANE_EMS_FAIL=<fn>:<st>   make EMS function fn (hex) return status st (hex)\n"
    "  TOLVANE_DOS_MEMORY=<bytes>   cap the DOS memory (memory buffer, list without EMS)\n"
    "  TOLVANE_PRINTER=<file>|'|cmd' where 'P' prints (default: lpr)\n"
    "  COMSPEC, PATH, OS            shell for '!', its search path, console type\n";

}   // namespace

// Shows attributes by setting the top bit of the dot and the three extension characters, which the
// console output turns into reverse video: 'C' (0x43) of a read-only file becomes 0xC3. A blank
// extension works too, as 0x20 becomes 0xA0.
void print_entry_line(const FileEntry& entry) {
    char extension[5];
    extension[0] = static_cast<char>('.' | ((entry.attr & ATTR_ARCHIVE) == 0 ? 0x80 : 0));
    extension[1] = static_cast<char>(entry.name[8] | ((entry.attr & ATTR_READ_ONLY) != 0 ? 0x80 : 0));
    extension[2] = static_cast<char>(entry.name[9] | ((entry.attr & ATTR_HIDDEN) != 0 ? 0x80 : 0));
    extension[3] = static_cast<char>(entry.name[10] | ((entry.attr & ATTR_SYSTEM) != 0 ? 0x80 : 0));
    extension[4] = '\0';

    char timestamp[64] = "";
    // 'A' appears when the archive bit is clear, in step with the marked dot, while the other
    // three letters stand for bits that are set.
    if (option_block.show_timestamps != 0)
        format_text(timestamp, sizeof timestamp, " %8ld %c%c%c%c %s ", static_cast<long>(entry.size),
                    (entry.attr & ATTR_ARCHIVE) == 0 ? 'A' : '.', (entry.attr & ATTR_READ_ONLY) != 0 ? 'R' : '.',
                    (entry.attr & ATTR_HIDDEN) != 0 ? 'H' : '.', (entry.attr & ATTR_SYSTEM) != 0 ? 'S' : '.',
                    date_time_text({.time = entry.time, .date = entry.date}).c_str());
    const char mark = tag_mark(entry);

    // Formatted here first: each of its characters is one column, which
    // tells where the cursor stands after it.
    char line[ENTRY_LINE_SIZE];
    // The name field has no terminating zero at 8 characters, so the precision in %-8.8s is what
    // stops the read. Both formats put 24 characters between the number's dot and the timestamp,
    // for sizes of up to six digits, which keeps the tag marks in one column.
    if ((entry.attr & ATTR_DIRECTORY) != 0)
        format_text(line, sizeof line, "\n%4d.  <%-8.8s%s>        %s:%c", current_pos + 1, entry.name, extension,
                    timestamp, mark);
    else
        format_text(line, sizeof line, "\n%4d. %c:%-8.8s%s %6ldK %s:%c", current_pos + 1, drive_mask_text[0],
                    entry.name, extension, static_cast<long>(size_in_k(entry.size, 2)), timestamp, mark);
    scr_printf("%s", line);
    // The leading newline takes no column, hence one less than the length.
    show_host_name(entry, static_cast<int>(std::strlen(line)) - 1);
}

// Returns 1 only for an ENDS_ZOOM key in zoom mode, without calling its handler; every other path
// returns 0, whether or not the key did anything.
int dispatch_command(FileEntry& entry, MemberSelector select_member) {
    int key = read_command_key();
    // The two arrows become ordinary keys before the test for extended codes, which would
    // otherwise drop them.
    if (key == KEY_UP) key = 'B';
    if (key == KEY_DOWN) key = KEY_CR;
    if (key >= KEY_EXTENDED) return 0;   // other arrows and function keys do nothing

    const KeyAction* action = find_action(key);
    // A zero key code is the first byte of an extended key: no indent.
    const unsigned rules = action != nullptr ? action->rules : (key != 0 ? unsigned{INDENTED} : 0u);
    // Comes before the zoom tests, so a key refused in zoom mode still gets its indent.
    if (option_block.show_timestamps != 0 && (rules & INDENTED) != 0) scr_printf("\n    ");
    if (action == nullptr) return 0;
    if (zoom_mode != ZOOM_OFF) {
        if ((rules & REFUSED_IN_ZOOM) != 0) return 0;
        if ((rules & ENDS_ZOOM) != 0) return 1;
        // Must come before the handler, which reads the member from where the archive then stands.
        if ((rules & SELECTS_MEMBER) != 0 && select_member != nullptr) select_member(entry);
    }
    action->handler(entry);
    if ((rules & POSITION_IN_LIST) != 0) keep_position_in_list();
    return 0;
}

// Looks at ON_EMPTY_LIST alone, which '?', 'L', 'S' and 'X' carry; indent and zoom rules play no
// part. The handler gets a zeroed entry, so a command given that rule must not depend on a real
// one.
void empty_list_pass() {
    scr_printf("\nNo files.");
    const KeyAction* action = find_action(read_command_key());
    if (action == nullptr || (action->rules & ON_EMPTY_LIST) == 0) return;
    FileEntry none{};
    action->handler(none);
}

void show_status(int brief) {
    if (brief == 0) scr_printf("\nTOLVANE 3 - %s\n", VERSION_TEXT);
    char mask[11];
    // Skips the drive letter and colon, which drive_mask_text must therefore begin with. The 11
    // bytes of the mask have no terminator; the 8 and 3 in the format below bound the reads.
    parse_to_fcb(mask, drive_mask_text.c_str() + 2);
    scr_printf("\nCurrent directory is %s\nDrive %c:%-8.8s.%3.3s   %ldK in %d files. %luK free.\n",
               current_dir_text.c_str(), drive_mask_text[0], mask, mask + 8, static_cast<long>(dir_total_k),
               entry_count, static_cast<unsigned long>(free_space_k(current_drive)));
}

void show_help() {
    scr_newline();
    scr_clear();
    // The size leaves out the terminating zero.
    console_write(HELP_TEXT, sizeof HELP_TEXT - 1);
    show_status(1);
    int tagged = 0;
    FileEntry entry;
    for (int i = 0; i < entry_count; ++i) {
        store_get(entry, i);
        // Reads the whole list from the store to count; an entry counts only when its tag value is
        // exactly 1.
        if (entry.tag == 1) ++tagged;
    }
    scr_printf("%3d", tagged);
    print_tag_totals();
    scr_printf("    %3uK used for memory buffer.", memory_buffer_size / 1024);
    scr_newline();
}

// Gives the program's memory up while the shell runs and takes it back before anything else goes
// on. The shell can change drive and directory, so both are noted first and restored afterwards,
// even when the shell did not start.
void shell_escape() {
    if (cpcdos41) return;
    scr_printf("\nType EXIT to return to tolvane.\n");
    const int drive = dos_current_drive();
    std::string path;
    dos_get_current_dir(drive, path);
    const std::string directory = "\\" + path;
    release_memory(0);
    if (dos_exec(shell_command) != 0) warn(ERR_NO_MEMORY);
    acquire_memory(0);
    // The saved directory carries no drive letter, so its drive must be current before the
    // directory is changed.
    dos_select_drive(drive);
    dos_change_dir(directory.c_str());
}

// Selects the start drive first, because start_dir names no drive. The argument 1 matches the
// acquire_memory(1) of start-up, where the shell escape uses 0 for both calls.
void leave_program() {
    dos_select_drive(start_drive);
    dos_change_dir(start_dir.c_str());
    release_memory(1);
    platform_exit(0);
}

// The directory text has its own drive letter, but changing a directory in DOS does not select the
// drive, so both calls are needed.
void recover_after_abandon(int keep_open) {
    dos_close_all_except(keep_open);
    dos_select_drive(current_drive);
    dos_change_dir(current_dir_text.c_str());
}

// Reads all words before deciding, and keeps pointers into argv, not copies. After "--" each word
// counts as an argument, even a second "--"; a lone "-" before it is an unknown option.
CommandLine parse_command_line(int argc, char** argv) {
    CommandLine line;
    bool usage = false, version = false, options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (options_ended || word[0] != '-') {
            if (line.argument == nullptr) line.argument = word;
            continue;
        }
        if (std::strcmp(word, "--") == 0)
            options_ended = true;
        else if (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0)
            usage = true;
        else if (std::strcmp(word, "--version") == 0)
            version = true;
        else if (line.unknown == nullptr)
            line.unknown = word;
    }
    // The order sets the precedence, whatever order the words came in: "--version -h -x" reports
    // "-x", and "--version -h" shows the usage.
    if (line.unknown != nullptr)
        line.action = UNKNOWN_OPTION;
    else if (usage)
        line.action = SHOW_USAGE;
    else if (version)
        line.action = SHOW_VERSION;
    return line;
}

// Exit codes are 2 for an unknown option and 1 when the platform does not start or the usage or
// version text could not be written out. Those texts are answered before platform_init, so they do
// not need the drives set up.
int tolvane_main(int argc, char** argv) {
    const CommandLine line = parse_command_line(argc, argv);
    if (line.action == UNKNOWN_OPTION) {
        std::fprintf(stderr, "tolvane: unknown option '%s'\nTry 'tolvane --help'.\n", line.unknown);
        return 2;
    }
    if (line.action == SHOW_USAGE || line.action == SHOW_VERSION) {
        const std::string text =
            line.action == SHOW_USAGE ? std::string(USAGE_TEXT) : std::string("Tolvane 3 ") + VERSION_TEXT + "\n";
        console_write(text.data(), text.size());
        console_flush();
        return console_output_lost() ? 1 : 0;
    }
    std::string error;
    if (platform_init(error) != 0) {
        std::fprintf(stderr, "tolvane: %s\n", error.c_str());
        return 1;
    }
    read_environment();
    init_directories();
    if (line.argument != nullptr) {
        // When the start argument cannot be logged, the mask in drive_mask_text is logged instead.
        if (log_directory(line.argument) != 0) log_directory(drive_mask_text.c_str());
    } else {
        log_directory(drive_mask_text.c_str());
    }
    // A new log lands here by exception, from however deep in the commands; the position must
    // return to 0 because it belonged to the old list.
    for (;;) {
        try {
            show_status(0);
            current_pos = 0;
            command_loop();
        } catch (const RestartAfterLog&) {
        }
    }
}
