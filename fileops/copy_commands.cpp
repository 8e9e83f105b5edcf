// 'C' copies the shown entry to a typed file or directory; 'M' (and 'Q'
// through the same loop) handles every tagged entry into a directory.
#include "fileops/copy_commands.h"

#include <string>

#include "arc/member.h"
#include "core/commands.h"
#include "core/console.h"
#include "core/directory.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/progress.h"
#include "core/state.h"
#include "core/store.h"
#include "core/tagging.h"
#include "fileops/copy.h"
#include "fileops/file_run.h"
#include "fileops/held_directory.h"
#include "fileops/output_file.h"
#include "platform/dos.h"

namespace {

std::string drive_dir_text(char letter, const std::string& path) { return std::string(1, letter) + ":\\" + path; }

void copy_tagged(const FileEntry& entry, const char* directory, int dest_is_current) {
    std::string destination = directory;
    join_path(destination, entry_name_text(entry).c_str());
    show_mass_line("Copying", entry, destination.c_str());
    copy_file(entry, destination.c_str(), dest_is_current);
}

}   // namespace

std::string resolve_directory(const char* path) {
    std::string work = path;
    cut_to_directory(work);
    const char logged = drive_mask_text[0];
    char letter = logged;
    // Whatever stands before a colon is taken as the drive letter here,
    // even where it is no letter: such a drive selects nothing, and the
    // text resolves to no directory of the logged drive.
    if (work.size() >= 2 && work[1] == ':') {
        letter = ascii_upper(work[0]);
        if (letter == logged)
            work.erase(0, 2);
        else
            dos_select_drive(letter - 'A');
    }
    if (work.empty()) return current_dir_text;
    std::string noted;
    if (letter != logged) dos_get_current_dir(letter - 'A', noted);
    dos_change_dir(work.c_str());
    std::string now;
    dos_get_current_dir(dos_current_drive(), now);
    const std::string result = drive_dir_text(letter, now);
    if (letter != logged) dos_change_dir(drive_dir_text(letter, noted).c_str());
    dos_select_drive(current_drive);
    dos_change_dir(current_dir_text.c_str());
    return result;
}

int is_current_directory(const char* path) {
    // The same text, or another path to the same host directory: another
    // drive mapped onto it, or a link that leads back to it.
    const std::string resolved = resolve_directory(path);
    const bool same = ascii_upper(resolved) == ascii_upper(current_dir_text) ||
                      dos_same_file(resolved.c_str(), current_dir_text.c_str()) == 1;
    return same ? 1 : 0;
}

void reread_directory_after_zoom() {
    if (zoom_mode != ZOOM_OFF) zoom_mode = ZOOM_MEMBERS_DIRECTORY_CHANGED;
}

void copy_command(FileEntry& entry) {
    if ((entry.attr & ATTR_DIRECTORY) != 0) return;
    char answer[READ_LINE_SIZE];
    scr_printf("  Copy to (filespec)? ");
    if (prompt_line(answer) != 0) return;
    const int into_logged = is_current_directory(answer);
    if (into_logged == 1) reread_directory_after_zoom();
    // While zoomed the list shows members: nothing written joins it.
    const int dest_is_current = zoom_mode == ZOOM_OFF ? into_logged : 0;
    std::string destination = answer;
    const int into_directory = is_directory(destination);
    cut_trailing_separator(destination);
    if (into_directory == 1) join_path(destination, entry_name_text(entry).c_str());
    const CopyResult copied = copy_file(entry, destination.c_str(), dest_is_current);
    if (copied == COPY_REFUSED) warn(ERR_NOT_COPIED, destination.c_str());
    if (copied != COPY_DONE) return;
    if (dest_is_current == 1) {
        store_add_file(destination.c_str());
        sort_list(entry_count);
    }
}

void mass_copy_command(FileEntry&) {
    // Durability belongs to the command: the files it replaces take their
    // new content together, after one flush, and all it wrote is on the
    // disk when the prompt comes back.
    OutputBatch batch;
    mass_apply(copy_tagged, MASS_NOT_LOGGED_DIRECTORY);
    batch.finish();
}

void show_mass_line(const char* verb, const FileEntry& entry, const char* target) {
    scr_printf("%s  --> %c:%-8.8s.%3.3s to %s", verb, drive_mask_text[0], entry.name, entry.name + 8, target);
}

void mass_apply(MassFileAction each_file, MassDestination destination) {
    char answer[READ_LINE_SIZE];
    // Every tagged file is read from the directory held here.
    HeldDirectory held(current_dir_text.c_str());
    scr_printf("\n  Copy to drive? ");
    if (prompt_line(answer) != 0) return;
    const int into_logged = is_current_directory(answer);
    if (into_logged == 1) reread_directory_after_zoom();
    const int dest_is_current = zoom_mode == ZOOM_OFF ? into_logged : 0;
    held.still_there(current_dir_text.c_str());
    std::string directory = answer;
    const int into_directory = is_directory(directory);
    cut_trailing_separator(directory);
    if (into_directory == 0 || (destination == MASS_NOT_LOGGED_DIRECTORY && dest_is_current == 1))
        abandon(ERR_CANNOT_COPY_TO_PATH, directory.c_str());

    FileEntry entry;
    const FileRun run;
    for (int i = 0; i < entry_count; ++i) {
        store_get(entry, i);
        if (check_abort() != 0) break;
        if (entry.tag != 1) continue;
        if (zoom_mode != ZOOM_OFF) select_member(entry);
        try {
            each_file(entry, directory.c_str(), dest_is_current);
        } catch (const JobAborted&) {
            // Stopped in the middle of the file, its output gone: the loop
            // ends as when the key came before it, the entry still tagged.
            break;
        }
        scr_newline();
        // The action may have changed the store's current slot.
        store_get(entry, i);
        set_tag_state(entry, TAG_PROCESSED);
    }
    if (dest_is_current == 1) sort_list(entry_count);
}
