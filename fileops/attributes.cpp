// 'Y' sets one attribute combination, built from the answer, on every
// tagged file.
#include <string>

#include "core/commands.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/state.h"
#include "core/store.h"
#include "core/tagging.h"
#include "fileops/delete.h"
#include "fileops/held_directory.h"
#include "platform/dos.h"

namespace {

// The attribute byte an answer to 'Y' stands for: archive unless the answer
// holds an A, plus H, R and S as named; every other character is ignored,
// so "None" gives archive alone.
uint8_t attributes_from_answer(const char* answer) {
    uint8_t value = ATTR_ARCHIVE;
    for (const char* c = answer; *c != '\0'; ++c) {
        switch (ascii_upper(*c)) {
        case 'A': value = static_cast<uint8_t>(value & ~ATTR_ARCHIVE); break;
        case 'H': value |= ATTR_HIDDEN; break;
        case 'R': value |= ATTR_READ_ONLY; break;
        case 'S': value |= ATTR_SYSTEM; break;
        default: break;
        }
    }
    return value;
}

}   // namespace

void attributes_command(FileEntry&) {
    char answer[READ_LINE_SIZE];
    HeldDirectory held(current_dir_text.c_str());
    scr_printf("  Attributes to set (A,H,S,R or None)? ");
    if (prompt_line(answer) != 0) return;
    held.still_there(current_dir_text.c_str());
    const uint8_t value = attributes_from_answer(answer);

    FileEntry entry;
    for (int i = 0; i < entry_count; ++i) {
        store_get(entry, i);
        if (check_abort() != 0) return;
        if (entry.tag != 1) continue;
        scr_printf("\nSetting --> %c: %-8.8s.%3.3s to %s  ", drive_mask_text[0], entry.name, entry.name + 8, answer);
        // Archive alone cleared: the file keeps its other bits.
        const uint8_t attributes =
            value != 0 ? value : static_cast<uint8_t>(entry.attr & ATTR_SETTABLE & ~ATTR_ARCHIVE);
        const std::string name = entry_name_text(entry);
        DosDirEntry found;
        if (find_listed_entry(entry, i, found) == 0 || dos_set_attr(name.c_str(), attributes) != DOS_OK) {
            warn(ERR_CANT_RESET_ATTR);
        } else {
            // What the disk now holds, which is what the next scan shows.
            uint8_t now = attributes;
            if (dos_get_attr(name.c_str(), now) != DOS_OK) now = attributes;
            entry.attr = static_cast<uint8_t>((entry.attr & ~ATTR_SETTABLE) | (now & ATTR_SETTABLE));
        }
        set_tag_state(entry, TAG_PROCESSED);
    }
    scr_newline();
}
