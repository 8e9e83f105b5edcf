// State shared by the files of the platform layer: the drive table, the
// directory listings with their DOS names, path resolution, attribute and
// date mapping. Nothing outside platform/ includes this header.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/rules/dos_attributes.h"
#include "platform/rules/dos_dates.h"
#include "platform/rules/dos_names.h"

inline constexpr int DRIVE_COUNT = 26;

// A directory is known by device, inode and birth time, so a new directory
// that reuses the inode of a removed one starts without the aliases of the
// old one.
struct DirKey {
    dev_t dev = 0;
    ino_t ino = 0;
    int64_t born_sec = 0;   // 0 where the host keeps no birth time
    uint32_t born_nsec = 0;
    bool operator<(const DirKey& o) const {
        return std::tie(dev, ino, born_sec, born_nsec) < std::tie(o.dev, o.ino, o.born_sec, o.born_nsec);
    }
    bool operator==(const DirKey& o) const {
        return std::tie(dev, ino, born_sec, born_nsec) == std::tie(o.dev, o.ino, o.born_sec, o.born_nsec);
    }
};

// One drive letter. `root` is the canonical host path of its root ("/" or a
// path without trailing slash); `cwd` holds the host names of the current
// directory's components below the root (the logical path, as DOS keeps it).
struct Drive {
    bool mapped = false;
    std::string root;
    int root_fd = -1;   // the root, held open for the run (O_PATH)
    DirKey root_key;    // and its identity
    std::vector<std::string> cwd;
    bool capped = false;       // a capacity was set (0 is a full drive)
    uint64_t capacity = 0;     // bytes, when capped; else only the host's free space counts
    bool used_known = false;   // `used` is valid (capacity drives only)
    uint64_t used = 0;         // bytes stored under the root
};

extern Drive drives[DRIVE_COUNT];
extern int current_drive_index;

// Host path of a logical position on a drive.
std::string host_path(int drive, const std::vector<std::string>& comps);
// The non-empty components of a host path, split at each '/'.
std::vector<std::string> split_host(const std::string& path);
std::string host_path(int drive, const std::vector<std::string>& comps, const std::string& name);

// Reads TOLVANE_DRIVE_<L> and TOLVANE_DRIVE_<L>_SIZE and the host working
// directory; 0, or 1 with a message in `error`.
int drives_init(std::string& error);
// Bytes stored under a capacity drive's root (walks the tree when unknown).
uint64_t drive_used_bytes(int drive);
void drive_forget_usage(int drive);

// ---- Names ---------------------------------------------------------------

// The identity of `name` relative to `fd` with `flags` (AT_EMPTY_PATH for
// the fd itself), from host_stat.
bool dir_key(int fd, const char* name, int flags, DirKey& key);

inline constexpr uint8_t KIND_FILE = 0;
inline constexpr uint8_t KIND_DIR = 1;
inline constexpr uint8_t KIND_DOTS = 2;

// Whether a directory entry is listed, and as what: regular files and
// directories, links to them (`link` set); not dangling links, devices or
// outputs still being written. `type` is the readdir entry type
// (DT_UNKNOWN makes it look).
bool listable_entry(int dir_fd, const char* name, unsigned char type, uint8_t& kind, uint8_t& link);

// ---- Aliases ---------------------------------------------------------------

// The memory of a directory, or nullptr when none of its names had an alias
// yet (most directories never need one).
AliasMemory* memory_of(const DirKey& key, bool create);
// Aliases are kept per directory for the whole run; these drop them, for
// a fresh start and for a directory that was removed.
void forget_aliases();
void forget_directory_aliases(const DirKey& key);

// ---- The name index ---------------------------------------------------------

// One entry of a listing part.
struct ListEntry {
    uint32_t host;   // offset of the zero-terminated host name in Listing::names
    char fcb[11];    // the DOS name in FCB form (the alias for names that need one)
    uint8_t kind;    // KIND_FILE, KIND_DIR, KIND_DOTS
    uint8_t link;    // 1 for a symbolic link (listed as what it points to)
};

// A search reads a directory in parts of this many entries (doubling up to
// the larger figure), so a part stays small however big the directory.
inline constexpr size_t LISTING_PART = 2048;
inline constexpr size_t LISTING_PART_MAX = 16384;

