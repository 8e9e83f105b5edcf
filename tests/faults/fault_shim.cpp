// A fault injector for the tests, preloaded into the program (LD_PRELOAD):
// writes, reads, flushes, closes, links and renames of chosen files fail,
// or the program is killed, at a chosen byte of the file, as on a full or
// failing disk.
//
//   FAULT_WRITE=<errno>@<offset>   writes to a file whose path holds
//                                  FAULT_WRITE_MATCH stop at <offset>: the
//                                  bytes before it go in, then every write
//                                  fails with <errno> (ENOSPC, EIO)
//   FAULT_SIGNAL=<signal>@<offset> such a write that reaches <offset> puts
//                                  the bytes before it in, then the program
//                                  gets <signal> (TERM, KILL, HUP)
//   FAULT_READ=<errno>@<from>[-<to>] reads of a file whose path holds
//                                  FAULT_READ_MATCH that reach the bytes
//                                  from <from> (up to <to>, a bad stretch
//                                  of the disk) get the bytes before them,
//                                  then fail; FAULT_READ_SPARE=<n> lets the
//                                  first n such reads pass
//   FAULT_SHRINK=<offset>          the first read of such a file that
//                                  reaches <offset> finds it cut there, as
//                                  if another program had just truncated it
//   FAULT_RENAME=<errno>           every rename fails
//   FAULT_FLUSH=<errno>            every fdatasync, fsync and syncfs fails
//   FAULT_CLOSE=<errno>            closes of a file whose path holds
//                                  FAULT_CLOSE_MATCH fail after closing it,
//                                  as a network file system reports a write
//                                  it could not make
//   FAULT_LINK=<errno>             every linkat fails (the name a file
//                                  written without one is given)
//   FAULT_LOG=<file>               each fdatasync, fsync and rename is
//                                  noted in <file>, a line each: the call
//                                  and the paths it acts on; and each call
//                                  FAULT_REFUSE refused ("refused <call>")
//   FAULT_SYNCFS_LOG=<file>        each flush of a whole file system
//                                  (syncfs) is noted in <file>, a line
//                                  "syncfs" each, and each flush of all
//                                  of them (sync), a line "sync"
//   FAULT_NO_COPY_RANGE=1          the kernel copy is not there (EXDEV), so
//                                  copies go through read and write
//   FAULT_REFUSE=<call>[,<call>...] the host refuses these Linux-only calls
//                                  as a seccomp filter does, with
//                                  FAULT_REFUSE_ERRNO (ENOSYS, the default,
//                                  or EPERM): openat2, getxattrat, statx,
//                                  renameat2, O_TMPFILE (an open that asks
//                                  for it), inotify, copy_file_range,
//                                  memfd_create, fallocate, syncfs,
//                                  getdents64, getrandom; "all" for every
//                                  one
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Fault {
    bool armed = false;
    int value = 0;   // the errno, or the signal
    off_t offset = 0;
    off_t end = -1;   // reads: the first byte after the bad stretch, -1 for none
    const char* match = nullptr;
};

int errno_named(const char* name) {
    if (strcmp(name, "ENOSPC") == 0) return ENOSPC;
    if (strcmp(name, "EIO") == 0) return EIO;
    if (strcmp(name, "EDQUOT") == 0) return EDQUOT;
    if (strcmp(name, "EACCES") == 0) return EACCES;
    if (strcmp(name, "ENOSYS") == 0) return ENOSYS;
    if (strcmp(name, "EPERM") == 0) return EPERM;
    return EIO;
}

int signal_named(const char* name) {
    if (strcmp(name, "KILL") == 0) return SIGKILL;
    if (strcmp(name, "HUP") == 0) return SIGHUP;
    return SIGTERM;
}

Fault parse(const char* var, const char* match_var, int (*named)(const char*)) {
    Fault f;
    const char* text = getenv(var);
    if (text == nullptr) return f;
    char name[32] = {};
    long long offset = 0, end = -1;
    if (sscanf(text, "%31[^@]@%lld-%lld", name, &offset, &end) < 1) return f;
    f.armed = true;
    f.value = named(name);
    f.offset = static_cast<off_t>(offset);
    f.end = static_cast<off_t>(end);
    f.match = match_var != nullptr ? getenv(match_var) : nullptr;
    return f;
}

