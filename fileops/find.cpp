// 'F': moves to the next list entry that matches a name pattern, or walks a
// directory tree depth first, files before subdirectories, and prints a
// "Found -->" line for every file that matches, then the totals.
#include "fileops/find.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "core/commands.h"
#include "core/console.h"
#include "core/directory.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/state.h"
#include "core/store.h"
#include "fileops/copy_commands.h"
#include "platform/dos.h"

namespace {

inline constexpr char ALL_NAMES[12] = "???????????";

inline constexpr int KEY_CTRL_C = 0x03;
inline constexpr int KEY_CTRL_S = 0x13;
inline constexpr int KEY_CTRL_X = 0x18;

// One recorded directory: slot 0 holds the start text as typed, ending in
// a separator, with parent -1; the others a subdirectory's DOS name and the
// slot of the directory it was found in.
struct DirSlot {
    std::string name;
    int parent;
};

// Kept from the start of one disk search to the start of the next, so a
// search that was ended early leaves it behind.
std::vector<DirSlot> dir_table;

char disk_pattern[11];
int dirs_recorded;   // slots in use, the start directory included
int files_searched;
int files_found;
int screen_lines;       // lines shown since the last pause
int depth_below_root;   // components of the directory being searched

// A directory entry that names the directory being searched or one above
// it (a file system mounted inside its own tree; links are passed by
// before this), which would lead the walk round in a circle.
bool leads_back_up(const char* name) {
    std::string above = ".";
    for (int level = 0; level <= depth_below_root; ++level) {
        if (dos_same_file(name, above.c_str()) == 1) return true;
        above = level == 0 ? ".." : above + "\\..";
    }
    return false;
}

void record_directory(const char* name, int parent) {
    dir_table.push_back(DirSlot{name, parent});
    if (++dirs_recorded >= MAX_DIRECTORIES) abandon(ERR_TOO_MANY_DIRS, MAX_DIRECTORIES);
}

[[noreturn]] void end_search() { throw CommandAbandoned{}; }

// The look at the keyboard before each match: ^S holds the output until
// any key; an abort key ends the search.
void poll_match_keys() {
    const int key = console_key_poll();
    if (key == KEY_CTRL_S) {
        read_pause_key();
        return;
    }
    if (is_abort_key(key) == 0) return;
    print_aborted();
    end_search();
}

void show_match(const std::string& path, const char* name) {
    if (++screen_lines > FIND_SCREEN_LINES) {
        scr_printf("Press any key to continue search, ^X to abort.");
        const int key = read_pause_key();
        if (key == KEY_CTRL_C || key == KEY_CTRL_X) end_search();
        screen_lines = 0;
        scr_newline();
    }
    poll_match_keys();
    scr_printf("Found --> %s%s\n", path.c_str(), name);
    ++files_found;
}

// "D:\PATH" -> number of directory components below the drive's root.
int depth_of(const std::string& dos_path) {
    if (dos_path.empty()) return 0;
    int depth = 1;
    for (char c : dos_path)
        if (c == '\\') ++depth;
    return depth;
}

}   // namespace

void find_command(FileEntry&) {
    char answer[READ_LINE_SIZE];
    scr_printf("  Find what? ");
    read_line(answer);
    if (answer[0] == '\0') {
        find_in_list(current_pos + 1);
        return;
    }
    if (any_of_set(PATH_SEPARATORS, answer) >= 0) {
        find_on_disk(answer);
        return;
    }
    // A plain name matches every name that begins with it: AB finds ABC.TXT.
    parse_to_fcb(find_pattern, answer);
    for (char& c : find_pattern)
        if (c == ' ') c = '?';
    find_in_list(0);
}

void find_in_list(int start) {
    FileEntry entry;
    for (int i = start; i < entry_count; ++i) {
        store_get(entry, i);
        if (wildcard_match(find_pattern, entry.name) == 1) {
            current_pos = i;
            return;
        }
    }
}

std::string found_path(int slot) {
    std::vector<int> chain;
    for (int s = slot; s > 0; s = dir_table[static_cast<size_t>(s)].parent) chain.push_back(s);
    std::string path = dir_table[0].name;
    for (auto s = chain.rbegin(); s != chain.rend(); ++s) {
        path += dir_table[static_cast<size_t>(*s)].name;
        path += '\\';
    }
    return path;
}

