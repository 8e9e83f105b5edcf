// The copy commands, the tagged-entry loop that 'M' and 'Q' share, and the
// destination tests they share with find and squeeze.
#pragma once

#include <string>

struct FileEntry;

// One tagged entry's part in a mass operation: its line (show_mass_line)
// and its file handled into `directory`, the destination as typed but for
// a separator at its end; `dest_is_current` as copy_file takes it.
using MassFileAction = void (*)(const FileEntry& entry, const char* directory, int dest_is_current);

// The directories a mass operation may write into.
enum MassDestination {
    MASS_ANY_DIRECTORY,          // 'Q': an output that would be its source is refused file by file
    MASS_NOT_LOGGED_DIRECTORY,   // 'M': a file would be copied onto itself
};

// "D:\PATH" of the directory part of a typed path. Leaves the logged drive
// and directory current.
std::string resolve_directory(const char* path);
// 1 when the path's directory is the logged one, by its host identity
// (device and inode), whatever drive or path leads there, in zoom mode
// too. Every command that asks whether it writes into the logged directory
// asks this.
int is_current_directory(const char* path);
// For a command that writes into the logged directory while the list shows
// an archive's members: the parked directory list is read again when the
// zoom ends. Nothing outside zoom mode.
void reread_directory_after_zoom();
// Asks for the destination directory and runs `each_file` on every tagged
// entry, in list order, until an abort key; each handled entry is marked
// processed.
void mass_apply(MassFileAction each_file, MassDestination destination);
// "<verb>  --> D:NAME    .EXT to <target>": the entry's name as stored on
// the logged drive.
void show_mass_line(const char* verb, const FileEntry& entry, const char* target);