struct Faults {
    Fault write = parse("FAULT_WRITE", "FAULT_WRITE_MATCH", errno_named);
    Fault signal = parse("FAULT_SIGNAL", "FAULT_WRITE_MATCH", signal_named);
    Fault read = parse("FAULT_READ", "FAULT_READ_MATCH", errno_named);
    Fault rename = parse("FAULT_RENAME", nullptr, errno_named);
    Fault flush = parse("FAULT_FLUSH", nullptr, errno_named);
    Fault close = parse("FAULT_CLOSE", "FAULT_CLOSE_MATCH", errno_named);
    Fault link = parse("FAULT_LINK", nullptr, errno_named);
    const char* log = getenv("FAULT_LOG");
    const char* syncfs_log = getenv("FAULT_SYNCFS_LOG");
    bool no_copy_range = getenv("FAULT_NO_COPY_RANGE") != nullptr;
    long spare = getenv("FAULT_READ_SPARE") != nullptr ? atol(getenv("FAULT_READ_SPARE")) : 0;
    off_t shrink = getenv("FAULT_SHRINK") != nullptr ? atoll(getenv("FAULT_SHRINK")) : -1;
    const char* refuse = getenv("FAULT_REFUSE");
    int refuse_errno = getenv("FAULT_REFUSE_ERRNO") != nullptr ? errno_named(getenv("FAULT_REFUSE_ERRNO")) : ENOSYS;
};

Faults& faults() {
    static Faults f;
    return f;
}

template <class F>
F* next(const char* name) {
    return reinterpret_cast<F*>(dlsym(RTLD_NEXT, name));
}

// The host path of the file open as `fd`, or false.
bool path_of(int fd, char (&path)[4096]) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n < 0) return false;
    path[n] = '\0';
    return true;
}

// Whether the file open as `fd` is one the fault is for.
bool hits(const Fault& f, int fd) {
    if (!f.armed) return false;
    if (f.match == nullptr) return true;
    char path[4096];
    return path_of(fd, path) && strstr(path, f.match) != nullptr;
}

off_t position(int fd, const loff_t* given) {
    return given != nullptr ? static_cast<off_t>(*given) : lseek(fd, 0, SEEK_CUR);
}

// How many of `count` bytes at `pos` may pass a fault at `limit`.
size_t allowed(off_t pos, size_t count, off_t limit) {
    if (pos >= limit) return 0;
    return static_cast<size_t>(limit - pos) < count ? static_cast<size_t>(limit - pos) : count;
}

// A read of `count` bytes at `pos` of a file the read faults are for: the
// bytes it may take (0 with `error` set when it fails), after cutting the
// file short where FAULT_SHRINK says.
size_t readable(int fd, off_t pos, size_t count, int& error) {
    Faults& f = faults();
    error = 0;
    if (f.shrink >= 0 && pos + static_cast<off_t>(count) > f.shrink) {
        char path[4096];
        if (path_of(fd, path) && truncate(path, f.shrink) == 0) f.shrink = -1;
    }
    if (!f.read.armed || pos + static_cast<off_t>(count) <= f.read.offset ||
        (f.read.end >= 0 && pos >= f.read.end))
        return count;
    if (f.spare > 0) {
        --f.spare;
        return count;
    }
    const size_t pass = allowed(pos, count, f.read.offset);
    if (pass == 0) error = f.read.value;
    return pass;
}

// Whether reads of `fd` are watched at all.
bool read_watched(int fd) {
    const Faults& f = faults();
    if (!f.read.armed && f.shrink < 0) return false;
    const char* match = getenv("FAULT_READ_MATCH");
    if (match == nullptr) return true;
    char path[4096];
    return path_of(fd, path) && strstr(path, match) != nullptr;
}

// The path of `name` in the directory open as `dir`.
void path_in(int dir, const char* name, char (&path)[4096]) {
    char dir_path[4096];
    const bool relative = name[0] != '/' && (dir == AT_FDCWD ? getcwd(dir_path, sizeof dir_path) != nullptr
                                                             : path_of(dir, dir_path));
    if (relative)
        snprintf(path, sizeof path, "%.2000s/%.2000s", dir_path, name);
    else
        snprintf(path, sizeof path, "%.4000s", name);
}

