// The per-file actions of 'Q': each writes one tagged file of the logged
// directory into the destination directory `dest_dir` (as typed);
// `dest_is_current` says that it is the directory being shown.
#pragma once

struct FileEntry;

void squeeze_file(const FileEntry& entry, const char* dest_dir, int dest_is_current);
void unsqueeze_file(const FileEntry& entry, const char* dest_dir, int dest_is_current);

// A file that is not squeezed (or would not shrink): copied unchanged under
// its own name `source`, or, when the destination is the directory being
// shown, only untagged.
void sq_pass_through(const FileEntry& entry, const char* dest_dir, int dest_is_current, const char* source);
