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

// 1 when the name of the entry at `position` still leads, in the current
// directory, to the entry the list shows, with what it found there; 0 when
// it is gone or the host look-up lands on another entry: a case variant, or
// a name of the form of an alias that has come to lead to another host
// name. The entry is its name, and for an alias the host name behind it:
// what the file holds, its time stamp, even the file itself (an editor's
// save puts a new one in its place) may have changed. Every command that
// changes a listed entry asks this first.
int find_listed_entry(const FileEntry& entry, int position, DosDirEntry& found);
