// The DOS services the program calls, provided on a POSIX host.
// Each function stands for one DOS (INT 21h) function or a small group of
// them, takes DOS-style arguments (drive numbers, DOS paths with '\',
// attribute bits, packed dates) and returns DOS-style results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// DOS attribute bits.
inline constexpr uint8_t ATTR_READ_ONLY = 0x01;
inline constexpr uint8_t ATTR_HIDDEN = 0x02;
inline constexpr uint8_t ATTR_SYSTEM = 0x04;
inline constexpr uint8_t ATTR_VOLUME = 0x08;
inline constexpr uint8_t ATTR_DIRECTORY = 0x10;
inline constexpr uint8_t ATTR_ARCHIVE = 0x20;
// The search attribute that admits every entry but a volume label.
inline constexpr uint8_t ATTR_ANY_ENTRY = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;
// The bits that set-attributes (4301h) may set.
inline constexpr uint8_t ATTR_SETTABLE = ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE;

// A DOS time stamp as files, directory entries, archive headers and the
// squeezed file's trailer hold it: the packed time (hour << 11, minute << 5,
// seconds / 2) and the packed date ((year - 1980) << 9, month << 5, day).
struct DosStamp {
    uint16_t time = 0;
    uint16_t date = 0;
};

// DOS error codes returned by the services below (0 is success).
inline constexpr int DOS_OK = 0;
inline constexpr int DOSERR_FILE_NOT_FOUND = 2;
inline constexpr int DOSERR_PATH_NOT_FOUND = 3;
inline constexpr int DOSERR_TOO_MANY_FILES = 4;
inline constexpr int DOSERR_ACCESS_DENIED = 5;
inline constexpr int DOSERR_INVALID_HANDLE = 6;
inline constexpr int DOSERR_INVALID_DRIVE = 15;
inline constexpr int DOSERR_NOT_SAME_DEVICE = 17;
inline constexpr int DOSERR_WRITE_FAULT = 29;
inline constexpr int DOSERR_DISK_FULL = 39;
inline constexpr int DOSERR_NO_MORE_FILES = 18;
inline constexpr int DOSERR_FILE_EXISTS = 80;
// Not one of DOS's: a typed name that matches more than one host name
// case-insensitively (README, ReadMe, readme), so it names no single file.
inline constexpr int DOSERR_NAME_AMBIGUOUS = 0x100;

// NAME.EXT and its NUL: 8 + 1 + 3 characters and 1, the room of every
// DOS file name held as text.
inline constexpr int NAME_EXT_SIZE = 13;

// ---- Start-up and end --------------------------------------------------

// Reads the drive table (TOLVANE_DRIVE_<L>, TOLVANE_DRIVE_<L>_SIZE), sets the
// current drive and directories from the host working directory, and reads
// the EMS and memory settings. On a bad mapping it stores a message in
// `error` and returns nonzero; the caller prints it and exits with status 1.
int platform_init(std::string& error);

// Restores the terminal and ends the process with `status`.
[[noreturn]] void platform_exit(int status);

// Environment variable, or nullptr when unset (OS, COMSPEC, PATH).
const char* dos_getenv(const char* name);

// ---- Drives and directories (0Eh, 19h, 36h, 3Bh, 47h) --------------------

int dos_current_drive();            // 19h: 0 = A
void dos_select_drive(int drive);   // 0Eh: an unmapped drive is ignored
bool dos_drive_valid(int drive);    // the letter maps to a host directory
// 47h: current directory of `drive` (0 = A; -1 = the current drive) without
// drive and leading backslash, upper-case DOS names joined with '\'.
int dos_get_current_dir(int drive, std::string& path);
int dos_change_dir(const char* path);   // 3Bh
// 36h: free space of a drive in K, capped to 32 bits, and in bytes.
uint32_t dos_free_space_k(int drive);
uint64_t dos_free_space_bytes(int drive);
// 1 when a new file of `length` bytes surely finds room where the existing
// file `path` is, once that file is deleted: the blocks the host's file
// system will take for it (its data in whole blocks, the blocks that map
// them, a margin) against the blocks free there and those the deleted
// file gives back (none for a link, a file with a second name, or on a
// file system where that is not known). Else 0. A drive's capacity is
// not counted: it is a count of bytes, which the caller makes.
int dos_fits_after_delete(const char* path, uint64_t length);

// ---- Directory search (11h/12h with an extended FCB, 4Eh/4Fh) ------------