// Part of the listable entries of one host directory in byte order of host
// names, "." and ".." in their byte-order places: the part that follows a
// given name; `more` says that entries follow its last.
struct Listing {
    bool more = false;
    std::string names;   // host names of `entries`, each zero-terminated
    std::vector<ListEntry> entries;

    const char* host_of(const ListEntry& e) const { return names.data() + e.host; }
};

class NameIndex;
struct OpenedDir;

// The names of the open directory `dir_fd` (whose identity is `known`,
// when the caller knows it): read once, then kept up to date by the host's
// change notices (inotify) and by the program's own changes (note_added,
// note_removed); where the host gives no notices, read again whenever the
// directory's time stamps say it may have changed. nullptr when the
// directory cannot be read.
std::shared_ptr<NameIndex> name_index(int dir_fd, const DirKey* known = nullptr);
std::shared_ptr<NameIndex> name_index(const OpenedDir& dir);
// For the life of one, the host's change notices are read at the first
// look-up only (they nest): the look-ups of one service, moments apart,
// all see what changed behind the program's back until it began, as one
// look-up would, without asking the host again for notices each time.
// Nothing in one may wait or let the program's own work go on between
// its look-ups.
class NoticesOnce {
public:
    NoticesOnce();
    ~NoticesOnce();
    NoticesOnce(const NoticesOnce&) = delete;
    NoticesOnce& operator=(const NoticesOnce&) = delete;
};
// Called just before the program itself changes the directory of `index`
// (nullptr: no index): a quiet directory, not watched so far, is watched
// from here on where that pays, so that its index outlives the program's
// own changes.
void watch_before_change(NameIndex* index);
// The program's own change of a listed name, applied at once to the index
// the directory has now (the one given, or the one it was read into since):
// a name it created (a file, a directory, one moved in) or removed. Its
// notice, when it comes, changes nothing more.
void note_added(NameIndex& index, const std::string& name, uint8_t kind, uint8_t link);
void note_removed(NameIndex& index, const std::string& name);
// The host showed that the index the directory has now is out of date (a
// name it lists is gone, during a run): it is read again at its next use.
void found_out_of_date(NameIndex& index);
// What the index lists for the host name `name`: false when it lists no
// such name.
bool listed_kind(const NameIndex& index, const std::string& name, uint8_t& kind, uint8_t& link);
// Up to `count` entries after the host name `after` ("" for the first).
std::shared_ptr<const Listing> listing_part(const NameIndex& index, const std::string& after, size_t count);
// The DOS name that the listed host name `host` shows, in FCB form; false
// when the directory lists no such name.
bool shown_fcb(const NameIndex& index, const std::string& host, char fcb[11]);
// The first part of the listing of an open directory, and the part of up
// to `count` entries after `after`: listing_part of its index.
std::shared_ptr<const Listing> get_listing(int dir_fd);
std::shared_ptr<const Listing> get_listing_after(int dir_fd, const std::string& after, size_t count);
// Forgets every index (a fresh start).
void forget_listings();

// ---- Directory handles ------------------------------------------------------

// A directory held open as an O_PATH descriptor: owned, or borrowed from
// the drive table or a held directory (then never closed here).
class DirFd {
public:
    DirFd() = default;
    static DirFd owned(int fd);
    static DirFd borrowed(int fd);
    DirFd(DirFd&& o) noexcept;
    DirFd& operator=(DirFd&& o) noexcept;
    DirFd(const DirFd&) = delete;
    DirFd& operator=(const DirFd&) = delete;
    ~DirFd() { reset(); }
    void reset();
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    bool owns() const { return own_; }
    // The descriptor, no longer closed here (a borrowed one is duplicated).
    int release();

private:
    int fd_ = -1;
    bool own_ = false;
};

// A directory reached from its drive's root by handle.
struct OpenedDir {
    DirFd fd;
    // Reached through a link that leads out of the drive: it may be read,
    // but nothing in it may be created, changed or removed.
    bool outside = false;
    // Its identity, where that is known without asking the host (a drive's
    // root, a held directory).
    bool keyed = false;
    DirKey key;
    // Reached through a held directory, whose path may lead elsewhere by
    // now: nothing in it is reached through a path text.
    bool held = false;
};

