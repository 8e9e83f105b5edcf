// 'D' deletes the shown entry, 'E' erases the tagged or the untagged files.
// A directory is emptied of its files (one level, never into a
// subdirectory) and removed only when nothing else is left in it.
#include "fileops/delete.h"

#include <cstring>
#include <string>

#include "core/commands.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/state.h"
#include "core/store.h"
#include "core/tagging.h"
#include "fileops/file_run.h"
#include "fileops/held_directory.h"
#include "platform/dos.h"

namespace {

// "*.*" as the FCB parser gives it: every name, every extension.
inline constexpr char ALL_NAMES[11] = {'?', '?', '?', '?', '?', '?', '?', '?', '?', '?', '?'};
// What the FCB delete (13h) removes besides normal files.
inline constexpr uint8_t FILE_SEARCH = ATTR_HIDDEN | ATTR_SYSTEM;

bool agreed() { return read_answer_key() == 'Y'; }

// A 'Y' to a question about the held directory `shown`: the directory must
// still be the one its path leads to, or the command ends.
bool agreed_on(const HeldDirectory& held, const char* shown) {
    if (!agreed()) return false;
    held.still_there(shown);
    return true;
}

// The DOS current directory's own name, as DOS shows it.
std::string current_dir_name() {
    std::string path;
    dos_get_current_dir(-1, path);
    return last_component(path.c_str());
}

// "." and "..", and anything else that starts with two dots.
bool is_dot_name(const std::string& name) { return name[0] == '.' && (name.size() == 1 || name[1] == '.'); }

// The attribute byte a delete cleared, to be put back when the delete fails.
// `name` is the entry's in the held directory, reached through the hold
// from there (or with `up` from the directory being emptied), never
// through the logged directory's path again, which may lead elsewhere by
// now.
struct ClearedAttributes {
    std::string name;
    uint8_t original = 0;
    bool cleared = false;

    void restore(const char* up = "") {
        if (!cleared) return;
        cleared = false;
        const std::string path = up + name;
        if (dos_set_attr(path.c_str(), original & ATTR_SETTABLE) != DOS_OK) warn(ERR_CANT_RESET_ATTR);
    }
};

// Clears the attributes of a read-only entry so DOS lets it go, noting the
// whole byte for the way back.
int clear_attributes(const std::string& name, uint8_t original, ClearedAttributes& undo) {
    if (dos_set_attr(name.c_str(), 0) != DOS_OK) {
        warn(ERR_CANT_RESET_ATTR);
        return 1;
    }
    undo.original = original;
    undo.cleared = true;
    return 0;
}

// Deletes the file `name` of the logged directory, a read-only one with
// its attributes cleared first. 0 when it is gone.
int remove_file(const std::string& name, const DosDirEntry& found, bool read_only, ClearedAttributes& undo) {
    if (read_only && clear_attributes(name, found.attr, undo) != 0) return 1;
    if (dos_delete(name.c_str()) == DOS_OK) return 0;
    undo.restore();
    warn(ERR_CANT_ERASE, name.c_str());
    return 1;
}

// A link goes as a link: it is never entered, and what it points to keeps
// its files and its attributes. 0 when it is gone.
int remove_link(const std::string& name, bool directory) {
    if ((directory ? dos_rmdir(name.c_str()) : dos_delete(name.c_str())) == DOS_OK) return 0;
    warn(ERR_CANT_ERASE, name.c_str());
    return 1;
}

// Empties and removes the directory `name` of the logged directory. 0 when
// it is gone; 1 when it stays (declined, something left, or the removal
// failed, which has been reported). A failed change of directory abandons
// the command once the attributes are back.
int remove_directory(const std::string& name, const DosDirEntry& found, bool read_only, ClearedAttributes& undo) {
    if (read_only && clear_attributes(name, found.attr, undo) != 0) return 1;
    if (dos_change_dir(name.c_str()) != DOS_OK) {
        undo.restore();
        abandon(ERR_CANT_CHDIR, name.c_str());
    }
    const int left = clear_directory();
    if (dos_change_dir("..") != DOS_OK) {
        undo.restore("..\\");
        abandon(ERR_CANT_CHDIR, "..");
    }
    if (left != 0) {
        undo.restore();
        return 1;
    }
    if (cpcdos41) {
        // The host keeps no directory cache, so the disk reset (0Dh) has
        // nothing to flush; the logged directory is made current again,
        // which it is, held, as long as its path still leads to it (a
        // change to it by its DOS name could land on another entry).
        dos_select_drive(current_drive);
        if (dos_held_dir_unchanged() == 0) {
            undo.restore();
            abandon(ERR_CANT_CHDIR, current_dir_text.c_str());
        }
    }
    if (dos_rmdir(name.c_str()) != DOS_OK) {
        undo.restore();
        warn(ERR_CANT_ERASE, name.c_str());
        return 1;
    }
    return 0;
}

// Takes a deleted entry out of the list and its size out of the totals.
void drop_from_list(FileEntry& entry, int position) {
    store_set_slot(position);
    set_tag_state(entry, TAG_PROCESSED);
    dir_total_k -= size_in_k(entry.size, 2);
    --entry_count;
    if (position < entry_count) store_move(position, position + 1, entry_count - position);
}

}   // namespace

