// Names, masks, paths, sizes in K, dates and free space: the small helpers
// every command shares. Names are held in 11-character FCB form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The one ASCII case pair, here for every user of the name helpers.
#include "platform/ascii.h"
#include "platform/dos.h"
// The DOS rules for names, here for every user of the name helpers: the
// FCB parser and the match of an FCB pattern (wildcard_match) among them.
#include "platform/rules/dos_names.h"

struct FileEntry;

inline constexpr char PATH_SEPARATORS[] = "\\/:";

// Parses typed text into FCB form (8 + 3, '*' expanded to '?', upper case).
// Returns 1 for an invalid drive or a blank name, else 0; the name is filled
// either way. `drive` receives the drive number typed (0 = A) or -1.
int parse_to_fcb(char fcb[11], const char* text, int* drive = nullptr);
// The drive that a path's leading letter and ':' name (0 = A), or -1 when
// it starts otherwise.
int drive_of_path(const char* path);

// NAME.EXT of an entry (of an FCB name), bit 7 cleared.
std::string entry_name_text(const FileEntry& entry);
std::string fcb_name_text(const char* fcb);

int32_t size_in_k(uint32_t bytes, int unit);
// "dd Mon yy  hh:mma", as the listings show a stamp.
std::string date_time_text(DosStamp stamp);

const char* last_component(const char* path);
int last_of_set(const char* set, const char* text);
int any_of_set(const char* set, const char* text);
void join_path(std::string& dir, const char* name);
// 1 when the path names a directory: a drive, a root, "." or a path that
// begins with "..", or an existing directory (a separator at its end is
// not looked up, a wildcard in its last component never matches).
int is_directory(const std::string& path);
// Takes one separator off the end of a path that is no drive, root, "." or
// "..", as the look-up in is_directory does.
void cut_trailing_separator(std::string& path);
// A path that is no directory is cut back to the directory part before its
// last component; either way its end separator goes as above. Returns
// is_directory of what is left.
int cut_to_directory(std::string& path);

uint32_t free_space_k(int drive);

// Names taken from data (an archive member, a squeezed file's stored name),
// reduced to a plain DOS file name NAME.EXT as the DOS parser would cut it:
// drive, directories, "." and "..", and characters DOS refuses are dropped,
// letters upper-cased; nothing left gives "NONAME". It never names a path.
void plain_dos_name(const char* stored, char out[NAME_EXT_SIZE]);
// For the screen: at most size - 1 bytes, and every byte that would reach
// the console as a control character (also once bit 7 is taken for reverse
// video) shown as '?'.
void printable_name(const char* stored, char* out, size_t size);

// A host name for a terminal, appended to `out`, at most `columns` wide:
// UTF-8 as it is, but every control character (C0, DEL, C1, and those
// that reorder or hide text) and every byte that is no part of valid UTF-8
// as '?'; a longer name cut with an ellipsis. Returns the columns taken,
// counting two for every character that may be wide.
int terminal_name_text(const char* host, int columns, std::string& out);