void search_directory(int parent) {
    const int first = dirs_recorded;
    std::string path;   // found_path(parent), made at the first match
    DosDirEntry found;
    // Names, the directory bit and the link mark are all the walk needs.
    for (int status = dos_fcb_search_first_names(ALL_NAMES, ATTR_ANY_ENTRY, found); status == DOS_OK;
         status = dos_fcb_search_next(found)) {
        // Every entry, so that a key typed while a big directory is read
        // stops the search there and is not left for the command loop.
        if (check_abort() != 0) end_search();
        const std::string name_text = fcb_name_text(found.fcb);
        const char* const name = name_text.c_str();
        if ((found.attr & ATTR_DIRECTORY) != 0) {
            // A link to a directory is never followed, wherever it leads: the
            // walk stays in the tree it was given. Links are known from the
            // search itself; only real subdirectories need the look back up.
            if (found.fcb[0] != '.' && found.is_link == 0 && !leads_back_up(name)) record_directory(name, parent);
            continue;
        }
        ++files_searched;
        if (wildcard_match(disk_pattern, found.fcb) == 0) continue;
        if (path.empty()) path = found_path(parent);
        show_match(path, name);
    }

    // The search of this level is complete before the next level starts one.
    const int last = dirs_recorded;
    ++depth_below_root;
    for (int i = first; i < last; ++i) {
        // A directory that cannot be entered is left out; the walk goes on.
        if (dos_change_dir(dir_table[static_cast<size_t>(i)].name.c_str()) != DOS_OK) continue;
        search_directory(i);
    }
    --depth_below_root;
    dos_change_dir("..");
}

void find_on_disk(const char* spec) {
    scr_printf("\nSearching for \"%s\". Press ^S to pause, ^X to abort.\n", spec);
    screen_lines = 1;

    // The directory part of the answer, and the pattern after it. A last
    // component with a wildcard is always the pattern, even where the first
    // name it matches is a directory; an answer that names a directory, or
    // ends in a separator, searches for every file.
    const char* last = last_component(spec);
    const bool wild = std::strpbrk(last, "?*") != nullptr;
    std::string dir = spec;
    if (wild)
        dir.resize(static_cast<size_t>(last - spec));
    else
        cut_to_directory(dir);
    const char* mask = !wild && dir.size() == std::strlen(spec) ? "*.*" : last;
    parse_to_fcb(disk_pattern, mask[0] != '\0' ? mask : "*.*");

    // Printed paths begin with the directory part as typed, separator
    // included, even where cut_to_directory took the separator off; a
    // typed '/' is printed as the '\' that DOS paths use.
    std::string start(spec, dir.size());
    const char after = spec[dir.size()];
    if (after != '\0' && std::strchr(PATH_SEPARATORS, after) != nullptr) start += after;
    std::replace(start.begin(), start.end(), '/', '\\');
    join_path(start, "");

    const int typed_drive = drive_of_path(dir.c_str());
    const int drive = typed_drive >= 0 ? typed_drive : current_drive;
    const std::string resolved = resolve_directory(dir.c_str());
    // resolve_directory falls back to the drive's current directory when
    // the text names none; the search would then print paths that are not
    // where the files are.
    if (dos_same_file(dir.c_str(), resolved.c_str()) != 1) abandon(ERR_CANT_CHDIR, dir.c_str());

    dir_table.clear();
    dir_table.push_back(DirSlot{start, -1});
    dirs_recorded = 1;
    files_searched = 0;
    files_found = 0;

    // Another drive's current directory is its own; the search gives it back.
    std::string noted;
    if (drive != current_drive) dos_get_current_dir(drive, noted);
    const auto restore = [&] {
        if (drive != current_drive)
            dos_change_dir((std::string(1, static_cast<char>('A' + drive)) + ":\\" + noted).c_str());
        dos_select_drive(current_drive);
        dos_change_dir(current_dir_text.c_str());
    };
    dos_select_drive(drive);
    dos_change_dir(resolved.c_str());
    depth_below_root = depth_of(resolved.size() > 3 ? resolved.substr(3) : std::string());
    try {
        search_directory(0);
    } catch (const CommandAbandoned&) {
        restore();
        throw;
    }
    restore();
    scr_printf("\n%d directories searched, %d files searched, %d files found.\n", dirs_recorded - 1, files_searched,
               files_found);
    dir_table.clear();
}