int find_listed_entry(const FileEntry& entry, int position, DosDirEntry& found) {
    const std::string name = entry_name_text(entry);
    if (dos_find_first(name.c_str(), ATTR_ANY_ENTRY, found) != DOS_OK) return 0;
    if (std::memcmp(found.fcb, entry.name, sizeof found.fcb) != 0) return 0;
    if (((found.attr ^ entry.attr) & ATTR_DIRECTORY) != 0) return 0;
    // An alias stays with its host name for the whole run and goes to no
    // other name: reached as an alias, it is the host name it was listed
    // from. The same text reached otherwise is another host name, one that
    // now shows it as itself, or the alias of another name now that the
    // host name listed under it is gone.
    return found.aliased == store_aliased(position) ? 1 : 0;
}

int clear_directory() {
    HeldDirectory held(current_dir_name().c_str());
    DosDirEntry found;
    if (dos_fcb_search_first(ALL_NAMES, FILE_SEARCH, found) == DOS_OK) {
        scr_printf("\n\aDirectory contains files. Delete all files? ");
        if (!agreed_on(held, current_dir_name().c_str())) return 1;
        // The host deletes exactly the entries its search lists, by their
        // host names: read-only files and directories stay, a link goes as
        // a link, and nothing the listing does not show is touched.
        dos_fcb_delete(ALL_NAMES, FILE_SEARCH);
    }
    int left = 0;
    for (int status = dos_fcb_search_first(ALL_NAMES, ATTR_ANY_ENTRY, found); status == DOS_OK;
         status = dos_fcb_search_next(found)) {
        if (found.name[0] == '.') continue;
        warn(ERR_CANT_ERASE, found.name);
        left = 1;
    }
    return left;
}

int delete_entry(FileEntry& entry, int ask, int position) {
    HeldDirectory held(current_dir_text.c_str());
    const std::string name = entry_name_text(entry);
    const bool directory = (entry.attr & ATTR_DIRECTORY) != 0;
    if (directory) {
        ask = 1;
        if (is_dot_name(name)) {
            warn(ERR_ERASE_DOTS);
            return 0;
        }
    }
    if (ask != 0) {
        scr_printf("  Delete %s? ", directory ? "directory" : "file");
        if (!agreed_on(held, current_dir_text.c_str())) return 0;
    }

    // Only the entry the list shows is ever deleted: when its name now leads
    // elsewhere, or nowhere, nothing is touched.
    DosDirEntry found;
    if (find_listed_entry(entry, position, found) == 0) {
        warn(ERR_CANT_ERASE, name.c_str());
        return 0;
    }
    const bool read_only = ((entry.attr | found.attr) & ATTR_READ_ONLY) != 0;
    if (read_only) {
        scr_printf("\a  R/O. Delete? ");
        if (!agreed_on(held, current_dir_text.c_str())) return 0;
    }

    ClearedAttributes undo;
    undo.name = name;
    if (dos_is_link(name.c_str()) != 0) {
        if (remove_link(name, directory) != 0) return 0;
    } else if (!directory) {
        if (remove_file(name, found, read_only, undo) != 0) return 0;
    } else if (remove_directory(name, found, read_only, undo) != 0) {
        return 0;
    }
    drop_from_list(entry, position);
    return 1;
}

void delete_command(FileEntry& entry) { delete_entry(entry, 1, current_pos); }

namespace {

// 'E' without questions takes a file with the attributes the list holds
// and the name it shows, and asks the host only to delete it: the delete
// refuses what it must not remove (a name that shows another entry now, a
// directory, a file made read-only since). Then, and for every file that
// needs a question, 'D's way looks at the entry again and reports.
int erase_entry(FileEntry& entry, int ask, int position) {
    if (ask == 0 && (entry.attr & ATTR_READ_ONLY) == 0 &&
        dos_delete_listed(entry_name_text(entry).c_str(), store_aliased(position)) == DOS_OK) {
        drop_from_list(entry, position);
        return 1;
    }
    return delete_entry(entry, ask, position);
}

}   // namespace

void erase_command(FileEntry&) {
    HeldDirectory held(current_dir_text.c_str());
    scr_printf("\n  Erase tagged or untagged files (T/U)? ");
    const int which = read_answer_key();
    if (which != 'T' && which != 'U') return;
    scr_printf("\n  Do you wish to be prompted (Y/N/A)? ");
    const int prompted = read_answer_key();
    if (prompted != 'Y' && prompted != 'N') return;
    held.still_there(current_dir_text.c_str());
    const int ask = prompted == 'Y' ? 1 : 0;
    scr_newline();

    FileEntry entry;
    const FileRun run;
    for (int i = 0; i < entry_count;) {
        store_get(entry, i);
        if (check_abort() != 0) return;
        const bool tagged = entry.tag == 1;
        const bool selected = (entry.attr & ATTR_DIRECTORY) == 0 && (which == 'T' ? tagged : !tagged);
        if (!selected) {
            ++i;
            continue;
        }
        scr_printf("Deleting --> %c:%-8.8s.%3.3s  ", drive_mask_text[0], entry.name, entry.name + 8);
        // A deleted entry's successor moves into position i.
        if (erase_entry(entry, ask, i) != 1) ++i;
        scr_newline();
    }
}
