// Squeezing a file into the SQ Huffman format.
#pragma once

struct FileEntry;

void squeeze_file(const FileEntry& entry, const char* dest_dir, int dest_is_current);
