// Start-up, the prompt loop with its key table, status and help screens,
// the shell escape and the way out.
#pragma once

struct FileEntry;

int tolvane_main(int argc, char** argv);

// What the command line asks for. Words before "--" that begin with '-'
// are options; the first other word is the drive, path and mask to log at
// start, and further words are ignored.
enum CommandLineAction {
    RUN_PROGRAM,
    SHOW_USAGE,       // -h or --help
    SHOW_VERSION,     // --version
    UNKNOWN_OPTION,   // a word that begins with '-' and is no option
};

struct CommandLine {
    CommandLineAction action = RUN_PROGRAM;
    const char* argument = nullptr;   // the start argument, when one was given
    const char* unknown = nullptr;    // UNKNOWN_OPTION: the first such word
};

CommandLine parse_command_line(int argc, char** argv);

// What the zoom loop gives the dispatcher while the list shows an
// archive's members: it positions the archive at the entry's member before
// the keys that read one.
using MemberSelector = void (*)(const FileEntry& entry);

// Reads one command key and acts on it for the shown entry; 1 ends the
// zoom loop ('Z' in zoom mode), else 0.
int dispatch_command(FileEntry& entry, MemberSelector select_member = nullptr);
// One pass of the prompt loop over an empty list: "No files." and a key;
// only the keys the key table allows on an empty list do anything.
void empty_list_pass();
void show_status(int brief);
void show_help();
void shell_escape();
[[noreturn]] void leave_program();

// Brings the logged drive and directory back after an abandoned command,
// closing what the command left open but `keep_open` (the archive the zoom
// loop shows; -1 for none).
void recover_after_abandon(int keep_open = -1);

// The entry line of the prompt loop for the entry at current_pos.
void print_entry_line(const FileEntry& entry);
