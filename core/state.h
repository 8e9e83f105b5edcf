// The browser state: one instance, owned by the prompt loop and read and
// changed by the command handlers.
#pragma once

#include <cstdint>
#include <string>

// What the list shows.
enum ZoomMode {
    ZOOM_OFF,       // the logged directory's entries
    ZOOM_MEMBERS,   // an archive's members, the directory's entries parked
    // The same, and a command changed the logged directory: its list is read
    // again when the zoom ends.
    ZOOM_MEMBERS_DIRECTORY_CHANGED,
};

extern int current_pos;   // 0-based position of the shown entry
extern int entry_count;   // entries in the list, 0 to 1024
extern ZoomMode zoom_mode;
extern bool cpcdos41;   // OS is exactly "CPCDOS 4.1"
extern const char* shell_command;
extern std::string drive_mask_text;    // "C:*.*": drive letter and mask of the logged list
extern int current_drive;              // logged drive, 0 = A
extern std::string current_dir_text;   // "C:\PATH": drive and full directory
extern int start_drive;
extern std::string start_dir;   // "\PATH", no drive
extern int32_t dir_total_k;
extern int32_t tagged_bytes;
extern int32_t tagged_k1;
extern int32_t tagged_k2;

// Control returns to the prompt loop's restart point after a new log.
struct RestartAfterLog {};
