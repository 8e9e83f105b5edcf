// State shared by the files of the platform layer: the drive table, the
// directory listings with their DOS names, path resolution, attribute and
// date mapping. Nothing outside platform/ includes this header.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dos.h"

inline constexpr int DRIVE_COUNT = 26;

// One drive letter. `root` is the canonical host path of its root ("/" or a
// path without trailing slash); `cwd` holds the host names of the current
// directory's components below the root (the logical path, as DOS keeps it).
struct Drive {
    bool mapped = false;
    std::string root;
    std::vector<std::string> cwd;
    uint64_t capacity = 0;     // bytes; 0 = only the host's free space counts
    bool used_known = false;   // `used` is valid (capacity drives only)
    uint64_t used = 0;         // bytes stored under the root
};

extern Drive drives[DRIVE_COUNT];
extern int current_drive_index;

// Host path of a logical position on a drive.
std::string host_path(int drive, const std::vector<std::string>& comps);
std::string host_path(int drive, const std::vector<std::string>& comps, const std::string& name);

// Reads TOLVANE_DRIVE_<L> and TOLVANE_DRIVE_<L>_SIZE and the host working
// directory; 0, or 1 with a message in `error`.
int drives_init(std::string& error);
// Bytes stored under a capacity drive's root (walks the tree when unknown).
uint64_t drive_used_bytes(int drive);
void drive_forget_usage(int drive);

// ---- Names ---------------------------------------------------------------

// Characters that a DOS file name may hold besides letters and digits.
bool dos_name_char(unsigned char c);
// 1 to 8 name characters, optionally '.' and 1 to 3 extension characters.
bool is_dos_name(const std::string& host);
// Upper-cases ASCII letters only.
std::string upper_ascii(const std::string& text);
std::string lower_ascii(const std::string& text);
// NAME.EXT -> 11-character FCB form, space padded.
void shown_to_fcb(const std::string& shown, char fcb[11]);
// Cuts a typed name to DOS form as the FCB parser does: the name up to the
// first dot (8 characters kept), the extension up to the next dot (3
// kept); a blank ends the name. With `wild`, '*' fills its part with '?'
// and '?' is kept. Returns false for an empty name or a refused character.
bool cut_to_fcb(const std::string& typed, char fcb[11], bool wild);
// FCB form -> NAME.EXT without padding.
std::string fcb_to_shown(const char fcb[11]);

// One entry of a host directory as the DOS layer lists it.
struct ListEntry {
    std::string host;   // host name ("." and ".." for the two dot entries)
    char shown[13];     // NAME.EXT shown to DOS, zero terminated
    char fcb[11];       // the same in FCB form
    uint8_t kind;       // KIND_FILE, KIND_DIR, KIND_DOTS
    bool link;          // a symbolic link (listed as what it points to)
};
inline constexpr uint8_t KIND_FILE = 0;
inline constexpr uint8_t KIND_DIR = 1;
inline constexpr uint8_t KIND_DOTS = 2;

// The listable entries of one host directory in byte order of host names,
// with "." and ".." in their byte-order places, and the DOS names.
struct Listing {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    timespec ctime{};
    bool trusted = false;   // may be reused while the directory is unchanged
    std::vector<ListEntry> entries;
    std::unordered_map<std::string, uint32_t> by_upper;   // upper(host) -> first index
    std::unordered_map<std::string, uint32_t> by_shown;   // shown name -> index
};

// Shown names for host names, assigned in byte order (`hosts` sorted).
// `listed` marks the entries that take part; the others get "".
void assign_dos_names(const std::vector<std::string>& hosts, const std::vector<bool>& listed,
                      std::vector<std::string>& shown);

// Listing of a host directory, or nullptr when it cannot be read.
std::shared_ptr<const Listing> get_listing(const std::string& dir);
void forget_listings();

// ---- Paths -----------------------------------------------------------------

// A DOS path resolved against the drive table. `dir` is the logical
// directory that holds the last component; `name` is the host name of the
// last component when it exists, empty when the path names `dir` itself
// (a root, "." or ".." or a trailing separator). `dots` is 1 or 2 when the
// last component was "." or "..".
struct Resolved {
    int drive = 0;
    bool explicit_drive = false;
    std::vector<std::string> dir;
    std::string name;
    std::string last;    // last component as typed ("" when none)
    bool exists = false;
    int dots = 0;
    bool dots_at_root = false;   // "." or ".." named in a drive's root
};

// Resolves all but the last component (which must be directories) and
// looks the last one up. Returns DOS_OK or DOSERR_PATH_NOT_FOUND; a last
// component that does not exist is not an error (exists = false).
int resolve_path(const char* path, Resolved& r);
// Host path of the resolved entry (or of its directory when `name` is empty).
std::string resolved_host(const Resolved& r);
// Looks a typed name up in a host directory: exact host name, lower case,
// then case-insensitively, then by DOS name (aliases). Wildcards never match.
bool lookup_component(const std::string& dir_host, const std::string& typed, std::string& host);
// The lower-case 8.3 host name for a new entry, or "" when the typed text
// is no valid DOS name.
std::string new_host_name(const std::string& typed);
// 1 when the host directory lies inside the drive's root (after links).
bool inside_root(int drive, const std::string& dir_host);

// ---- Attributes and dates ------------------------------------------------------

// DOS attributes of a host entry (after links), from its stat data.
uint8_t host_attributes(const std::string& path, const std::string& name, const struct stat& st);
// Sets read-only, hidden, system and archive; 0 or a DOS error.
int set_host_attributes(const std::string& path, const std::string& name, uint8_t attr);
// Adds the archive bit after a write (only where the extended attribute
// holds the bits; without it archive is the default already).
void mark_archive(int fd);
void pack_dos_time(const timespec& t, uint16_t& time, uint16_t& date);
bool unpack_dos_time(uint16_t time, uint16_t date, timespec& t);
uint32_t clamp_size(int64_t size);

// ---- Files and console ---------------------------------------------------------

void close_all_handles();
void reset_searches();
// Puts the terminal back in the mode it had at start-up (signal safe).
void console_restore_terminal();
int console_init();
int memory_init(std::string& error);
int ems_init(std::string& error);
void printer_reset();
// Removes the registered partial file (signal safe).
void remove_partial_file();
