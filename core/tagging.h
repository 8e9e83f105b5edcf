// Marks and the running totals of the tagged files.
#pragma once

struct FileEntry;

enum TagMode {
    TAG_UNTAG = 0,
    TAG_TAG = 1,
    TAG_PROCESSED = 2,
    TAG_SHOW_TOTALS = 3,
    TAG_UNTAG_SILENT = 4,
};

// The only operation that changes marks and totals; writes the entry back
// with store_put, so `entry` must be the one most recently read.
void set_tag_state(FileEntry& entry, TagMode mode);
void retag(const char* pattern, TagMode mode);
// The mark after an entry's line: blank, '*' tagged or '#' processed.
char tag_mark(const FileEntry& entry);
// "  Tagged files = ...": the K totals of the tagged files, in 2K units and
// in 1K units.
void print_tag_totals();
