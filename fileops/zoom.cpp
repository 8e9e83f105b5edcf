// 'Z': into a directory, or into an ARC archive whose members then take the
// place of the directory list until 'Z' brings the directory back.
#include <cstring>
#include <string>

#include "arc/arc_format.h"
#include "arc/listing.h"
#include "arc/member.h"
#include "core/command_loop.h"
#include "core/commands.h"
#include "core/console.h"
#include "core/directory.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/options.h"
#include "core/state.h"
#include "core/store.h"
#include "core/tagging.h"
#include "core/text_format.h"
#include "platform/dos.h"

namespace {

// Members take slots 0..127; the directory entries they displace wait in
// the top 128 slots, so a list of more than 896 entries cannot be zoomed.
inline constexpr int PARKED_SLOT = MAX_ENTRIES - ARC_MAX_MEMBERS;

void print_zoom_line(const char* archive_name, const FileEntry& entry) {
    char info[64] = "";
    if (option_block.show_timestamps != 0)
        format_text(info, sizeof info, " %8ld C=%d  %s ", static_cast<long>(entry.size), entry.method,
                    date_time_text({.time = entry.time, .date = entry.date}).c_str());
    char extension[5] = {'.', entry.name[8], entry.name[9], entry.name[10], '\0'};
    scr_printf("\n%s:%4d. %c:%-8.8s%s %6ldK %s:%c", archive_name, current_pos + 1, drive_mask_text[0], entry.name,
               extension, static_cast<long>(size_in_k(entry.size, 2)), info, tag_mark(entry));
}

void zoom_loop(const char* archive_name) {
    for (;;) {
        try {
            if (entry_count <= 0) return;
            FileEntry entry;
            store_get(entry, current_pos);
            print_zoom_line(archive_name, entry);
            if (dispatch_command(entry, select_member) != 0) return;
        } catch (const CommandAbandoned&) {
            recover_after_abandon(archive_handle);
        }
    }
}

// The browser state that the members' list sets aside, put back whole
// when the zoom ends; the directory's first entries wait meanwhile in the
// parked slots.
struct ParkedList {
    int entry_count;
    int current_pos;
    int32_t tagged_k1;
    int32_t tagged_k2;
};

ParkedList park_directory_list() {
    const ParkedList parked{entry_count, current_pos, tagged_k1, tagged_k2};
    store_move(PARKED_SLOT, 0, ARC_MAX_MEMBERS);
    tagged_k1 = 0;
    tagged_k2 = 0;
    return parked;
}

void restore_directory_list(const ParkedList& parked) {
    store_move(0, PARKED_SLOT, ARC_MAX_MEMBERS);
    current_pos = parked.current_pos;
    entry_count = parked.entry_count;
    tagged_k1 = parked.tagged_k1;
    tagged_k2 = parked.tagged_k2;
}

void zoom_archive(const std::string& archive_name) {
    if (entry_count + ARC_MAX_MEMBERS > MAX_ENTRIES) {
        warn(ERR_CANT_ZOOM);
        return;
    }
    scr_printf("\nDirectory for %s\n", archive_name.c_str());
    archive_handle = must_open(archive_name.c_str(), 0);

    zoom_mode = ZOOM_MEMBERS;
    const ParkedList parked = park_directory_list();
    entry_count = list_members(archive_handle, archive_name.c_str());
    current_pos = 0;
    zoom_loop(archive_name.c_str());

    restore_directory_list(parked);
    dos_close(archive_handle);
    archive_handle = -1;
    scr_printf("\n\n");
    if (zoom_mode == ZOOM_MEMBERS_DIRECTORY_CHANGED) {
        const std::string directory = current_dir_text;
        log_directory(directory.c_str());
        // A new log starts the list afresh; keep the shown entry in range.
        if (current_pos >= entry_count) current_pos = 0;
    }
    zoom_mode = ZOOM_OFF;
}

}   // namespace

void zoom_command(FileEntry& entry) {
    if ((entry.attr & ATTR_DIRECTORY) != 0) {
        scr_printf("\n\n");
        log_directory(entry_name_text(entry).c_str());
        throw RestartAfterLog{};
    }
    if (std::memcmp(entry.name + 8, "ARC", 3) == 0 || std::memcmp(entry.name + 8, "ARK", 3) == 0)
        zoom_archive(entry_name_text(entry));
}