// One line "<call> <path> [<path>]" at the end of FAULT_LOG (or of `log`).
void note(const char* call, const char* path, const char* to = nullptr, const char* log = faults().log) {
    if (log == nullptr) return;
    static auto* real_write = next<ssize_t(int, const void*, size_t)>("write");
    char line[8300];
    const int n = snprintf(line, sizeof line, "%s %s%s%s\n", call, path, to ? " " : "", to ? to : "");
    static auto* real_close = next<int(int)>("close");
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (real_write(fd, line, static_cast<size_t>(n)) < 0) {
        // the test finds the line missing
    }
    real_close(fd);
}

// Whether the host is to refuse `call` (one of FAULT_REFUSE's names): errno
// is then set as the refusal's.
bool refused(const char* call) {
    const char* list = faults().refuse;
    if (list == nullptr) return false;
    const size_t length = strlen(call);
    for (const char* p = list; *p;) {
        const char* end = strchr(p, ',');
        const size_t n = end ? static_cast<size_t>(end - p) : strlen(p);
        if ((n == length && strncmp(p, call, n) == 0) || (n == 3 && strncmp(p, "all", 3) == 0)) {
            note("refused", call);
            errno = faults().refuse_errno;
            return true;
        }
        if (!end) break;
        p = end + 1;
    }
    return false;
}

// fdatasync and fsync: noted, and failing where FAULT_FLUSH says.
int flushed(const char* call, int fd, int (*real)(int)) {
    char path[4096];
    if (faults().log != nullptr && path_of(fd, path)) note(call, path);
    if (faults().flush.armed) {
        errno = faults().flush.value;
        return -1;
    }
    return real(fd);
}

}   // namespace