struct DosDirEntry {
    // NAME.EXT as DOS shows it: the alias for a host name that is no DOS
    // name or has a case variant; an alias stays with its name for the run.
    char name[NAME_EXT_SIZE];
    char fcb[11];   // the same name in FCB form: 8 + 3, space padded
    uint8_t attr;
    uint32_t size;   // clamped to 4 GiB - 1; 0 for directories
    uint16_t time;
    uint16_t date;
    uint8_t is_link;   // 1 for a symbolic link (listed as what it points to), else 0
    // 1 when `name` is the alias of a host name, 0 when it is the host name
    // itself, upper-cased.
    uint8_t aliased;
};

// 11h: first entry of the current directory of the current drive whose FCB
// name matches the 11-character pattern ('?' matches any character) and
// whose attributes the search attribute admits (hidden 02h, system 04h,
// directory 10h, as DOS). Entries come in byte order of the host names.
// Returns 0, or DOSERR_NO_MORE_FILES.
int dos_fcb_search_first(const char* pattern11, uint8_t search_attr, DosDirEntry& found);
int dos_fcb_search_next(DosDirEntry& found);   // 12h
// 11h for a walk that reads only the names, the directory bit and is_link
// of what it finds (a tree search): the same entries in the same order, but
// attr holds ATTR_DIRECTORY alone and size, time and date are 0. Only the
// directory itself is read, no entry is looked at on its own (the DOS bits
// are read only where the search attribute leaves out hidden or system
// entries). dos_fcb_search_next continues it.
int dos_fcb_search_first_names(const char* pattern11, uint8_t search_attr, DosDirEntry& found);

// 4Eh: looks up a DOS path whose last component may hold wildcards; the
// attribute rules are those of the FCB search. 4Fh continues.
int dos_find_first(const char* path, uint8_t search_attr, DosDirEntry& found);
int dos_find_next(DosDirEntry& found);

// 13h with an extended FCB: deletes the files of the current directory of
// the current drive that match the pattern and that the search attribute
// admits (hidden 02h, system 04h); read-only files and directories stay,
// a link (to a file) is removed as a link, even where its target is
// read-only. 0 when at least one file went, else
// DOSERR_FILE_NOT_FOUND.
int dos_fcb_delete(const char* pattern11, uint8_t search_attr);

// ---- Files (3Ch-42h, 4300h/4301h, 5700h/5701h, 41h, 56h, 39h, 3Ah) ------

