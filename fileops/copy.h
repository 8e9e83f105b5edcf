// The copy engine: one file copied, or one archive member extracted, to a
// destination file name.
#pragma once

struct FileEntry;

enum CopyResult {
    COPY_DONE = 0,      // copied
    COPY_REFUSED = 1,   // not copied and nothing changed: a directory, or a file onto itself
    COPY_FAILED = 2,    // the source could not be read whole: reported, and nothing written
};

// Every other failure (no room, a failed write, no source, no output)
// abandons the command through `abandon`.
CopyResult copy_file(const FileEntry& entry, const char* dest_path, int dest_is_current);
int same_file_name(const char* name, const char* dest_path);