// Opens the logical directory `comps` (host names below the root) of
// `drive`: in runs of components by openat2 with RESOLVE_BENEATH and
// RESOLVE_NO_SYMLINKS, or, where a link lies on the way or the host has no
// openat2, one component at a time with a Walk. With `use_holds` a held
// directory on the way is started from instead of its path, and what its
// hold learnt holds below it too (a way out of the drive). 0 or an errno.
int open_dir(int drive, const std::vector<std::string>& comps, OpenedDir& out, bool use_holds = true);
// One level down: `dir` is `comps` without its last component, open; then
// it is `comps`.
int open_subdir(int drive, const std::vector<std::string>& comps, OpenedDir& dir);

// A walk from a drive's root, one component at a time, each opened
// relative to the directory before it with O_NOFOLLOW. A link met on the
// way is read and its text walked the same way (".." goes back up the
// walk), so a link inside the drive leads where the host would lead it and
// one that leaves the drive is noticed as it leaves.
class Walk {
public:
    explicit Walk(int drive);
    int enter(const std::string& name);
    // Opens the entry `name` of the directory reached with `flags`; a link
    // is followed by the walk, so `out` is never a link, and it is opened
    // where the link leads only while that stays inside the drive (outside
    // it the host follows the link: check outside() before any change).
    int open_entry(const std::string& name, int flags, int& out);
    // Follows the entry `name` as open_entry does without opening it: the
    // walk ends in the directory that holds what it leads to, and `last`
    // is that entry's name there.
    int find_entry(const std::string& name, std::string& last);
    bool outside() const { return outside_; }
    int fd() const;
    DirFd take();
    // Starts again where `other` has arrived: the directories on its way
    // (borrowed, so `other` must outlive this walk) and whether it left
    // the drive.
    void continue_from(const Walk& other);

private:
    bool read_link(const std::string& name, std::string& target) const;
    int follow(const std::string& name, const std::string& target, bool whole, std::string* last = nullptr);
    int enter_part(const std::string& part);

    int drive_;
    std::vector<DirFd> chain_;   // the root first, then each directory entered
    bool outside_ = false;
    int links_ = 0;
};

// A walk to the logical directory `comps` of `drive`: from the held
// directory that lies on the way, along the way its hold took, else from
// the root. 0 or an errno.
int walk_to_dir(int drive, const std::vector<std::string>& comps, Walk& walk);

// Called by each service between its checks and its change (test hook).
void before_act();
// Drops every held directory: an abandoned command leaves none held.
void release_all_holds();
// A run of a mass operation (dos_begin_run) looks at the directories it
// works in once between two waits for the user: the number of that look,
// never 0, during a run, else 0. Every wait for a key starts a new look.
uint64_t run_look();
void end_run_look();

// ---- Paths -----------------------------------------------------------------

// A DOS path resolved against the drive table. `dir` is the logical
// directory that holds the last component, and `at` that directory, open:
// every look-up and every change of the entry goes through it. `name` is
// the host name of the last component when it exists, empty when the path
// names `dir` itself (a root, "." or ".." or a trailing separator). `dots`
// is 1 or 2 when the last component was "." or "..".
struct Resolved {
    int drive = 0;
    bool explicit_drive = false;
    std::vector<std::string> dir;
    OpenedDir at;
    std::shared_ptr<NameIndex> names;   // the index of `at` the last component was looked up in
    std::string name;
    std::string last;   // last component as typed ("" when none)
    bool exists = false;
    int dots = 0;
    bool dots_at_root = false;   // "." or ".." named in a drive's root
};

