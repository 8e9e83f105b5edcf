// Storage of the browser state.
#include "core/state.h"

// Gives the browser's shared state its start values: an empty list, no zoom, drive A and totals of
// zero.
int current_pos = 0;
int entry_count = 0;
ZoomMode zoom_mode = ZOOM_OFF;
bool cpcdos41 = false;
const char* shell_command = "command";
std::string drive_mask_text;
int current_drive = 0;
std::string current_dir_text;
int start_drive = 0;
std::string start_dir;
int32_t dir_total_k = 0;
int32_t tagged_bytes = 0;
int32_t tagged_k1 = 0;
int32_t tagged_k2 = 0;
