// Logging a drive, directory and mask, and the directory scan and sort
// that fill the file list.
#pragma once

#include <cstdint>
#include <string>

int log_directory(const char* spec);
int scan_directory(const char* mask, int max, int32_t* total);
void sort_list(int count);

// The pattern a find without a new pattern looks for; a log to ".." fills
// it with the directory being left.
extern char find_pattern[11];