// Resolves all but the last component (which must be directories) and
// looks the last one up. Returns DOS_OK or DOSERR_PATH_NOT_FOUND; a last
// component that does not exist is not an error (exists = false).
int resolve_path(const char* path, Resolved& r);
// stat of the resolved entry (following a link) or, when `name` is empty,
// of the directory itself.
int resolved_stat(const Resolved& r, struct stat& st);
// A path text for reading an entry of the open directory `at` with a call
// that takes only paths (extended attributes): the host path while it fits
// the host's limit and is sure to lead to `at`, else the directory's
// descriptor in /proc.
std::string entry_path(int drive, const std::vector<std::string>& dir, const OpenedDir& at, const std::string& name);
// Looks a typed name up in an open host directory: the one host name it
// matches case-insensitively, else by DOS name (aliases). Wildcards never
// match. A DOS name that matches several host names matches none
// (`ambiguous`, when given, is then set, and `ambiguous_name` notes it);
// a text that is no DOS name names the host name it is exactly. `used`,
// when given, receives the directory's index.
bool lookup_component(const OpenedDir& dir, const std::string& typed, std::string& host,
                      std::shared_ptr<NameIndex>* used = nullptr, bool* ambiguous = nullptr);
// The component that the latest path resolution found to match several
// host names ("" when it found none such).
extern std::string ambiguous_name;
// lookup_component in the directory that `was` is (or was) the index of,
// as that directory holds its names now.
bool lookup_again(const NameIndex& was, const std::string& typed, std::string& host);
// ---- Attributes and dates ------------------------------------------------------

// DOS attributes of the entry `name` (after links) of the directory `dir`
// of `drive`, open as `at`, from its stat data; the extended attribute is
// read by the name in the open directory where the host can, else through
// entry_path.
uint8_t host_attributes(int drive, const std::vector<std::string>& dir, const OpenedDir& at, const std::string& name,
                        const struct stat& st);
// Hidden and system alone: the extended attribute or the name, no stat.
uint8_t host_hidden_system(int drive, const std::vector<std::string>& dir, const OpenedDir& at, const std::string& name,
                           bool is_dir);
// Sets read-only, hidden, system and archive on the open entry `fd`, a
// file or directory opened for reading or writing, or with `path_only` an
// O_PATH descriptor (an entry the program may not read); `name` gives the
// defaults, `known` its stat when the caller has it. 0 or a DOS error.
int set_fd_attributes(int fd, const std::string& name, uint8_t attr, const struct stat* known = nullptr,
                      bool path_only = false);
// set_fd_attributes for a file the program has just made, open for
// reading or writing, whose stat is `st` and which holds no extended
// attribute yet: none is read.
int set_new_file_attributes(int fd, const std::string& name, uint8_t attr, const struct stat& st);
// Adds the archive bit after a write (only where the extended attribute
// holds the bits; without it archive is the default already).
void mark_archive(int fd);
void pack_dos_time(const timespec& t, uint16_t& time, uint16_t& date);
bool unpack_dos_time(uint16_t time, uint16_t date, timespec& t);

// ---- Files and console ---------------------------------------------------------

// The host's monotonic clock in nanoseconds: for intervals, never a date.
int64_t monotonic_ns();
void close_all_handles();
// The host descriptor of a DOS handle, or -1.
int host_fd(int handle);
void reset_searches();
// Puts the terminal back in the mode the program found it in (signal safe).
void console_restore_terminal();
// After SIGCONT: raw mode again, and the key reader shows the current
// line again (signal safe).
void console_continued();
// After SIGWINCH: the window's size is read again when next asked (signal safe).
void console_window_changed();
// On a terminal, moves to the start of a new line unless already there.
void console_end_line();
int console_init();
void memory_init();
// Reads the test seam TOLVANE_TEST_CHUNK_DELAY.
void files_init();
void ems_init();
void printer_reset();
// One line on standard error: a setting that cannot be used is ignored.
void warn_setting(const std::string& what);
// Removes the temporary file of every output not yet committed (signal
// safe): the clean-up of SIGTERM, SIGHUP and a fatal end.
void remove_partial_file();
// Between these two (they nest) SIGTERM, SIGHUP, SIGINT and SIGQUIT wait:
// one that arrives is taken at the release, so its clean-up never sees
// half a change of the table of outputs. No host call unless one came.
void hold_ending_signals();
void release_ending_signals();
// Removes the file that teaches the shell escape's shell EXIT (signal safe).
void remove_shell_files();
// The reader of standard output went away: the program ends, quietly, as
// SIGPIPE ends a filter, once the partial file and the shell escape's file
// are gone and the terminal is restored.
[[noreturn]] void end_without_reader();
