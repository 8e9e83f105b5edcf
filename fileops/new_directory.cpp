// '.' makes a directory, and lists it when it is made in the logged one.
#include "core/commands.h"
#include "core/console.h"
#include "core/directory.h"
#include "core/errors.h"
#include "core/state.h"
#include "core/store.h"
#include "fileops/copy_commands.h"
#include "fileops/held_directory.h"
#include "platform/dos.h"

void new_directory_command(FileEntry&) {
    char answer[READ_LINE_SIZE];
    HeldDirectory held(current_dir_text.c_str());
    scr_printf("  New directory name? ");
    if (prompt_line(answer) != 0) return;
    // Decided before the directory exists: a bare name is the logged directory.
    const int into_logged = is_current_directory(answer);
    if (into_logged == 1) reread_directory_after_zoom();
    const int in_current = zoom_mode == ZOOM_OFF ? into_logged : 0;
    held.still_there(current_dir_text.c_str());
    if (dos_mkdir(answer) != DOS_OK) {
        warn(ERR_CANT_MKDIR, answer);
        return;
    }
    if (in_current != 1) return;
    store_add_file(answer);
    sort_list(entry_count);
}
