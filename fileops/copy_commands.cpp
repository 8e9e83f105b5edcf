// 'C' copies the shown entry to a typed file or directory; 'M' (and 'Q'
// through the same loop) handles every tagged entry into a directory.
#include "fileops/copy_commands.h"

#include <cctype>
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
#include "squeeze/squeeze_command.h"

namespace {

std::string upper(const std::string& text) {
    std::string result = text;
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::string drive_dir_text(char letter, const std::string& path) { return std::string(1, letter) + ":\\" + path; }

}   // namespace

const char* resolve_directory(const char* path) {
    static std::string result;
    std::string work = path;
    cut_to_directory(work);
    const char logged = drive_mask_text[0];
    char letter = logged;
    // Whatever stands before a colon is taken as the drive letter here,
    // even where it is no letter: such a drive selects nothing, and the
    // text resolves to no directory of the logged drive.
    if (work.size() >= 2 && work[1] == ':') {
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(work[0])));
        if (letter == logged)
            work.erase(0, 2);
        else
            dos_select_drive(letter - 'A');
    }
    if (work.empty()) {
        result = current_dir_text;
        return result.c_str();
    }
    std::string noted;
    if (letter != logged) dos_get_current_dir(letter - 'A', noted);
    dos_change_dir(work.c_str());
    std::string now;
    dos_get_current_dir(dos_current_drive(), now);
    result = drive_dir_text(letter, now);
    if (letter != logged) dos_change_dir(drive_dir_text(letter, noted).c_str());
    dos_select_drive(current_drive);
    dos_change_dir(current_dir_text.c_str());
    return result.c_str();
}

int is_current_directory(const char* path) {
    // The same text, or another path to the same host directory: another
    // drive mapped onto it, or a link that leads back to it.
    const std::string resolved = resolve_directory(path);
    const bool same = upper(resolved) == upper(current_dir_text) ||
                      dos_same_file(resolved.c_str(), current_dir_text.c_str()) == 1;
    if (zoom_mode == 0) return same ? 1 : 0;
    if (same) zoom_mode = 2;
    return 0;
}

void copy_command(FileEntry& entry) {
    if ((entry.attr & ATTR_DIRECTORY) != 0) return;
    char answer[READ_LINE_SIZE];
    scr_printf("  Copy to (filespec)? ");
    if (prompt_line(answer) != 0) return;
    const int dest_is_current = is_current_directory(answer);
    std::string destination = answer;
    if (is_directory(destination) == 1) join_path(destination, entry_name_text(entry));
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
    mass_apply(MASS_COPY);
    batch.finish();
}

void mass_apply(MassAction action) {
    char answer[READ_LINE_SIZE];
    // Every tagged file is read from the directory held here.
    HeldDirectory held(current_dir_text.c_str());
    scr_printf("\n  Copy to drive? ");
    if (prompt_line(answer) != 0) return;
    const int dest_is_current = is_current_directory(answer);
    held.still_there(current_dir_text.c_str());
    std::string directory = answer;
    if (is_directory(directory) == 0 || (action == MASS_COPY && dest_is_current == 1))
        abandon(ERR_CANNOT_COPY_TO_PATH, directory.c_str());

    FileEntry entry;
    const FileRun run;
    for (int i = 0; i < entry_count; ++i) {
        store_get(entry, i);
        if (check_abort() != 0) break;
        if (entry.tag != 1) continue;
        if (zoom_mode != 0) select_member(entry);
        std::string destination = directory;
        join_path(destination, entry_name_text(entry));
        scr_printf("%s  --> %c:%-8.8s.%3.3s to %s", action == MASS_COPY ? "Copying" : "SQ/USQ", drive_mask_text[0],
                   entry.name, entry.name + 8, action == MASS_COPY ? destination.c_str() : directory.c_str());
        try {
            if (action == MASS_COPY)
                copy_file(entry, destination.c_str(), dest_is_current);
            else if (action == MASS_SQUEEZE)
                squeeze_file(entry, directory.c_str(), dest_is_current);
            else
                unsqueeze_file(entry, directory.c_str(), dest_is_current);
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
