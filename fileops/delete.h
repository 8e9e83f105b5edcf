// Deleting entries of the list: one file, or a directory once its files
// are gone, and the check that a list name still leads to its entry.
#pragma once

struct DosDirEntry;
struct FileEntry;

// Deletes the entry at `position` on disk and takes it out of the list;
// `ask` nonzero asks first (a directory is always asked about). 1 when the
// entry was deleted, 0 when it stays.
int delete_entry(FileEntry& entry, int ask, int position);

// Deletes the files of the current directory after asking, then names
// what is left. 0 when only "." and ".." remain, 1 when the user declined
// or something is left.
int clear_directory();

// 1 when the entry's name still leads, in the current directory, to the
// entry the list shows, with what it found there; 0 when it is gone or the
// host look-up lands on another entry: a case variant, or an alias that
// passed to a sibling when an entry of its group went. An aliased name
// ('~') must also show the listed size, date and time, since only such a
// name can pass. Every command that changes a listed entry asks this first.
int find_listed_entry(const FileEntry& entry, DosDirEntry& found);