int dos_create(const char* path, uint8_t attr, int& handle);   // 3Ch
// 3Ch for a copy of the existing file `source`: as dos_create, but when the
// last component of `path` names no entry yet and is the source's own DOS
// name, the new file takes the source's host name (not the 8.3 form).
int dos_create_copy(const char* path, const char* source, uint8_t attr, int& handle);
int dos_open(const char* path, int mode, int& handle);   // 3Dh: 0 read, 1 write, 2 both
int dos_close(int handle);                               // 3Eh
// 3Fh/40h: bytes moved, or -1 on error. A write past a drive's capacity
// writes what fits and returns the shorter count, as DOS on a full disk.
long dos_read(int handle, void* buffer, size_t count);
long dos_write(int handle, const void* buffer, size_t count);
// Why the last write or kernel copy chunk on the handle fell short:
// DOSERR_DISK_FULL when there was no room (the drive's capacity, the
// host's full disk or quota), DOSERR_WRITE_FAULT when the host failed the
// write; 0 while none did.
int dos_write_error(int handle);
// A chunk of a copy from `from`'s position to `to`'s, moved inside the host
// kernel. Returns the bytes copied (0 at the end of `from`) with `full` set
// when the destination's drive had no room for them all, as a short write
// on a full disk; -1 when the host did not copy this way (between these
// two files, or at all: the caller then reads and writes, which also
// tells a failed read from a failed write).
long dos_copy_chunk(int from, int to, size_t count, bool& full);
// The length of an open file as its handle knows it, without asking the
// host: its size when it was opened, and what the handle wrote past that.
int64_t dos_file_length(int handle);
// 42h: whence 0 start, 1 current, 2 end; returns the new position or -1.
int64_t dos_seek(int handle, int64_t offset, int whence);
// 41h. A symbolic link is removed as a link, whatever it points to: the
// target is neither checked (its read-only bit does not keep the link)
// nor changed.
int dos_delete(const char* path);
// 41h for an entry of the file list: deletes the file `path` names only
// while that name shows it as the list showed it, by that DOS name (not
// the name of a case variant found for it) and as an alias exactly when
// `aliased`. A link to a file goes as a link; a directory, a link to one
// and a read-only file are refused. DOSERR_FILE_NOT_FOUND when the name
// now shows another entry, or none.
int dos_delete_listed(const char* path, uint8_t aliased);
int dos_rename(const char* from, const char* to);    // 56h, never replaces
int dos_get_attr(const char* path, uint8_t& attr);   // 4300h
// The host name of the entry that `path` names, when the DOS name it shows
// is an alias (the host name is no DOS name, or a case variant of
// another); DOSERR_FILE_NOT_FOUND for a name shown as itself, or no entry.
int dos_alias_host_name(const char* path, std::string& host);
// 4301h. On a link, attributes 0 (what callers set before deleting or
// replacing a read-only entry) succeed without changing anything, so the
// target keeps its bits; other values are set on the target, which is what
// the link is listed as.
int dos_set_attr(const char* path, uint8_t attr);
int dos_get_file_time(int handle, DosStamp& stamp);   // 5700h
int dos_set_file_time(int handle, DosStamp stamp);    // 5701h
// A copy keeps the source's full host time stamp, not only the DOS one:
// for a source opened for reading, the stamp it had when it was opened.
int dos_copy_file_time(int from_handle, int to_handle);
int dos_mkdir(const char* path);   // 39h
int dos_rmdir(const char* path);   // 3Ah
// The name of a path component that the latest service refused because
// it matches several host names that differ only in case, once: "" when
// there is none, or after it was taken.
std::string dos_take_ambiguous_name();
// 1 when both names are the same host file or directory (device and inode).
int dos_same_file(const char* a, const char* b);
int dos_same_file_handle(int handle, const char* path);
// 1 when the path names a symbolic link (listed as what it points to).
// Deletes test it, so they never descend through a link; a tree walk
// reads is_link of the entries its search returns instead.
int dos_is_link(const char* path);
// An output: a file written as `path` (3Ch, named as dos_create_copy
// names it) that takes that name only when it is complete. Until then it
// is a new file under a temporary name in the same directory (".tolvane-",
// six letters or digits, '-', the name), never listed, and `path` keeps
// whatever it held; for a link to a file, the file it points to is
// replaced. An existing file's owner and permission bits carry over.
// `replaced_attr`, when given, receives the DOS attributes of the file
// that `path` names (those dos_find_first reports), -1 for a new name.
int dos_create_output(const char* path, const char* copy_of, int& handle, int* replaced_attr = nullptr);
// dos_create_output for a copy of the file open as `source` (dos_open for
// reading): a new name that is that file's own DOS name takes its host
// name, as with `copy_of`, looked up where the file was opened.
int dos_create_output_of(const char* path, int source, int& handle, int* replaced_attr = nullptr);
// Gives the output its attributes (as 4301h) and moves it over its name in
// one step; an output that replaces a file is on the disk before it does.
// Failing, it is removed as on dos_close: 0; DOSERR_DISK_FULL when the host
// found no room (for data it had held back, or for the name);
// DOSERR_WRITE_FAULT when its data could not be written out (a flush or
// the close failed); another DOS error when it could not take its name.
// Closing an output without this call (dos_close, an abandoned command's
// clean-up, SIGTERM, SIGHUP, a fatal end) removes it.
int dos_commit_output(int handle, uint8_t attr);

// ---- A batch of outputs ----------------------------------------------------------

// The outputs of a mass copy, from dos_begin_outputs to the
// dos_settle_outputs that ends the batch: an output committed over a file
// waits, whole under its temporary name and with the old file still in
// place, until the waiting outputs take their names together, after one
// flush of the disk for all of them, where each would otherwise be
// flushed on its own before it takes its name. At the end of the batch
// what it wrote, new names and all, is on the disk.
void dos_begin_outputs();
// The room that waiting outputs hold on `drive` beside the files they
// replace, which they give back once they take their names.
uint64_t dos_waiting_bytes(int drive);
// An output of the batch that could not take its name, or whose data did
// not reach the disk: the path it was created as, and a DOS error as
// dos_commit_output gives it. The output is gone and its old file kept.
struct DosOutputFailure {
    std::string path;
    int error;
};
// The waiting outputs take their names now; with `end` the batch ends and
// all it wrote is flushed. Returns the outputs that failed since the last
// call, in the order they were written.
std::vector<DosOutputFailure> dos_settle_outputs(bool end);

// ---- Directories a question waits on -------------------------------------------

// dos_hold_dir holds the current directory of the current drive open from
// before a question until the command is done: while held, services reach
// it (and what lies below it) through the held handle, never through its
// path again, and a directory reached out of the drive stays one that is
// only read. It fails (DOSERR_PATH_NOT_FOUND) when the current directory
// cannot be reached. After the answer, dos_held_dir_unchanged tells
// whether every held directory is still the one its path leads to (device,
// inode and birth time), and the current directory still the one held
// last, so a directory swapped while the question waited is refused
// rather than acted on. Holds nest; dos_release_dir lets go of the last
// one, and an abandoned command lets go of them all.
int dos_hold_dir();
int dos_held_dir_unchanged();
void dos_release_dir();

// ---- A mass operation's run over its files ---------------------------------

