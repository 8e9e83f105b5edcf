// The copy commands and the destination tests they share with find and
// squeeze.
#pragma once

// What the tagged-entry loop does with each tagged entry.
enum MassAction {
    MASS_COPY,        // 'M'
    MASS_SQUEEZE,     // 'Q' S
    MASS_UNSQUEEZE,   // 'Q' U
};

// "D:\PATH" of the directory part of a typed path; the text lives until the
// next call. Leaves the logged drive and directory current.
const char* resolve_directory(const char* path);
// 1 when the path's directory is the logged one, by its host identity
// (device and inode), whatever drive or path leads there; in zoom mode 0,
// and a match sets zoom_mode to 2 so the directory is read again afterwards.
// Every command that asks whether it writes into the logged directory asks
// this.
int is_current_directory(const char* path);
void mass_apply(MassAction action);
