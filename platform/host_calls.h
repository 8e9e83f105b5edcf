// The host calls that only Linux offers, each behind one function with its
// POSIX way beside it. A Linux call is made where the build allows it (not
// with TOLVANE_PORTABLE) and until the host refuses it: ENOSYS, or EPERM
// from a filter that bars the call (a container's seccomp profile). From
// then on the POSIX way serves, which keeps the same promise, or refuses
// honestly where it cannot. Nothing outside platform/ includes this header.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

// The Linux-only calls, each known as refused once the host refused it.
enum class HostCall {
    OPENAT2,           // opening a run of components beneath a directory
    GETXATTRAT,        // an extended attribute of a name in an open directory
    STATX,             // a directory's birth time beside its identity
    RENAMEAT2,         // a rename that refuses to replace (RENAME_NOREPLACE)
    TMPFILE,           // a file without a name (O_TMPFILE)
    INOTIFY,           // change notices of directories
    COPY_FILE_RANGE,   // a copy inside the kernel
    MEMFD,             // memory with a descriptor and no name
    PUNCH_HOLE,        // giving a stretch of a file back (fallocate)
    SYNCFS,            // one flush of a whole file system
    GETDENTS64,        // a directory's entries read in one call into a buffer
    GETRANDOM,         // random bytes from the kernel
    COUNT
};

// Whether the Linux call is still tried: the build allows it and the host
// has not refused it.
bool host_call_usable(HostCall call);
// The name of a call as the tests and the fault injector give it.
const char* host_call_name(HostCall call);
// Tests: the call is taken as refused (true) or tried again (false).
void host_call_refuse_for_tests(HostCall call, bool refused);

// A directory of `dir` reached by the relative path `path` (several
// components), resolved beneath `dir` without following any link: the
// descriptor opened with `flags`, or -1. errno is ENOSYS where the host
// cannot do it in one call (the caller then walks component by component).
int host_open_beneath(int dir, const char* path, int flags);

// The value of the extended attribute `attr` of the entry `name` of the
// open directory `dir_fd`, read into `value` (`size` bytes; 0 asks for the
// size only): its length, or -1. errno is ENOSYS where the host cannot
// read it by the name in the directory (the caller then reads it by path).
long host_getxattr_at(int dir_fd, const char* name, const char* attr, void* value, size_t size);

// The identity, kind and time stamps of an entry (`name` relative to
// `fd`, `flags` as fstatat takes them; AT_EMPTY_PATH with "" for `fd`
// itself), with the birth time where the host keeps one (else 0).
struct HostStat {
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t mode = 0;
    int64_t born_sec = 0;
    uint32_t born_nsec = 0;
    timespec mtime{};
    timespec ctime{};
};
bool host_stat(int fd, const char* name, int flags, HostStat& out);

// Renames `from` in `from_dir` to `to` in `to_dir` only where `to` names
// nothing: 0, or -1 with errno (EEXIST where `to` is taken). Without
// RENAME_NOREPLACE a file is linked under the new name, which a link
// never replaces, and its old name removed; a directory takes the name
// by making an empty directory of it, which a rename is the only one to
// replace, and is moved over that. Where neither can be done (a file
// system without links), nothing is renamed.
int host_rename_noreplace(int from_dir, const char* from, int to_dir, const char* to);

// A new regular file without a name in the directory `dir_fd`, open for
// reading and writing, or -1 (the caller then makes a named one).
int host_open_unnamed(int dir_fd, mode_t mode);

// A queue of change notices of directories (IN_NONBLOCK, IN_CLOEXEC), or
// -1 where the host gives none.
int host_notice_queue();
// Watches the open directory `dir_fd` on `queue` for `events`: the watch,
// or -1.
int host_watch_directory(int queue, int dir_fd, uint32_t events);
void host_unwatch_directory(int queue, int watch);

// Copies up to `count` bytes from the position of `in` to that of `out`
// inside the kernel: the bytes copied, or -1 with errno (ENOSYS where the
// host has no such copy: the caller then reads and writes).
ssize_t host_copy_range(int in, int out, size_t count);

// A descriptor of memory that no other process can reach, for mapping
// shared (`name` says whose it is), or -1: a memfd, else a temporary file
// removed at once.
int host_private_memory(const char* name);
// The bytes from `offset` on for `length` of `fd` read as zeros from now
// on; the host takes its memory or blocks back where it can. 0 or -1.
int host_zero_range(int fd, off_t offset, off_t length);

// One flush of the file system that holds `fd`: 0, or -1 (errno ENOSYS
// where the host cannot; the caller then flushes each of its files).
int host_flush_file_system(int fd);

// A seed for names no other run repeats: random bytes from the kernel,
// else the process number and the monotonic clock `now_ns` mixed.
uint64_t host_random_seed(int64_t now_ns);

// The entries of a directory, read from the descriptor it is given (open
// for reading, closed with the reader): getdents64 into one buffer, else
// readdir.
class HostDirReader {
public:
    explicit HostDirReader(int fd);
    ~HostDirReader();
    HostDirReader(const HostDirReader&) = delete;
    HostDirReader& operator=(const HostDirReader&) = delete;
    // The next entry's name and type (DT_*; DT_UNKNOWN where the host does
    // not say), false at the end or on a read error.
    bool next(const char*& name, unsigned char& type);

private:
    int fd_;
    void* stream_ = nullptr;   // the DIR of readdir, when that reads
    alignas(8) char buffer_[32768];
    size_t pos_ = 0;
    size_t length_ = 0;
};
