// The find command: a search of the file list for a name pattern, and a
// search of a directory tree that prints every matching file with its path.
#pragma once

#include <string>

// Slots of the directory table of one disk search: slot 0 is the start
// directory, so at most MAX_DIRECTORIES - 2 subdirectories can be searched;
// recording one more ends the search with message 19.
inline constexpr int MAX_DIRECTORIES = 512;

// Matches shown on the first screen, counting the "Searching" line, before
// the search waits for a key.
inline constexpr int FIND_SCREEN_LINES = 23;

// Searches the list from position `start` for the remembered pattern and
// makes the first match the current entry; no match leaves it where it was.
void find_in_list(int start);
// The tree search for a typed text that holds '\', '/' or ':'.
void find_on_disk(const char* spec);
// One level of the tree search, in the current directory, which the
// directory table holds in slot `parent`.
void search_directory(int parent);
// The start text followed by each subdirectory name and a backslash.
std::string found_path(int slot);
