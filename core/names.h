// Names, masks, paths, sizes in K, dates and free space: the small helpers
// every command shares. Names are held in 11-character FCB form.
#pragma once

#include <cstdint>
#include <string>

struct FileEntry;

inline constexpr char PATH_SEPARATORS[] = "\\/:";

// Parses typed text into FCB form (8 + 3, '*' expanded to '?', upper case).
// Returns 1 for an invalid drive or a blank name, else 0; the name is filled
// either way. `drive` receives the drive number typed (0 = A) or -1.
int parse_to_fcb(char fcb[11], const char* text, int* drive = nullptr);
int wildcard_match(const char* pattern, const char* name);

// NAME.EXT of an entry, bit 7 cleared; the text lives until the next call.
const char* entry_name_text(const FileEntry& entry);
const char* fcb_name_text(const char* fcb);

int32_t size_in_k(uint32_t bytes, int unit);
const char* date_time_text(uint16_t time, uint16_t date);

const char* last_component(const char* path);
int last_of_set(const char* set, const char* text);
int any_of_set(const char* set, const char* text);
void join_path(std::string& dir, const char* name);
int is_directory(std::string& path);
int cut_to_directory(std::string& path);

uint32_t free_space_k(int drive);