// Between these two (they nest) a loop that handles file after file looks
// at the directories it works in once between two waits for the user:
// each service takes a directory's names as the run found them first, with
// the run's own creates, moves and removals applied, instead of asking the
// host again for every file (for its change notices, or to read again a
// directory that the run's own change made look changed). What others
// change meanwhile is seen after the run ends or waits for a key, as a
// service outside a run sees it at once.
void dos_begin_run();
void dos_end_run();

// ---- Memory blocks (48h, 49h) ------------------------------------------

// Returns a block of `bytes`, or nullptr; the total handed out is capped by
// TOLVANE_DOS_MEMORY. `largest` receives the biggest block still available.
void* dos_alloc(size_t bytes, size_t* largest = nullptr);
void dos_free(void* block);

// ---- EMS (INT 67h) -----------------------------------------------------

// One call of the emulated LIM driver. `function` is AH; the status (AH on
// return) is the result; BX, DX are in/out as the driver defines them.
// Returns -1 when no driver is present (TOLVANE_EMS=off).
int ems_interrupt(uint8_t function, uint8_t al, uint16_t& bx, uint16_t& dx);
// The page frame: four 16 KB physical pages at consecutive addresses.
uint8_t* ems_page_frame();

// ---- Console (01h, 06h, 08h, 09h) -------------------------------------

// Key codes: 0..255 for a byte; an extended key comes back as
// KEY_EXTENDED + scan code, its two bytes read as one key.
inline constexpr int KEY_EXTENDED = 0x100;
inline constexpr int KEY_UP = KEY_EXTENDED + 0x48;
inline constexpr int KEY_DOWN = KEY_EXTENDED + 0x50;

// 01h: waits for a key and echoes it. At the end of scripted input it
// returns `at_end` ('X' for the command key, Esc for an answer) without echo.
int console_key_echo(int at_end);
int console_key_noecho(int at_end);                    // 08h
int console_key_poll();                                // 06h with 0FFh: -1 when no key waits
void console_write(const char* text, size_t length);   // handle 1, LF -> CRLF on a terminal
// Writes out what console_write has collected for a pipe or file; key
// reads, the shell escape and the exit do it themselves.
void console_flush();
// Standard output failed: reported once on standard error, what follows is
// dropped, and platform_exit makes a status of 0 a 1. (A reader of standard
// output that went away ends the program at once.)
bool console_output_lost();
bool console_is_terminal();
// What standard output reaches. A file or a pipe gets the program's bytes
// as they are. A terminal is written for the person at it; a plain one
// (TERM unset, empty or "dumb") takes no escape sequence at all.
inline constexpr int CONSOLE_PIPE = 0;
inline constexpr int CONSOLE_TERMINAL = 1;
inline constexpr int CONSOLE_PLAIN = 2;
int console_output();
// The rows and columns of the terminal that standard output is, as they
// are now (a resize is followed); false for no terminal or an unknown size.
bool console_window(int& rows, int& columns);
// On a terminal: `text`, printable and `columns` wide, shown after the
// cursor (dimmed where the terminal takes sequences) with the cursor put
// back, so the key typed next echoes where it would have; the next output
// takes it away first. Nothing on a pipe.
void console_hint(const char* text, size_t length, int columns);
// A note at the end of the line a terminal shows (a long job's progress):
// `text` after what the line holds, cut so that it never wraps, drawn with
// spaces and backspaces only, so that the cursor stays where the line's
// own text goes on. The next call draws over it, "" erases it, and any
// other output erases it first. Nothing where standard output is no
// terminal.
void console_line_note(const char* text);
// Standard output is a terminal, where notes show.
bool console_shows_notes();
// Leaves raw mode for a child process and returns to it afterwards.
void console_suspend();
void console_resume();

// ---- Shell escape (4Bh, 4Dh) and printer (05h) -------------------------

// Starts `command` as a child with no arguments, found as the host rules
// for COMSPEC say; 0 when it ran, nonzero when it could not be started.
int dos_exec(const char* command);

// The printer: TOLVANE_PRINTER file or |command, else lpr on PATH.
// printer_open returns 0, or nonzero when there is no printer (or its file
// cannot be opened); a command starts with the first text written, so an
// empty text starts none. printer_close nonzero when the printer failed (a
// command that could not start or exited with a nonzero status).
int printer_open();
int printer_write(const char* text, size_t length);
int printer_close();
// 1 when the printer is a file (TOLVANE_PRINTER) that is the file open as
// `handle`, under whatever name: printing it would append to what is read.
int printer_is_handle(int handle);

// Closes every handle the program opened except `keep` (-1 for none) and
// lets go of every held directory: an abandoned command leaves nothing
// open but the archive being browsed.
void dos_close_all_except(int keep);
