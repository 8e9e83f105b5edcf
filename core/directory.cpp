// Logging a drive, directory and mask; the scan that fills the list and
// the sort that orders it by the 11 name bytes.
#include "core/directory.h"

#include <cstring>

#include "core/errors.h"
#include "core/names.h"
#include "core/state.h"
#include "core/store.h"
#include "platform/dos.h"

// Turns a typed path into a logged drive, directory and mask, then refills the file list from it.
// log_directory selects the drive and directory first, since scan_directory searches by mask
// alone. The scan fills store slots from 0 up, and sort_list reorders those slots in place using
// the count it returned.
char find_pattern[11] = {};

int log_directory(const char* spec) {
    // Taken before any directory change, while current_dir_text still names the directory being
    // left.
    if (spec[0] == '.' && spec[1] == '.') parse_to_fcb(find_pattern, last_component(current_dir_text.c_str()));

    const int typed_drive = drive_of_path(spec);
    const int drive = typed_drive >= 0 ? typed_drive : current_drive;
    if (typed_drive >= 0) {
        if (!dos_drive_valid(drive)) {
            warn(ERR_INVALID_DRIVE);
            return 1;
        }
        dos_select_drive(drive);
        spec += 2;
    }

    std::string mask = "*.*";
    if (spec[0] != '\0') {
        std::string work = spec;
        cut_to_directory(work);
        const int directory = is_directory(work);
        cut_trailing_separator(work);
        if (directory != 0) dos_change_dir(work.c_str());
        // Equal lengths mean all of spec was a directory, so the mask stays "*.*". "SUB\*.TXT" is
        // cut to "SUB" and gives "*.TXT"; "SUB\" is also shortened, but its last component is
        // empty.
        if (work.size() != std::strlen(spec)) {
            mask = last_component(spec);
            if (mask.empty()) mask = "*.*";
        }
    }
    if (drive < 0 || drive > 25) return 1;

    current_drive = drive;
    const char letter = static_cast<char>('A' + drive);
    drive_mask_text = std::string(1, letter) + ":" + mask;
    std::string path;
    dos_get_current_dir(drive, path);
    current_dir_text = std::string(1, letter) + ":\\" + path;

    // The scan only adds to the total it is handed.
    dir_total_k = 0;
    tagged_bytes = 0;
    tagged_k1 = 0;
    tagged_k2 = 0;
    entry_count = scan_directory(mask.c_str(), MAX_ENTRIES, &dir_total_k);
    sort_list(entry_count);
    return 0;
}

int scan_directory(const char* mask, int max, int32_t* total) {
    char pattern[11];
    if (parse_to_fcb(pattern, mask) != 0) return 0;
    store_set_slot(0);
    int count = 0;
    DosDirEntry found;
    int status = dos_fcb_search_first(pattern, ATTR_ANY_ENTRY, found);
    while (status == DOS_OK && count < max) {
        store_set_slot(count);
        store_put(listed_entry(found));
        store_put_aliased(found.aliased);
        if (total != nullptr) *total += size_in_k(found.size, 2);
        ++count;
        status = dos_fcb_search_next(found);
    }
    // Status is still DOS_OK only if one more entry was found after the last slot was filled;
    // exactly max entries give no warning.
    if (status == DOS_OK && count >= max) warn(ERR_TOO_MANY_FILES, max);
    return count;
}

void sort_list(int count) {
    int gap = 1;
    while (gap <= count) gap = 3 * gap + 1;
    // Steps back to the largest gap not above count: for 100 the loop stops at 121, giving passes
    // of 40, 13, 4 and 1. A count of 0 gives gap 0 and no pass.
    gap /= 3;
    // Each pass sinks slot i into a row that is already in order, so the
    // first pair in order ends it: the pairs below it cannot swap.
    for (; gap > 0; gap /= 3)
        for (int i = gap; i < count; ++i)
            for (int j = i - gap; j >= 0 && store_compare_names(j, j + gap) > 0; j -= gap) store_swap(j, j + gap);
}
