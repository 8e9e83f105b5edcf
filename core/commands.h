// The command handlers that the key table calls. Each receives the prompt
// loop's copy of the shown entry; handlers that act on the tagged entries
// or on a typed name ignore it.
#pragma once

struct FileEntry;

void copy_command(FileEntry& entry);        // 'C'
void mass_copy_command(FileEntry& entry);   // 'M'
void delete_command(FileEntry& entry);      // 'D'
void erase_command(FileEntry& entry);       // 'E'
void rename_command(FileEntry& entry);      // 'R'
void attributes_command(FileEntry& entry);  // 'Y'
void new_directory_command(FileEntry& entry);  // '.'
void find_command(FileEntry& entry);        // 'F'
void view_command(FileEntry& entry);        // 'V'
void print_command(FileEntry& entry);       // 'P'
void squeeze_command(FileEntry& entry);     // 'Q'
void zoom_command(FileEntry& entry);        // 'Z'
