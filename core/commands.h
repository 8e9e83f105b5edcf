// The command handlers that the key table calls. Each receives the prompt
// loop's copy of the shown entry; handlers that act on the tagged entries
// or on a typed name ignore it.
#pragma once

struct FileEntry;

void wildcard_tag_command(FileEntry& entry);    // 'W'  core/tagging.cpp
void retag_command(FileEntry& entry);           // 'A'  core/tagging.cpp
void jump_command(FileEntry& entry);            // 'J'  core/navigation.cpp
void log_command(FileEntry& entry);             // 'L'  core/navigation.cpp
void space_command(FileEntry& entry);           // 'S'  core/navigation.cpp
void copy_command(FileEntry& entry);            // 'C'  fileops/copy_commands.cpp
void mass_copy_command(FileEntry& entry);       // 'M'  fileops/copy_commands.cpp
void delete_command(FileEntry& entry);          // 'D'  fileops/delete.cpp
void erase_command(FileEntry& entry);           // 'E'  fileops/delete.cpp
void rename_command(FileEntry& entry);          // 'R'  fileops/rename.cpp
void attributes_command(FileEntry& entry);      // 'Y'  fileops/attributes.cpp
void new_directory_command(FileEntry& entry);   // '.'  fileops/new_directory.cpp
void find_command(FileEntry& entry);            // 'F'  fileops/find.cpp
void view_command(FileEntry& entry);            // 'V'  fileops/pager.cpp
void print_command(FileEntry& entry);           // 'P'  fileops/pager.cpp
void squeeze_command(FileEntry& entry);         // 'Q'  fileops/squeeze_command.cpp
void zoom_command(FileEntry& entry);            // 'Z'  fileops/zoom.cpp
