// The copy engine: one file copied, or one archive member extracted, to a
// destination file name.
#pragma once

struct FileEntry;

// 0 copied; 1 not copied and nothing changed (a directory, or a file onto
// itself). Every other failure abandons the command through `abandon`.
int copy_file(const FileEntry& entry, const char* dest_path, int dest_is_current);
int same_file_name(const char* name, const char* dest_path);
