// 'R' renames the shown entry or moves it to another directory of the
// drive.
#include <cstring>
#include <string>

#include "core/commands.h"
#include "core/console.h"
#include "core/directory.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/state.h"
#include "core/store.h"
#include "fileops/copy_commands.h"
#include "fileops/delete.h"
#include "fileops/held_directory.h"
#include "platform/dos.h"

void rename_command(FileEntry& entry) {
    char answer[READ_LINE_SIZE];
    HeldDirectory held(current_dir_text.c_str());
    scr_printf("  New name? ");
    if (prompt_line(answer) != 0) return;
    held.still_there(current_dir_text.c_str());
    const std::string old_name = entry_name_text(entry);

    // In the directory list the old name must still lead to the listed
    // entry; a member's name simply names a file of the logged directory.
    // DOS refuses a new name that is taken: a rename never replaces.
    DosDirEntry found;
    if ((zoom_mode == ZOOM_OFF && find_listed_entry(entry, current_pos, found) == 0) ||
        dos_rename(old_name.c_str(), answer) != DOS_OK) {
        warn(ERR_CANT_RENAME);
        return;
    }

    const bool moved = any_of_set(PATH_SEPARATORS, answer) >= 0;
    if (zoom_mode != ZOOM_OFF) {
        // The parked directory list no longer matches the disk; it is read
        // again when zoom mode ends, never while the members are listed.
        reread_directory_after_zoom();
        if (moved) return;
    } else if (moved) {
        log_directory(current_dir_text.c_str());
        if (current_pos >= entry_count) current_pos = 0;
        return;
    }
    char fcb[11];
    parse_to_fcb(fcb, answer);
    std::memcpy(entry.name, fcb, sizeof entry.name);
    store_put(entry);
    sort_list(entry_count);
}
