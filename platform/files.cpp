// File services on DOS paths: handles as small numbers over host file
// descriptors, create/open/read/write with the drive capacity, outputs
// written under a temporary name until they are complete, delete, rename
// that never replaces, attributes, dates, directories. Every change goes
// through the directory that the path resolved to, held open, and the
// entry is opened without following it (a link is followed by the walk,
// inside the drive only), so what was checked is what is changed.
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <cerrno>
#include <cstring>

#include "platform/host_calls.h"
#include "platform/platform_internal.h"
#include "platform/test_hooks.h"

namespace {

// DOS gives handles 0-4 to its standard devices; files start at 5.
constexpr int FIRST_HANDLE = 5;
constexpr int MAX_HANDLES = 64;

struct Handle {
    int fd = -1;
    int drive = 0;
    bool archive_marked = false;   // archive bit set after the first write
    // Kept here so that reads and writes need no lseek or fstat: the file
    // position, and the file's length as far as this handle has seen it.
    int64_t pos = 0;
    int64_t size = 0;
    int write_error = 0;   // why the last short write fell short (dos_write_error)
    // A file opened for reading only: its time stamps as it was opened,
    // before this handle read it (which may move the access time), and
    // which file it is.
    bool stamps_known = false;
    timespec atime{}, mtime{};
    dev_t dev = 0;
    ino_t ino = 0;
    // And where it was found: its host name and the index of its directory.
    std::string host_name;
    std::shared_ptr<NameIndex> found_in;
    // An output (dos_create_output): written as `temp` in the directory
    // `dir_fd` until it is committed under `final_name`, or, `unnamed`, as
    // a file without any name (O_TMPFILE) that takes its name only then.
    // `temp` is "" for every other file; the signal handler reads it.
    int dir_fd = -1;
    bool dir_borrowed = false;   // `dir_fd` is a drive's root, held for the run: never closed here
    char temp[NAME_MAX + 1] = "";
    bool unnamed = false;
    std::string final_name;
    std::shared_ptr<NameIndex> names;   // of `dir_fd`, when it is the directory the output was named in
    std::string path;                   // the DOS path it was created as
    // An output over an old file: the old file's length, owner and
    // permission bits (writable for the owner), which carry over.
    bool replaces = false;
    int64_t old_size = 0;
    uid_t old_uid = 0;
    gid_t old_gid = 0;
    mode_t mode = 0;
};

Handle handles[MAX_HANDLES];

// The test seam TOLVANE_TEST_CHUNK_DELAY=<ms>: every read, write and
// in-kernel copy of a file waits that long first, so that a test on a
// terminal can land a key in the middle of a long job; 0 when unset.
int64_t chunk_delay_ns = 0;

void chunk_delay() {
    if (chunk_delay_ns == 0)
        return;
    timespec t{time_t(chunk_delay_ns / 1'000'000'000), long(chunk_delay_ns % 1'000'000'000)};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// Holds SIGTERM, SIGHUP, SIGINT and SIGQUIT back while the table of
// outputs changes, so that the handler that removes them never sees half
// an entry.
class SignalsHeld {
public:
    SignalsHeld() { hold_ending_signals(); }
    ~SignalsHeld() { release_ending_signals(); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

Handle* handle_of(int handle) {
    int i = handle - FIRST_HANDLE;
    if (i < 0 || i >= MAX_HANDLES || handles[i].fd < 0)
        return nullptr;
    return &handles[i];
}

int take_handle(int fd, int drive, int& handle, int64_t size = 0) {
    for (int i = 0; i < MAX_HANDLES; ++i) {
        if (handles[i].fd < 0) {
            handles[i] = Handle{};
            handles[i].fd = fd;
            handles[i].drive = drive;
            handles[i].size = size;
            handle = FIRST_HANDLE + i;
            return DOS_OK;
        }
    }
    close(fd);
    return DOSERR_TOO_MANY_FILES;
}

bool read_only(const struct stat& st) {
    return !(st.st_mode & S_IWUSR);
}

// A host error of a write, a flush or a close as DOS names it: no room,
// or a write that failed.
int write_error_of(int err) {
    return err == ENOSPC || err == EDQUOT ? DOSERR_DISK_FULL : DOSERR_WRITE_FAULT;
}

// The same for a link or rename that gives an output its name: no room
// for the name, or the name refused.
int naming_error_of(int err) {
    return err == ENOSPC || err == EDQUOT ? DOSERR_DISK_FULL : DOSERR_ACCESS_DENIED;
}

// The entry a DOS path names, which must exist (else `missing`) and be a
// name in a directory (not a root, "." or "..", nor the directory itself).
int existing_entry(const char* path, Resolved& r, int missing = DOSERR_FILE_NOT_FOUND) {
    int rc = resolve_path(path, r);
    if (rc != DOS_OK)
        return rc;
    if (!r.exists)
        return missing;
    if (r.name.empty())
        return DOSERR_ACCESS_DENIED;
    return DOS_OK;
}

bool same_directory(int a, int b) {
    struct stat sa, sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A walk to the resolved directory, for following a link found in it: it
// must arrive at the same directory, or the tree changed under the program.
int walk_to(const Resolved& r, Walk& walk) {
    if (int rc = walk_to_dir(r.drive, r.dir, walk); rc != 0)
        return rc;
    return walk.outside() || !same_directory(walk.fd(), r.at.fd.get()) ? ENOENT : 0;
}

// Opens the entry `name` of the resolved directory with `flags` (O_NOFOLLOW
// is added): the entry itself, or, for a link, what the link leads to.
// `outside` is set when the link leads out of the drive (the caller
// changes nothing then). 0 or an errno.
int open_entry(const Resolved& r, const std::string& name, int flags, int& fd, bool& outside) {
    outside = r.at.outside;
    fd = openat(r.at.fd.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        return 0;
    if (errno != ELOOP || r.at.outside)
        return errno;
    Walk walk(r.drive);
    if (int rc = walk_to(r, walk); rc != 0)
        return rc;
    int rc = walk.open_entry(name, flags, fd);
    outside = walk.outside();
    return rc;
}

// What a change needs: the open entry, a file or directory inside the
// drive. The descriptor is closed again on refusal.
int open_for_change(const Resolved& r, const std::string& name, int flags, int& fd, struct stat& st) {
    bool outside = false;
    int err = open_entry(r, name, flags | O_NONBLOCK | O_NOCTTY, fd, outside);
    if (err == EACCES && (flags & O_ACCMODE) == O_RDONLY)
        err = open_entry(r, name, O_PATH, fd, outside);   // attributes only: no read access needed
    if (err != 0)
        return err == ENOENT ? DOSERR_FILE_NOT_FOUND : DOSERR_ACCESS_DENIED;
    if (outside || fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        close(fd);
        fd = -1;
        return DOSERR_ACCESS_DENIED;
    }
    return DOS_OK;
}

void account(int drive, int64_t change) {
    Drive& d = drives[drive];
    if (!d.used_known)
        return;
    if (change < 0)
        d.used -= std::min(d.used, uint64_t(-change));
    else
        d.used += uint64_t(change);
}

// DOS refuses to remove or rename a directory that is a drive's current
// directory or lies above it: the drive would be left nowhere.
// Drives that share a root share their directories too.
bool holds_current_dir(int drive, const std::vector<std::string>& comps) {
    for (const Drive& d : drives) {
        if (!d.mapped || d.root != drives[drive].root)
            continue;
        if (d.cwd.size() >= comps.size() && std::equal(comps.begin(), comps.end(), d.cwd.begin()))
            return true;
    }
    return false;
}

// The source a file is created as a copy of: by its DOS name, or the file
// open as `handle` (for reading).
struct CopyOf {
    const char* name = nullptr;
    int handle = -1;
};

// Whether `typed`, looked up where the copied file is, names that file:
// its host name then.
bool names_the_source(const CopyOf& copy_of, const std::string& typed, std::string& host) {
    std::string named;
    if (copy_of.name) {
        Resolved src;
        if (existing_entry(copy_of.name, src) != DOS_OK || !lookup_component(src.at, typed, named) ||
            named != src.name)
            return false;
        host = src.name;
        return true;
    }
    const Handle* h = handle_of(copy_of.handle);
    if (!h || !h->found_in || !lookup_again(*h->found_in, typed, named) || named != h->host_name)
        return false;
    host = h->host_name;
    return true;
}

// The entry a file created as `path` is written to, and its host name:
// the existing entry's; for a copy of a file under that file's own DOS
// name, the source's host name; else the typed name cut to DOS form in
// lower case.
int file_target(const char* path, const CopyOf& copy_of, Resolved& r, std::string& name) {
    const NoticesOnce one_reading;
    int rc = resolve_path(path, r);
    if (rc != DOS_OK)
        return rc;
    if (r.dots || (r.exists && r.name.empty()))
        return DOSERR_ACCESS_DENIED;
    if (r.exists) {
        name = r.name;
        return DOS_OK;
    }
    if (!r.last.empty() && names_the_source(copy_of, r.last, name))
        return DOS_OK;
    name = has_wildcard(r.last) ? std::string() : new_host_name(r.last);
    return name.empty() ? DOSERR_PATH_NOT_FOUND : DOS_OK;
}

int create_at(const Resolved& r, const std::string& name, uint8_t attr, int& handle) {
    if (r.at.outside)
        return DOSERR_ACCESS_DENIED;
    watch_before_change(r.names.get());
    before_act();
    int64_t old_size = 0;
    int fd = -1;
    if (!r.exists) {
        fd = openat(r.at.fd.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 && r.names)
            note_added(*r.names, name, KIND_FILE, 0);
    }
    if (r.exists || (fd < 0 && errno == EEXIST)) {
        struct stat st;
        if (open_for_change(r, name, O_RDWR, fd, st) != DOS_OK)
            return DOSERR_ACCESS_DENIED;
        if (!S_ISREG(st.st_mode) || read_only(st) || ftruncate(fd, 0) != 0) {
            close(fd);
            return DOSERR_ACCESS_DENIED;
        }
        old_size = st.st_size;
    }
    if (fd < 0)
        return errno == ENOENT ? DOSERR_PATH_NOT_FOUND : DOSERR_ACCESS_DENIED;
    account(r.drive, -old_size);
    // A created file carries archive, as on DOS; a refused extended
    // attribute leaves the defaults, which already show archive.
    set_fd_attributes(fd, name, uint8_t((attr & (ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM)) | ATTR_ARCHIVE));
    return take_handle(fd, r.drive, handle);
}

// Ends a batch of outputs that was not settled (the program ends, or a
// command was abandoned without settling it): what waits is removed, the
// old files kept.
void drop_output_batch();

void close_dir(const Handle& h) {
    if (!h.dir_borrowed)
        close(h.dir_fd);
}

// An output that is not committed is never kept: its temporary file goes,
// and the name it was to take keeps what it held before.
void discard_output(Handle& h) {
    SignalsHeld held;
    close(h.fd);
    if (h.temp[0] != '\0')
        unlinkat(h.dir_fd, h.temp, 0);
    account(h.drive, -h.size);
    close_dir(h);
    h = Handle{};
}

bool is_output(const Handle& h) {
    return h.temp[0] != '\0' || h.unnamed;
}

void close_handle(Handle& h) {
    if (is_output(h)) {
        discard_output(h);
        return;
    }
    close(h.fd);
    h = Handle{};
}

}   // namespace

void files_init() {
    chunk_delay_ns = 0;
    const char* text = getenv("TOLVANE_TEST_CHUNK_DELAY");
    if (!text || !*text)
        return;
    char* end = nullptr;
    errno = 0;
    const unsigned long ms = strtoul(text, &end, 10);
    if (!isdigit(static_cast<unsigned char>(text[0])) || *end != 0 || errno != 0 || ms > 60'000) {
        warn_setting(std::string("TOLVANE_TEST_CHUNK_DELAY=") + text + ": not a number of milliseconds");
        return;
    }
    chunk_delay_ns = int64_t(ms) * 1'000'000;
}

void close_all_handles() {
    release_all_holds();
    drop_output_batch();
    for (Handle& h : handles)
        if (h.fd >= 0)
            close_handle(h);
}

void dos_close_all_except(int keep) {
    release_all_holds();
    drop_output_batch();
    for (int i = 0; i < MAX_HANDLES; ++i)
        if (handles[i].fd >= 0 && FIRST_HANDLE + i != keep)
            close_handle(handles[i]);
}

int dos_create(const char* path, uint8_t attr, int& handle) {
    return dos_create_copy(path, nullptr, attr, handle);
}

int dos_create_copy(const char* path, const char* source, uint8_t attr, int& handle) {
    handle = -1;
    Resolved r;
    std::string name;
    int rc = file_target(path, CopyOf{source}, r, name);
    return rc != DOS_OK ? rc : create_at(r, name, attr, handle);
}

int dos_open(const char* path, int mode, int& handle) {
    handle = -1;
    if (mode < 0 || mode > 2)
        return DOSERR_ACCESS_DENIED;
    Resolved r;
    int rc = existing_entry(path, r);
    if (rc != DOS_OK)
        return rc;
    static const int flags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    int fd = -1;
    struct stat st;
    if (mode == 0) {
        // Reading may follow a link wherever it leads.
        fd = openat(r.at.fd.get(), r.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOENT ? DOSERR_FILE_NOT_FOUND : DOSERR_ACCESS_DENIED;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            return DOSERR_ACCESS_DENIED;
        }
    } else {
        before_act();
        rc = open_for_change(r, r.name, flags[mode], fd, st);
        if (rc != DOS_OK)
            return rc;
        if (!S_ISREG(st.st_mode) || read_only(st)) {
            close(fd);
            return DOSERR_ACCESS_DENIED;
        }
    }
    // The handle keeps O_NONBLOCK, taken so that no open waits on a FIFO
    // swapped in: on the regular file it is, it changes nothing.
    rc = take_handle(fd, r.drive, handle, st.st_size);
    if (rc == DOS_OK && mode == 0) {
        Handle& h = *handle_of(handle);
        h.stamps_known = true;
        h.atime = st.st_atim;
        h.mtime = st.st_mtim;
        h.dev = st.st_dev;
        h.ino = st.st_ino;
        h.host_name = r.name;
        h.found_in = r.names;
    }
    return rc;
}

int dos_close(int handle) {
    Handle* h = handle_of(handle);
    if (!h)
        return DOSERR_INVALID_HANDLE;
    if (is_output(*h)) {
        discard_output(*h);
        return DOS_OK;
    }
    int rc = close(h->fd);
    *h = Handle{};
    return rc == 0 ? DOS_OK : DOSERR_ACCESS_DENIED;
}

long dos_read(int handle, void* buffer, size_t count) {
    Handle* h = handle_of(handle);
    if (!h)
        return -1;
    chunk_delay();
    size_t done = 0;
    while (done < count) {
        ssize_t n = read(h->fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            h->pos += int64_t(done);
            return done ? long(done) : -1;
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    h->pos += int64_t(done);
    return long(done);
}

// How much of `count` bytes at the handle's position fits on its drive:
// only growth of the file counts against a drive's capacity.
static size_t room_for(const Handle& h, size_t count) {
    const Drive& d = drives[h.drive];
    if (!d.capped)
        return count;
    uint64_t used = drive_used_bytes(h.drive);
    uint64_t room = d.capacity > used ? d.capacity - used : 0;
    uint64_t end = uint64_t(h.size) + room;
    uint64_t pos = uint64_t(h.pos);
    if (pos + count <= end)
        return count;
    return end > pos ? size_t(end - pos) : 0;
}

// After `done` bytes went in at the handle's position: the position, the
// length, the drive's use and the archive bit.
static void note_written(Handle& h, size_t done) {
    h.pos += int64_t(done);
    if (h.pos > h.size) {
        account(h.drive, h.pos - h.size);
        h.size = h.pos;
    }
    if (done && !h.archive_marked) {
        mark_archive(h.fd);
        h.archive_marked = true;
    }
}

long dos_write(int handle, const void* buffer, size_t count) {
    Handle* h = handle_of(handle);
    if (!h)
        return -1;
    chunk_delay();
    const size_t fits = room_for(*h, count);
    int error = fits < count ? DOSERR_DISK_FULL : 0;
    size_t done = 0;
    while (done < fits) {
        ssize_t n = write(h->fd, static_cast<const char*>(buffer) + done, fits - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = write_error_of(errno);
            break;
        }
        done += size_t(n);
    }
    if (done < count)
        h->write_error = error;
    // A full disk is a short write, as on DOS; so is a failure after some
    // bytes went in.
    if (done == 0 && error == DOSERR_WRITE_FAULT)
        return -1;
    note_written(*h, done);
    return long(done);
}

int dos_write_error(int handle) {
    const Handle* h = handle_of(handle);
    return h ? h->write_error : 0;
}

long dos_copy_chunk(int from, int to, size_t count, bool& full) {
    full = false;
    Handle* src = handle_of(from);
    Handle* h = handle_of(to);
    if (!src || !h)
        return -1;
    chunk_delay();
    const size_t allowed = room_for(*h, count);
    const ssize_t n = host_copy_range(src->fd, h->fd, allowed);
    if (n < 0) {
        if (errno == ENOSPC || errno == EDQUOT) {
            full = true;
            h->write_error = DOSERR_DISK_FULL;
            return 0;
        }
        return -1;   // across file systems, say, or a read or write error
    }
    src->pos += n;
    if (size_t(n) == allowed && allowed < count) {
        // Room ran out before the chunk did: full when the source has more.
        char probe;
        full = pread(src->fd, &probe, 1, off_t(src->pos)) > 0;
        if (full)
            h->write_error = DOSERR_DISK_FULL;
    }
    note_written(*h, size_t(n));
    return long(n);
}

int64_t dos_file_length(int handle) {
    Handle* h = handle_of(handle);
    return h ? h->size : -1;
}

int64_t dos_seek(int handle, int64_t offset, int whence) {
    Handle* h = handle_of(handle);
    if (!h || whence < 0 || whence > 2)
        return -1;
    static const int how[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t pos = lseek(h->fd, off_t(offset), how[whence]);
    if (pos < 0)
        return -1;
    h->pos = int64_t(pos);
    return h->pos;
}

namespace {

// Deletes the resolved entry, a file or a link (to a file, with
// `files_only`; else to anything).
int delete_resolved(const Resolved& r, bool files_only) {
    const int dir = r.at.fd.get();
    struct stat st;
    if (fstatat(dir, r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return DOSERR_FILE_NOT_FOUND;
    if (r.at.outside)
        return DOSERR_ACCESS_DENIED;
    watch_before_change(r.names.get());
    before_act();
    // A link goes as a link: what it points to is not changed, so a
    // read-only target does not keep the link.
    struct stat target;
    if (S_ISLNK(st.st_mode) ? files_only && fstatat(dir, r.name.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode)
                            : S_ISDIR(st.st_mode) || read_only(st))
        return DOSERR_ACCESS_DENIED;
    if (unlinkat(dir, r.name.c_str(), 0) != 0)
        return DOSERR_ACCESS_DENIED;
    if (r.names)
        note_removed(*r.names, r.name);
    if (!S_ISLNK(st.st_mode))
        account(r.drive, -int64_t(st.st_size));
    return DOS_OK;
}

}   // namespace

int dos_delete(const char* path) {
    Resolved r;
    int rc = existing_entry(path, r);
    if (rc != DOS_OK)
        return rc;
    if (has_wildcard(r.last))
        return DOSERR_FILE_NOT_FOUND;
    return delete_resolved(r, false);
}

int dos_delete_listed(const char* path, uint8_t aliased) {
    Resolved r;
    int rc = existing_entry(path, r);
    if (rc != DOS_OK)
        return rc;
    char typed[11], shown[11];
    if (has_wildcard(r.last) || !r.names || !cut_to_fcb(r.last, typed, false) ||
        !shown_fcb(*r.names, r.name, shown) || memcmp(typed, shown, sizeof typed) != 0 ||
        !same_upper_text(r.name, fcb_to_shown(shown)) != (aliased != 0))
        return DOSERR_FILE_NOT_FOUND;
    return delete_resolved(r, true);
}

int dos_rename(const char* from, const char* to) {
    Resolved a, b;
    int rc = existing_entry(from, a);
    if (rc != DOS_OK)
        return rc;
    rc = resolve_path(to, b);
    if (rc != DOS_OK)
        return rc;
    // Two letters may share a host file system; DOS still refuses.
    if (b.drive != a.drive)
        return DOSERR_NOT_SAME_DEVICE;
    if (b.exists)
        return DOSERR_ACCESS_DENIED;   // the new name is taken (any case, or an alias)
    std::string name = has_wildcard(b.last) ? std::string() : new_host_name(b.last);
    if (name.empty())
        return DOSERR_PATH_NOT_FOUND;
    std::vector<std::string> moved = a.dir;
    moved.push_back(a.name);
    struct stat st;
    if (resolved_stat(a, st) == 0 && S_ISDIR(st.st_mode) && holds_current_dir(a.drive, moved))
        return DOSERR_ACCESS_DENIED;
    if (a.at.outside || b.at.outside)
        return DOSERR_ACCESS_DENIED;
    watch_before_change(a.names.get());
    watch_before_change(b.names.get());
    before_act();
    if (host_rename_noreplace(a.at.fd.get(), a.name.c_str(), b.at.fd.get(), name.c_str()) != 0) {
        // Where the host cannot promise not to replace, nothing is renamed.
        if (errno == EXDEV)
            return DOSERR_NOT_SAME_DEVICE;
        return errno == ENOENT ? DOSERR_FILE_NOT_FOUND : DOSERR_ACCESS_DENIED;
    }
    uint8_t kind = S_ISDIR(st.st_mode) ? KIND_DIR : KIND_FILE, link = 0;
    if (a.names) {
        listed_kind(*a.names, a.name, kind, link);
        note_removed(*a.names, a.name);
    }
    if (b.names)
        note_added(*b.names, name, kind, link);
    return DOS_OK;
}

int dos_get_attr(const char* path, uint8_t& attr) {
    attr = 0;
    Resolved r;
    int rc = resolve_path(path, r);
    if (rc != DOS_OK)
        return rc;
    if (!r.exists || (r.name.empty() && !r.dots) || (r.dots && r.dots_at_root))
        return DOSERR_FILE_NOT_FOUND;
    struct stat st;
    if (resolved_stat(r, st) != 0)
        return DOSERR_FILE_NOT_FOUND;
    attr = r.dots ? ATTR_DIRECTORY : host_attributes(r.drive, r.dir, r.at, r.name, st);
    return DOS_OK;
}

int dos_alias_host_name(const char* path, std::string& host) {
    Resolved r;
    char shown[11];
    if (resolve_path(path, r) != DOS_OK || r.name.empty() || !r.names || !shown_fcb(*r.names, r.name, shown))
        return DOSERR_FILE_NOT_FOUND;
    if (same_upper_text(r.name, fcb_to_shown(shown)))
        return DOSERR_FILE_NOT_FOUND;   // the host name is the DOS name
    host = r.name;
    return DOS_OK;
}

int dos_set_attr(const char* path, uint8_t attr) {
    Resolved r;
    int rc = existing_entry(path, r);
    if (rc != DOS_OK)
        return rc;
    if (r.at.outside)
        return DOSERR_ACCESS_DENIED;
    // Attributes 0 are what callers set before deleting or replacing a
    // read-only entry. A link needs none of that (it goes as a link), so
    // its target keeps its bits.
    struct stat st;
    if (attr == 0 && fstatat(r.at.fd.get(), r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return DOS_OK;
    before_act();
    int fd;
    rc = open_for_change(r, r.name, O_RDONLY, fd, st);
    if (rc != DOS_OK)
        return rc;
    const bool path_only = (fcntl(fd, F_GETFL) & O_PATH) != 0;
    rc = set_fd_attributes(fd, r.name, attr, &st, path_only);
    close(fd);
    return rc;
}

int dos_get_file_time(int handle, DosStamp& stamp) {
    stamp = DosStamp{};
    Handle* h = handle_of(handle);
    struct stat st;
    if (!h || fstat(h->fd, &st) != 0)
        return DOSERR_INVALID_HANDLE;
    pack_dos_time(st.st_mtim, stamp.time, stamp.date);
    return DOS_OK;
}

int dos_set_file_time(int handle, DosStamp stamp) {
    Handle* h = handle_of(handle);
    if (!h)
        return DOSERR_INVALID_HANDLE;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    if (!unpack_dos_time(stamp.time, stamp.date, times[1]))
        return DOSERR_ACCESS_DENIED;
    return futimens(h->fd, times) == 0 ? DOS_OK : DOSERR_ACCESS_DENIED;
}

int dos_copy_file_time(int from_handle, int to_handle) {
    Handle* from = handle_of(from_handle);
    Handle* to = handle_of(to_handle);
    if (!from || !to)
        return DOSERR_INVALID_HANDLE;
    timespec times[2] = {from->atime, from->mtime};
    struct stat st;
    if (!from->stamps_known) {
        if (fstat(from->fd, &st) != 0)
            return DOSERR_INVALID_HANDLE;
        times[0] = st.st_atim;
        times[1] = st.st_mtim;
    }
    return futimens(to->fd, times) == 0 ? DOS_OK : DOSERR_ACCESS_DENIED;
}

int dos_mkdir(const char* path) {
    Resolved r;
    int rc = resolve_path(path, r);
    if (rc != DOS_OK)
        return rc;
    if (r.exists)
        return DOSERR_ACCESS_DENIED;
    std::string name = has_wildcard(r.last) ? std::string() : new_host_name(r.last);
    if (name.empty())
        return DOSERR_PATH_NOT_FOUND;
    if (r.at.outside)
        return DOSERR_ACCESS_DENIED;
    watch_before_change(r.names.get());
    before_act();
    if (mkdirat(r.at.fd.get(), name.c_str(), 0777) != 0)
        return errno == ENOENT ? DOSERR_PATH_NOT_FOUND : DOSERR_ACCESS_DENIED;
    if (r.names)
        note_added(*r.names, name, KIND_DIR, 0);
    return DOS_OK;
}

int dos_rmdir(const char* path) {
    Resolved r;
    int rc = existing_entry(path, r, DOSERR_PATH_NOT_FOUND);
    if (rc != DOS_OK)
        return rc;
    const int dir = r.at.fd.get();
    struct stat link_st, st;
    if (fstatat(dir, r.name.c_str(), &link_st, AT_SYMLINK_NOFOLLOW) != 0 || fstatat(dir, r.name.c_str(), &st, 0) != 0 ||
        !S_ISDIR(st.st_mode))
        return DOSERR_PATH_NOT_FOUND;
    if (r.at.outside)
        return DOSERR_ACCESS_DENIED;
    watch_before_change(r.names.get());
    before_act();
    if (S_ISLNK(link_st.st_mode)) {   // removing a link never touches what it points to
        if (unlinkat(dir, r.name.c_str(), 0) != 0)
            return DOSERR_ACCESS_DENIED;
        if (r.names)
            note_removed(*r.names, r.name);
        return DOS_OK;
    }
    std::vector<std::string> comps = r.dir;
    comps.push_back(r.name);
    if (holds_current_dir(r.drive, comps))
        return DOSERR_ACCESS_DENIED;
    DirKey key;
    bool known = dir_key(dir, r.name.c_str(), AT_SYMLINK_NOFOLLOW, key);
    if (unlinkat(dir, r.name.c_str(), AT_REMOVEDIR) != 0)
        return DOSERR_ACCESS_DENIED;
    if (r.names)
        note_removed(*r.names, r.name);
    if (known)
        forget_directory_aliases(key);   // its names are gone with it
    return DOS_OK;
}

int dos_same_file(const char* a, const char* b) {
    const NoticesOnce one_reading;
    Resolved ra, rb;
    if (resolve_path(a, ra) != DOS_OK || resolve_path(b, rb) != DOS_OK || !ra.exists || !rb.exists)
        return 0;
    struct stat sa, sb;
    if (resolved_stat(ra, sa) != 0 || resolved_stat(rb, sb) != 0)
        return 0;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
}

int host_fd(int handle) {
    Handle* h = handle_of(handle);
    return h ? h->fd : -1;
}

int dos_same_file_handle(int handle, const char* path) {
    Handle* h = handle_of(handle);
    Resolved r;
    if (!h || resolve_path(path, r) != DOS_OK || !r.exists)
        return 0;
    struct stat sa, sb;
    if (h->stamps_known) {
        sa.st_dev = h->dev;
        sa.st_ino = h->ino;
    } else if (fstat(h->fd, &sa) != 0) {
        return 0;
    }
    if (resolved_stat(r, sb) != 0)
        return 0;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
}

int dos_is_link(const char* path) {
    Resolved r;
    if (resolve_path(path, r) != DOS_OK || !r.exists || r.name.empty())
        return 0;
    struct stat st;
    return fstatat(r.at.fd.get(), r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode) ? 1 : 0;
}

// ---- Outputs ------------------------------------------------------------------

namespace {

constexpr char TEMP_PREFIX[] = ".tolvane-";
constexpr size_t TEMP_PREFIX_LENGTH = sizeof TEMP_PREFIX - 1;
constexpr size_t TEMP_TAG_LENGTH = 6;   // letters and digits that make the name unique

std::function<void()> output_half_made_hook;

bool temp_tag_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

// ".tolvane-", six letters or digits, '-', and as much of the final name as
// fits a host name, not cut inside a UTF-8 sequence.
void make_temp_name(const std::string& final_name, char temp[NAME_MAX + 1]) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Drawn from the host's random source once a run, then stirred for
    // each name (splitmix64): names no other run repeats, without a host
    // call a file. A name taken all the same is met by O_EXCL.
    static uint64_t state = 0;
    if (state == 0)
        state = host_random_seed(monotonic_ns());
    uint64_t mix = (state += 0x9E3779B97F4A7C15ull);
    mix = (mix ^ (mix >> 30)) * 0xBF58476D1CE4E5B9ull;
    mix = (mix ^ (mix >> 27)) * 0x94D049BB133111EBull;
    mix ^= mix >> 31;
    unsigned char random[TEMP_TAG_LENGTH];
    for (unsigned char& c : random) {
        c = static_cast<unsigned char>(mix);
        mix = mix >> 8 | mix << 56;
    }
    memcpy(temp, TEMP_PREFIX, TEMP_PREFIX_LENGTH);
    size_t n = TEMP_PREFIX_LENGTH;
    for (unsigned char c : random)
        temp[n++] = digits[c % 36];
    temp[n++] = '-';
    size_t keep = std::min(final_name.size(), size_t(NAME_MAX) - n);
    while (keep > 0 && keep < final_name.size() && (static_cast<unsigned char>(final_name[keep]) & 0xC0) == 0x80)
        --keep;
    memcpy(temp + n, final_name.data(), keep);
    temp[n + keep] = '\0';
}

// The resolved directory, for an output written in it: a drive's root is
// borrowed (it is held for the run), any other directory held by a copy.
DirFd output_dir(const Resolved& r) {
    if (r.at.fd.get() == drives[r.drive].root_fd)
        return DirFd::borrowed(r.at.fd.get());
    return DirFd::owned(fcntl(r.at.fd.get(), F_DUPFD_CLOEXEC, 0));
}

// Where an output replacing the existing entry `name` of the resolved
// directory is written: that directory, or, for a link, the directory of
// the file it leads to, found by the walk (never outside the drive). `name`
// becomes the replaced file's name there; `old` is its stat; `followed`
// says whether a link was followed.
int output_place(const Resolved& r, std::string& name, DirFd& dir, struct stat& old, bool& followed) {
    followed = false;
    struct stat st;
    if (fstatat(r.at.fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? DOSERR_FILE_NOT_FOUND : DOSERR_ACCESS_DENIED;
    if (!S_ISLNK(st.st_mode)) {
        if (!S_ISREG(st.st_mode))
            return DOSERR_ACCESS_DENIED;
        old = st;
        dir = output_dir(r);
        return dir.valid() ? DOS_OK : DOSERR_TOO_MANY_FILES;
    }
    followed = true;
    Walk walk(r.drive);
    std::string last;
    if (walk_to(r, walk) != 0 || walk.find_entry(name, last) != 0 || walk.outside() ||
        fstatat(walk.fd(), last.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(old.st_mode))
        return DOSERR_ACCESS_DENIED;
    dir = walk.take();
    name = last;
    return dir.valid() ? DOS_OK : DOSERR_TOO_MANY_FILES;
}

}   // namespace

// Whether an unnamed file can be given a name: through its descriptor's
// entry in /proc, which needs no privilege.
bool unnamed_files_linkable() {
    static const int usable = access("/proc/self/fd", X_OK) == 0 ? 1 : 0;
    return usable == 1;
}

// Gives an unnamed output its final name. Where the name was taken in the
// meantime, the output comes in under a temporary name and is then moved
// over it, as a replacement is. 0, or -1 with nothing named.
bool link_by_descriptor = true;

int link_unnamed(int fd, int dir_fd, const char* name) {
    // By the descriptor itself where the program may (it takes the right to
    // search any directory), else through its entry in /proc.
    bool& by_descriptor = link_by_descriptor;
    if (by_descriptor) {
        if (linkat(fd, "", dir_fd, name, AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT && errno != EPERM)
            return -1;
        by_descriptor = false;
    }
    char self[32];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, self, dir_fd, name, AT_SYMLINK_FOLLOW);
}

// DOS_OK, or the error of the link or of the close after it (see
// dos_commit_output).
int name_unnamed(Handle& h) {
    SignalsHeld held;
    if (link_unnamed(h.fd, h.dir_fd, h.final_name.c_str()) == 0) {
        h.unnamed = false;
        if (close(h.fd) != 0) {
            const int rc = write_error_of(errno);
            h.fd = -1;
            unlinkat(h.dir_fd, h.final_name.c_str(), 0);   // the data may not all be there
            return rc;
        }
        h.fd = -1;
        return DOS_OK;
    }
    if (errno != EEXIST)
        return naming_error_of(errno);
    for (int attempt = 0; attempt < 100; ++attempt) {
        make_temp_name(h.final_name, h.temp);
        if (link_unnamed(h.fd, h.dir_fd, h.temp) == 0) {
            h.unnamed = false;
            return DOS_OK;   // named now: the commit moves it over the final name
        }
        if (errno != EEXIST)
            break;
    }
    const int rc = errno == EEXIST ? DOSERR_ACCESS_DENIED : naming_error_of(errno);
    h.temp[0] = '\0';
    return rc;
}

void platform_test_output_half_made(std::function<void()> hook) {
    output_half_made_hook = std::move(hook);
}

void platform_test_link_through_proc(bool through_proc) {
    link_by_descriptor = !through_proc;
}

bool is_output_temp_name(const char* name) {
    if (strncmp(name, TEMP_PREFIX, TEMP_PREFIX_LENGTH) != 0)
        return false;
    const char* tag = name + TEMP_PREFIX_LENGTH;
    for (size_t i = 0; i < TEMP_TAG_LENGTH; ++i)
        if (!temp_tag_char(tag[i]))
            return false;
    return tag[TEMP_TAG_LENGTH] == '-';
}

namespace {

int create_output(const char* path, const CopyOf& copy_of, int& handle, int* replaced_attr, bool again = false) {
    handle = -1;
    if (replaced_attr)
        *replaced_attr = -1;
    Resolved r;
    std::string name;
    int rc = file_target(path, copy_of, r, name);
    if (rc != DOS_OK)
        return rc;
    if (r.at.outside)
        return DOSERR_ACCESS_DENIED;
    DirFd dir;
    struct stat old {};
    bool followed = false;
    if (r.exists) {
        // A file that a link points to is replaced where it lies, so the
        // link stays and shows the new content; only inside the drive.
        rc = output_place(r, name, dir, old, followed);
        if (rc == DOSERR_FILE_NOT_FOUND && r.names && !again) {
            // Gone since a run took the names: a new name after all.
            found_out_of_date(*r.names);
            return create_output(path, copy_of, handle, replaced_attr, true);
        }
        if (rc != DOS_OK)
            return rc == DOSERR_FILE_NOT_FOUND ? DOSERR_ACCESS_DENIED : rc;
        // As a look-up of the path reports them: the file the name leads
        // to, with the name's own defaults.
        if (replaced_attr)
            *replaced_attr = host_attributes(r.drive, r.dir, r.at, r.name, old);
    } else {
        dir = output_dir(r);
        if (!dir.valid())
            return DOSERR_TOO_MANY_FILES;
    }
    if (!followed)
        watch_before_change(r.names.get());
    before_act();
    const int dir_fd = dir.get();
    SignalsHeld held;
    char temp[NAME_MAX + 1] = "";
    int fd = -1;
    // A new file needs no name until it is complete: written unnamed, a
    // run killed outright leaves nothing behind, and it takes its name in
    // one step (linkat) where a named temporary file needs two changes of
    // the directory. It is the cheapest whole-or-nothing way measured: a
    // file of 4 KB made, written and named took 20 us on ext4 against 28
    // for a named one renamed (17 for one created under its final name,
    // which a killed run would leave short), on tmpfs 11 against 11 (8).
    // A file over an old one is named and renamed: a link never replaces.
    // Not on a drive with a capacity, whose use is counted from the names
    // under it.
    if (!r.exists && !drives[r.drive].capped && unnamed_files_linkable())
        fd = host_open_unnamed(dir_fd, 0666);
    const bool unnamed = fd >= 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        make_temp_name(name, temp);
        fd = openat(dir_fd, temp, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return errno == ENOENT ? DOSERR_PATH_NOT_FOUND : DOSERR_ACCESS_DENIED;
    if (output_half_made_hook)
        output_half_made_hook();
    rc = take_handle(fd, r.drive, handle);
    if (rc != DOS_OK) {
        if (!unnamed)
            unlinkat(dir_fd, temp, 0);
        return rc;
    }
    Handle& h = *handle_of(handle);
    // A new file holds no bits of its own: the commit gives them all.
    h.archive_marked = true;
    h.dir_borrowed = !dir.owns();
    h.dir_fd = h.dir_borrowed ? dir.get() : dir.release();
    if (!followed)
        h.names = r.names;
    memcpy(h.temp, temp, sizeof temp);
    h.unnamed = unnamed;
    h.final_name = name;
    h.path = path;
    if (r.exists) {
        h.replaces = true;
        h.old_size = old.st_size;
        h.old_uid = old.st_uid;
        h.old_gid = old.st_gid;
        h.mode = (old.st_mode & 07777) | S_IWUSR;
    }
    return DOS_OK;
}

}   // namespace

int dos_create_output(const char* path, const char* copy_of, int& handle, int* replaced_attr) {
    return create_output(path, CopyOf{copy_of}, handle, replaced_attr);
}

int dos_create_output_of(const char* path, int source, int& handle, int* replaced_attr) {
    return create_output(path, CopyOf{nullptr, source}, handle, replaced_attr);
}

namespace {

// ---- A batch of outputs -------------------------------------------------------

// Outputs over old files that wait, whole under their temporary names, for
// the batch to name them; the table the signal handler reads, and beside
// it what naming them needs.
constexpr size_t WAITING_MAX = 256;
struct Waiting {
    int dir_fd = -1;
    char temp[NAME_MAX + 1] = "";
};
Waiting waiting[WAITING_MAX];
struct WaitingOutput {
    bool dir_borrowed = false;
    std::string final_name;
    std::shared_ptr<NameIndex> names;
    int drive = 0;
    int64_t size = 0;       // of the output
    int64_t old_size = 0;   // of the file it replaces
    dev_t dev = 0;
    std::string path;
};
std::vector<WaitingOutput> waiting_outputs;   // waiting[i] is waiting_outputs[i]
size_t waiting_count = 0;

// A file system the batch wrote to: an open file there, for its flush.
struct Written {
    dev_t dev;
    int fd;
    std::string last_path;   // of the last output named there
    size_t named = 0;        // outputs that took their names there
    // Where the host flushes no whole file system: the directories the
    // names were given in, each flushed at the end instead.
    std::vector<int> dirs;
    std::vector<std::pair<dev_t, ino_t>> dir_ids;
    // And the outputs named there whose data was not flushed yet: each is
    // flushed by its name at the end (its directory in `dirs`, its path).
    struct Unflushed {
        size_t dir;
        std::string name;
        std::string path;
    };
    std::vector<Unflushed> unflushed;
};
bool batch_open = false;
// Some output of the batch was left for the flush of its file system, as
// the host still did that flush when the output took its name.
bool left_for_syncfs = false;
std::vector<Written> written;
size_t outputs_since_settled = 0;
std::vector<DosOutputFailure> batch_failures;

void batch_wrote(const struct stat& st, int fd) {
    ++outputs_since_settled;
    for (const Written& w : written)
        if (w.dev == st.st_dev)
            return;
    const int kept = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept >= 0)
        written.push_back(Written{st.st_dev, kept, std::string(), 0, {}, {}, {}});
}

// An output of the batch took its name in the directory `dir_fd` on the
// file system `dev`; `unflushed_name` is that name where its data is not
// on the disk yet (nullptr: it is).
void batch_named(dev_t dev, int dir_fd, const std::string& path, const char* unflushed_name) {
    for (Written& w : written) {
        if (w.dev != dev)
            continue;
        w.last_path = path;
        ++w.named;
        struct stat st;
        if (host_call_usable(HostCall::SYNCFS)) {
            left_for_syncfs = left_for_syncfs || unflushed_name != nullptr;
            continue;
        }
        if (fstat(dir_fd, &st) != 0)
            continue;
        const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
        size_t dir = size_t(std::find(w.dir_ids.begin(), w.dir_ids.end(), id) - w.dir_ids.begin());
        if (dir == w.dir_ids.size()) {
            const int kept = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (kept < 0)
                continue;
            w.dirs.push_back(kept);
            w.dir_ids.push_back(id);
        }
        if (unflushed_name != nullptr)
            w.unflushed.push_back(Written::Unflushed{dir, unflushed_name, path});
    }
}

// Flushes the data of the file `name` in `dir_fd` on its own: DOS_OK, or
// the write error its opening or its flush met.
int flush_by_name(int dir_fd, const char* name) {
    const int fd = openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int rc = fd < 0 || fdatasync(fd) != 0 ? write_error_of(errno) : DOS_OK;
    if (fd >= 0)
        close(fd);
    return rc;
}

// Puts on the disk what the batch wrote on the file system of `w`: 0, or
// -1 with errno set. Where the host flushes no whole file system, each
// output not flushed yet is flushed by its name, a failure noted by its
// path, and then the directories the names were given in.
int flush_names(const Written& w) {
    if (host_flush_file_system(w.fd) == 0)
        return 0;
    if (errno != ENOSYS)
        return -1;
    // Refused only now, after outputs were left for that flush: their data
    // goes with every other file system's.
    if (left_for_syncfs)
        sync();
    bool last_failed = false;
    for (const Written::Unflushed& out : w.unflushed) {
        const int rc = flush_by_name(w.dirs[out.dir], out.name.c_str());
        last_failed = rc != DOS_OK;
        if (last_failed)
            batch_failures.push_back(DosOutputFailure{out.path, rc});
    }
    // A directory that fails its flush is reported by the last name given
    // there, unless that name's own flush was reported already.
    for (int dir : w.dirs)
        if (fsync(dir) != 0)
            return last_failed && w.unflushed.back().path == w.last_path ? 0 : -1;
    return 0;
}

void close_written(const Written& w) {
    close(w.fd);
    for (int dir : w.dirs)
        close(dir);
}

// Removes the waiting output `i` (its old file stays) or gives it its
// name; either way its entry in the table is empty afterwards.
void settle_one(size_t i, int error) {
    WaitingOutput& out = waiting_outputs[i];
    const int dir_fd = waiting[i].dir_fd;
    if (error == DOS_OK) {
        SignalsHeld held;
        if (renameat(dir_fd, waiting[i].temp, dir_fd, out.final_name.c_str()) == 0) {
            waiting[i].temp[0] = '\0';
            if (out.names)
                note_added(*out.names, out.final_name, KIND_FILE, 0);
            account(out.drive, -out.old_size);
            batch_named(out.dev, dir_fd, out.path, nullptr);
        } else {
            error = naming_error_of(errno);
        }
    }
    if (error != DOS_OK) {
        SignalsHeld held;
        unlinkat(dir_fd, waiting[i].temp, 0);
        waiting[i].temp[0] = '\0';
        account(out.drive, -out.size);
        batch_failures.push_back(DosOutputFailure{out.path, error});
    }
    if (!out.dir_borrowed)
        close(dir_fd);
    waiting[i].dir_fd = -1;
}

// The flush that puts the waiting outputs on the disk before they take
// their names: for one output alone, its own; else one of each file
// system (syncfs), which costs about what one file's does. A file system
// whose flush failed (its error may be another program's) has each of
// its outputs flushed on its own, which tells whose data failed.
void flush_waiting(std::vector<int>& errors) {
    errors.assign(waiting_count, DOS_OK);
    if (waiting_count == 0)
        return;   // what was written under new names is flushed at the end
    auto flush_alone = [&](size_t i) { errors[i] = flush_by_name(waiting[i].dir_fd, waiting[i].temp); };
    if (waiting_count == 1 && outputs_since_settled == 1) {
        flush_alone(0);
        return;
    }
    for (const Written& w : written) {
        if (host_flush_file_system(w.fd) == 0)
            continue;
        for (size_t i = 0; i < waiting_count; ++i)
            if (waiting_outputs[i].dev == w.dev)
                flush_alone(i);
    }
}

// The waiting outputs take their names, in the order they were written
// (a later one of the same name last).
void settle_waiting() {
    std::vector<int> errors;
    flush_waiting(errors);
    for (size_t i = 0; i < waiting_count; ++i)
        settle_one(i, errors[i]);
    waiting_count = 0;
    waiting_outputs.clear();
    outputs_since_settled = 0;
}

}   // namespace

namespace {

void drop_output_batch() {
    for (size_t i = 0; i < waiting_count; ++i)
        settle_one(i, DOSERR_WRITE_FAULT);
    waiting_count = 0;
    waiting_outputs.clear();
    for (const Written& w : written)
        close_written(w);
    written.clear();
    batch_failures.clear();
    outputs_since_settled = 0;
    batch_open = false;
}

}   // namespace

void dos_begin_outputs() {
    batch_open = true;
    left_for_syncfs = false;
}

uint64_t dos_waiting_bytes(int drive) {
    uint64_t bytes = 0;
    for (size_t i = 0; i < waiting_count; ++i)
        if (waiting_outputs[i].drive == drive)
            bytes += uint64_t(waiting_outputs[i].size);
    return bytes;
}

std::vector<DosOutputFailure> dos_settle_outputs(bool end) {
    settle_waiting();
    if (end) {
        // What the batch wrote is on the disk: the new names, and the
        // names just given.
        for (const Written& w : written) {
            if (w.named > 0 && flush_names(w) != 0)
                batch_failures.push_back(DosOutputFailure{w.last_path, write_error_of(errno)});
            close_written(w);
        }
        written.clear();
        batch_open = false;
    }
    std::vector<DosOutputFailure> failures;
    failures.swap(batch_failures);
    return failures;
}

namespace {

// The new file keeps the old one's owner where the host allows it, and
// its permissions, kept writable for the attributes still to be set.
void carry_over(const Handle& h, struct stat& st) {
    bool chmod_needed = (st.st_mode & 07777) != h.mode;
    if (st.st_uid != h.old_uid || st.st_gid != h.old_gid) {
        if (fchown(h.fd, h.old_uid, h.old_gid) != 0) {
            // Another user's file: the new one belongs to whoever writes it.
        }
        chmod_needed = true;   // a change of owner may have dropped set-ID bits
    }
    if (chmod_needed && fchmod(h.fd, h.mode) == 0)
        st.st_mode = (st.st_mode & ~mode_t(07777)) | h.mode;
}

}   // namespace

int dos_commit_output(int handle, uint8_t attr) {
    Handle* h = handle_of(handle);
    if (!h || !is_output(*h))
        return DOSERR_INVALID_HANDLE;
    // The attributes are those of the final name: a name that begins with
    // a dot shows hidden by default, and the temporary one always does.
    struct stat st;
    if (fstat(h->fd, &st) != 0) {
        const int rc = write_error_of(errno);
        discard_output(*h);
        return rc;
    }
    if (h->replaces)
        carry_over(*h, st);
    set_new_file_attributes(h->fd, h->final_name, attr, st);
    if (batch_open)
        batch_wrote(st, h->fd);
    if (h->unnamed) {
        if (int rc = name_unnamed(*h); rc != DOS_OK) {
            discard_output(*h);
            return rc;
        }
        if (h->temp[0] == '\0') {   // it has its name already
            if (batch_open)
                batch_named(st.st_dev, h->dir_fd, h->path, h->final_name.c_str());
            if (h->names)
                note_added(*h->names, h->final_name, KIND_FILE, 0);
            close_dir(*h);
            *h = Handle{};
            return DOS_OK;
        }
    }
    // Made over an old file, it replaces it; made for a new name, it may
    // meet a file that came there meanwhile.
    struct stat old;
    old.st_size = h->old_size;
    const bool replaces = h->replaces || (fstatat(h->dir_fd, h->final_name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
                                          S_ISREG(old.st_mode));
    // An output that replaces a file is on the disk before it takes that
    // file's name, so after a crash or a power cut the name holds the old
    // content or the new one whole, on any file system (not only where the
    // host puts a rename over a file after the data written before it). In
    // a batch it waits for the flush of all that waits; alone it is flushed
    // now. A new name is not flushed first: what it is made from is still
    // there, so a crash loses nothing the user had (a batch flushes it at
    // its end, with the rest).
    // The flush, or the close, may be where the host first finds that the
    // data has no room or cannot be written.
    const bool waits = replaces && batch_open;
    if (replaces && !waits && fdatasync(h->fd) != 0) {
        const int rc = write_error_of(errno);
        discard_output(*h);
        return rc;
    }
    if (close(h->fd) != 0) {
        const int rc = write_error_of(errno);
        h->fd = -1;
        discard_output(*h);
        return rc;
    }
    h->fd = -1;
    if (waits) {
        if (waiting_count == WAITING_MAX)
            settle_waiting();
        SignalsHeld held;
        waiting_outputs.push_back(WaitingOutput{h->dir_borrowed, h->final_name, h->names, h->drive, h->size,
                                                old.st_size, st.st_dev, h->path});
        waiting[waiting_count].dir_fd = h->dir_fd;
        memcpy(waiting[waiting_count].temp, h->temp, sizeof h->temp);
        ++waiting_count;
        *h = Handle{};   // the table of waiting outputs has its temporary name and its directory now
        return DOS_OK;
    }
    SignalsHeld held;
    if (renameat(h->dir_fd, h->temp, h->dir_fd, h->final_name.c_str()) != 0) {
        const int rc = naming_error_of(errno);
        discard_output(*h);
        return rc;
    }
    if (h->names)
        note_added(*h->names, h->final_name, KIND_FILE, 0);
    if (replaces)
        account(h->drive, -int64_t(old.st_size));
    if (batch_open)
        batch_named(st.st_dev, h->dir_fd, h->path, replaces ? nullptr : h->final_name.c_str());
    close_dir(*h);
    *h = Handle{};
    return DOS_OK;
}

void remove_partial_file() {
    for (Handle& h : handles) {
        if (h.temp[0] != '\0') {
            unlinkat(h.dir_fd, h.temp, 0);
            h.temp[0] = '\0';
        }
    }
    for (Waiting& w : waiting) {
        if (w.temp[0] != '\0') {
            unlinkat(w.dir_fd, w.temp, 0);
            w.temp[0] = '\0';
        }
    }
}