extern "C" {

// The flush of a whole file system: failing as the others do, and noted
// apart from them, as it names no file.
int syncfs(int fd) {
    static auto* real = next<int(int)>("syncfs");
    if (refused("syncfs")) return -1;
    if (faults().syncfs_log != nullptr) note("syncfs", "", nullptr, faults().syncfs_log);
    if (faults().flush.armed) {
        errno = faults().flush.value;
        return -1;
    }
    return real(fd);
}

// The flush of every file system, noted with the flushes of one.
void sync() {
    static auto* real = next<void()>("sync");
    if (faults().syncfs_log != nullptr) note("sync", "", nullptr, faults().syncfs_log);
    real();
}

int fdatasync(int fd) {
    static auto* real = next<int(int)>("fdatasync");
    return flushed("fdatasync", fd, real);
}

int fsync(int fd) {
    static auto* real = next<int(int)>("fsync");
    return flushed("fsync", fd, real);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    static auto* real = next<ssize_t(int, const void*, size_t)>("write");
    Faults& f = faults();
    const bool failing = hits(f.write, fd);
    const bool killing = hits(f.signal, fd);
    if (!failing && !killing) return real(fd, buffer, count);
    const off_t pos = position(fd, nullptr);
    const Fault& fault = failing ? f.write : f.signal;
    const size_t pass = allowed(pos, count, fault.offset);
    if (pass == count) return real(fd, buffer, count);
    if (pass > 0) return real(fd, buffer, pass);
    if (killing) {
        kill(getpid(), f.signal.value);
        return real(fd, buffer, count);   // the program ignored the signal
    }
    errno = f.write.value;
    return -1;
}

ssize_t read(int fd, void* buffer, size_t count) {
    static auto* real = next<ssize_t(int, void*, size_t)>("read");
    if (!read_watched(fd)) return real(fd, buffer, count);
    int error;
    const size_t pass = readable(fd, position(fd, nullptr), count, error);
    if (error == 0) return real(fd, buffer, pass);
    errno = error;
    return -1;
}

ssize_t copy_file_range(int in, loff_t* in_off, int out, loff_t* out_off, size_t count, unsigned flags) {
    static auto* real = next<ssize_t(int, loff_t*, int, loff_t*, size_t, unsigned)>("copy_file_range");
    Faults& f = faults();
    if (refused("copy_file_range")) return -1;
    if (f.no_copy_range) {
        errno = EXDEV;
        return -1;
    }
    size_t pass = count;
    int error = 0;
    if (read_watched(in)) pass = readable(in, position(in, in_off), pass, error);
    const bool killing = hits(f.signal, out);
    const Fault* limit = hits(f.write, out) ? &f.write : (killing ? &f.signal : nullptr);
    if (error == 0 && limit != nullptr) {
        pass = allowed(position(out, out_off), pass, limit->offset);
        if (pass == 0) {
            if (limit == &f.signal) {
                kill(getpid(), f.signal.value);
                return real(in, in_off, out, out_off, count, flags);
            }
            error = f.write.value;
        }
    }
    if (error != 0) {
        errno = error;
        return -1;
    }
    return real(in, in_off, out, out_off, pass, flags);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    static auto* real = next<int(int, const char*, int, const char*)>("renameat");
    if (faults().log != nullptr) {
        char from_path[4096], to_path[4096];
        path_in(from_dir, from, from_path);
        path_in(to_dir, to, to_path);
        note("rename", from_path, to_path);
    }
    if (faults().rename.armed) {
        errno = faults().rename.value;
        return -1;
    }
    return real(from_dir, from, to_dir, to);
}

int close(int fd) {
    static auto* real = next<int(int)>("close");
    const bool failing = hits(faults().close, fd);
    // The descriptor goes whatever close reports, as on Linux.
    const int rc = real(fd);
    if (!failing || rc != 0) return rc;
    errno = faults().close.value;
    return -1;
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    static auto* real = next<int(int, const char*, int, const char*, int)>("linkat");
    if (faults().link.armed) {
        errno = faults().link.value;
        return -1;
    }
    return real(from_dir, from, to_dir, to, flags);
}

// The Linux-only calls that FAULT_REFUSE names.

long syscall(long number, ...) {
    static auto* real = next<long(long, ...)>("syscall");
    va_list args;
    va_start(args, number);
    long a[6];
    for (long& arg : a) arg = va_arg(args, long);
    va_end(args);
#ifdef SYS_openat2
    if (number == SYS_openat2 && refused("openat2")) return -1;
#endif
    if (number == 464 && refused("getxattrat")) return -1;   // getxattrat on x86_64 and arm64
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

int statx(int dir, const char* path, int flags, unsigned mask, struct statx* out) {
    static auto* real = next<int(int, const char*, int, unsigned, struct statx*)>("statx");
    if (refused("statx")) return -1;
    return real(dir, path, flags, mask, out);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
    static auto* real = next<int(int, const char*, int, const char*, unsigned)>("renameat2");
    if (refused("renameat2")) return -1;
    return real(from_dir, from, to_dir, to, flags);
}

// An open that asks for a file without a name.
static int opened_at(const char* call, int dir, const char* path, int flags, va_list args) {
    static auto* real = next<int(int, const char*, int, ...)>(call);
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) mode = static_cast<mode_t>(va_arg(args, int));
    if ((flags & O_TMPFILE) == O_TMPFILE && refused("O_TMPFILE")) return -1;
    return real(dir, path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = opened_at("openat", dir, path, flags, args);
    va_end(args);
    return fd;
}

int openat64(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = opened_at("openat64", dir, path, flags, args);
    va_end(args);
    return fd;
}

int inotify_init1(int flags) {
    static auto* real = next<int(int)>("inotify_init1");
    if (refused("inotify")) return -1;
    return real(flags);
}

int inotify_add_watch(int fd, const char* path, uint32_t mask) {
    static auto* real = next<int(int, const char*, uint32_t)>("inotify_add_watch");
    if (refused("inotify")) return -1;
    return real(fd, path, mask);
}

int memfd_create(const char* name, unsigned flags) {
    static auto* real = next<int(const char*, unsigned)>("memfd_create");
    if (refused("memfd_create")) return -1;
    return real(name, flags);
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
    static auto* real = next<int(int, int, off_t, off_t)>("fallocate");
    if (refused("fallocate")) return -1;
    return real(fd, mode, offset, length);
}

int fallocate64(int fd, int mode, off_t offset, off_t length) {
    static auto* real = next<int(int, int, off_t, off_t)>("fallocate64");
    if (refused("fallocate")) return -1;
    return real(fd, mode, offset, length);
}

ssize_t getrandom(void* buffer, size_t length, unsigned flags) {
    static auto* real = next<ssize_t(void*, size_t, unsigned)>("getrandom");
    if (refused("getrandom")) return -1;
    return real(buffer, length, flags);
}

ssize_t getdents64(int fd, void* buffer, size_t length) {
    static auto* real = next<ssize_t(int, void*, size_t)>("getdents64");
    if (refused("getdents64")) return -1;
    return real(fd, buffer, length);
}

}   // extern "C"
