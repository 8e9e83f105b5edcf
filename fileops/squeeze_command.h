// The per-file actions of 'Q': a squeezed copy of a listed file, or the
// squeezed file restored under its stored name, into a destination directory.
#pragma once

struct FileEntry;

// dest_dir is the destination as typed; dest_is_current says that it is the
// directory being shown. A file that is already squeezed or would not
// shrink (squeeze), or is not squeezed (unsqueeze), is copied unchanged,
// or only untagged when the destination is the directory being shown.
void squeeze_file(const FileEntry& entry, const char* dest_dir, int dest_is_current);
void unsqueeze_file(const FileEntry& entry, const char* dest_dir, int dest_is_current);
