// The Linux-only host calls and their POSIX ways (see host_calls.h).
#include "platform/host_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

#if defined(TOLVANE_PORTABLE) && TOLVANE_PORTABLE
constexpr bool PORTABLE = true;
#else
constexpr bool PORTABLE = false;
#endif

// Indexed by HostCall, so COUNT is the size and not a valid index. Static storage starts it all
// false: each call is presumed to work until the host refuses it once, and from then on
// host_call_usable keeps it from being tried again.
bool refused[size_t(HostCall::COUNT)];

// A call the host refuses outright: it has none (ENOSYS), or a filter bars
// it (EPERM). Any other error is the call's own answer.
bool refusal(int error) {
    return error == ENOSYS || error == EPERM;
}

// Notes a refusal of `call` and leaves errno ENOSYS for the caller, which
// then takes the POSIX way; true when it was one.
bool note_refusal(HostCall call) {
    // Reads errno, so it must run straight after the failed call, before anything else can change
    // it. An EPERM comes out as ENOSYS, while an error such as ENOENT is left as it was.
    if (!refusal(errno))
        return false;
    refused[size_t(call)] = true;
    errno = ENOSYS;
    return true;
}

// getxattrat (Linux 6.13): the number is the same on the hosts that have
// it; elsewhere only the path serves.
#if defined(SYS_getxattrat)
constexpr long GETXATTRAT = SYS_getxattrat;
#elif defined(__x86_64__) || defined(__aarch64__)
constexpr long GETXATTRAT = 464;
#else
// A negative number makes host_getxattr_at answer ENOSYS without entering the kernel.
constexpr long GETXATTRAT = -1;
#endif

// The kernel reads this by layout: 8 + 4 + 4 = 16 bytes with no padding, and that size is passed
// along with the call. Field order and widths must not change.
struct XattrArgs {   // struct xattr_args of <linux/xattr.h>
    uint64_t value;
    uint32_t size;
    uint32_t flags;
};

}   // namespace

// PORTABLE outweighs the flags: in such a build, clearing a refusal does not make a call usable.
bool host_call_usable(HostCall call) {
    return !PORTABLE && !refused[size_t(call)];
}

const char* host_call_name(HostCall call) {
    switch (call) {
    case HostCall::OPENAT2: return "openat2";
    case HostCall::GETXATTRAT: return "getxattrat";
    case HostCall::STATX: return "statx";
    case HostCall::RENAMEAT2: return "renameat2";
    case HostCall::TMPFILE: return "O_TMPFILE";
    case HostCall::INOTIFY: return "inotify";
    case HostCall::COPY_FILE_RANGE: return "copy_file_range";
    case HostCall::MEMFD: return "memfd_create";
    case HostCall::PUNCH_HOLE: return "fallocate";
    case HostCall::SYNCFS: return "syncfs";
    case HostCall::GETDENTS64: return "getdents64";
    case HostCall::GETRANDOM: return "getrandom";
    case HostCall::COUNT: break;
    }
    return "";
}

// Passing false also clears a refusal that the host itself gave, so the call is tried again.
void host_call_refuse_for_tests(HostCall call, bool refuse) {
    refused[size_t(call)] = refuse;
}

// Has no POSIX way of its own: on a refusal the caller gets -1 with ENOSYS and must walk the path
// itself.
int host_open_beneath(int dir, const char* path, int flags) {
    if (!host_call_usable(HostCall::OPENAT2)) {
        errno = ENOSYS;
        return -1;
    }
    // Zeroed because openat2 rejects a nonzero mode when the flags create no file.
    open_how how{};
    how.flags = uint64_t(flags);
    // Resolution may not climb out of `dir`, and a symlink in any component fails the open.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd;
    // The kernel answers EAGAIN when a rename or mount running alongside keeps it from proving
    // that a ".." stayed beneath `dir`; trying again settles it.
    do {
        fd = syscall(SYS_openat2, dir, path, &how, sizeof how);
    } while (fd < 0 && errno == EAGAIN);
    if (fd < 0 && errno == E2BIG) {
        // EPERM counts as a refusal, so note_refusal below records it and hands the caller ENOSYS.
        errno = EPERM;   // a kernel that knows another form of the call
    }
    if (fd < 0)
        note_refusal(HostCall::OPENAT2);
    return int(fd);
}

long host_getxattr_at(int dir_fd, const char* name, const char* attr, void* value, size_t size) {
    if (GETXATTRAT < 0 || !host_call_usable(HostCall::GETXATTRAT)) {
        errno = ENOSYS;
        return -1;
    }
    XattrArgs args{reinterpret_cast<uintptr_t>(value), uint32_t(size), 0};
    const long n = syscall(GETXATTRAT, dir_fd, name, 0, attr, &args, sizeof args);
    if (n < 0)
        note_refusal(HostCall::GETXATTRAT);
    return n;
}

bool host_stat(int fd, const char* name, int flags, HostStat& out) {
    if (host_call_usable(HostCall::STATX)) {
        struct statx sx;
        if (statx(fd, name, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
            out.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
            out.ino = sx.stx_ino;
            out.mode = sx.stx_mode;
            // A file system may keep no birth time; stx_mask tells whether the field was filled,
            // and zero stands for unknown.
            out.born_sec = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : 0;
            out.born_nsec = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_nsec : 0;
            out.mtime = timespec{time_t(sx.stx_mtime.tv_sec), long(sx.stx_mtime.tv_nsec)};
            out.ctime = timespec{time_t(sx.stx_ctime.tv_sec), long(sx.stx_ctime.tv_nsec)};
            return true;
        }
        // A real answer such as ENOENT ends here with errno intact; only a refusal goes on to the
        // older calls.
        if (!note_refusal(HostCall::STATX))
            return false;
    }
    // No birth time: a directory is known by device and inode alone.
    struct stat st;
    // An empty name with AT_EMPTY_PATH means `fd` itself. That flag is Linux's own, so fstat takes
    // this case and the flag is stripped for fstatat.
    const bool self = (flags & AT_EMPTY_PATH) && name[0] == '\0';
    if ((self ? fstat(fd, &st) : fstatat(fd, name, &st, flags & ~AT_EMPTY_PATH)) != 0)
        return false;
    out.dev = st.st_dev;
    out.ino = st.st_ino;
    out.mode = st.st_mode;
    out.born_sec = 0;
    out.born_nsec = 0;
    out.mtime = st.st_mtim;
    out.ctime = st.st_ctim;
    return true;
}

int host_rename_noreplace(int from_dir, const char* from, int to_dir, const char* to) {
    if (host_call_usable(HostCall::RENAMEAT2)) {
        if (renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE) == 0)
            return 0;
        if (!note_refusal(HostCall::RENAMEAT2))
            return -1;
    }
    struct stat st;
    // A symlink is moved as itself: it is not followed here, nor by linkat with flags 0.
    if (fstatat(from_dir, from, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (!S_ISDIR(st.st_mode)) {
        // linkat fails with EEXIST when `to` is taken, which gives the no-replace promise. For a
        // moment the file has both names.
        if (linkat(from_dir, from, to_dir, to, 0) != 0)
            return -1;
        if (unlinkat(from_dir, from, 0) != 0) {
            // Saved because the undoing unlinkat may overwrite errno, and the caller needs the
            // first failure.
            const int error = errno;
            unlinkat(to_dir, to, 0);
            errno = error;
            return -1;
        }
        return 0;
    }
    // Directories cannot be hard linked, so mkdirat claims the name, failing if it exists, and
    // renameat then replaces the empty directory. The 0700 goes away with it, as the moved
    // directory keeps its own mode.
    if (mkdirat(to_dir, to, 0700) != 0)
        return -1;
    if (renameat(from_dir, from, to_dir, to) != 0) {
        const int error = errno;
        unlinkat(to_dir, to, AT_REMOVEDIR);   // only while it is still the empty one made here
        errno = error;
        return -1;
    }
    return 0;
}

int host_open_unnamed(int dir_fd, mode_t mode) {
    if (!host_call_usable(HostCall::TMPFILE))
        return -1;
    const int fd = openat(dir_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    // Only a refusal is remembered. A file system without O_TMPFILE answers EOPNOTSUPP, and
    // another directory may still succeed.
    if (fd < 0)
        note_refusal(HostCall::TMPFILE);
    return fd;
}

int host_notice_queue() {
    if (!host_call_usable(HostCall::INOTIFY))
        return -1;
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        note_refusal(HostCall::INOTIFY);
    return fd;
}

int host_watch_directory(int queue, int dir_fd, uint32_t events) {
    if (!host_call_usable(HostCall::INOTIFY))
        return -1;
    // inotify takes a path, not a descriptor; the /proc link leads to the open directory even if
    // it was renamed since. A refusal here also turns off host_notice_queue, as both share one
    // flag.
    const int watch = inotify_add_watch(queue, ("/proc/self/fd/" + std::to_string(dir_fd)).c_str(), events);
    if (watch < 0)
        note_refusal(HostCall::INOTIFY);
    return watch;
}

void host_unwatch_directory(int queue, int watch) {
    // The result is dropped: the kernel removes a watch itself when its directory is deleted, and
    // this call then fails with EINVAL.
    inotify_rm_watch(queue, watch);
}

ssize_t host_copy_range(int in, int out, size_t count) {
    if (!host_call_usable(HostCall::COPY_FILE_RANGE)) {
        errno = ENOSYS;
        return -1;
    }
    ssize_t n;
    do {
        // Null offsets make both descriptors' own positions advance. The count returned may be
        // less than asked, and 0 means the end of the input.
        n = copy_file_range(in, nullptr, out, nullptr, count, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        note_refusal(HostCall::COPY_FILE_RANGE);
    return n;
}

int host_private_memory(const char* name) {
    if (host_call_usable(HostCall::MEMFD)) {
        const int fd = memfd_create(name, MFD_CLOEXEC);
        if (fd >= 0 || !note_refusal(HostCall::MEMFD))
            return fd;
    }
    const char* dir = getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/." + name + "-XXXXXX";
    // mkstemp writes the chosen name over the X's in place, so the unlink below sees the real
    // path. With TMPDIR unset or empty and the name "x", the template is "/tmp/.x-XXXXXX".
    const int fd = mkstemp(path.data());
    if (fd < 0)
        return -1;
    // The storage lives on without a name until the last descriptor or mapping is gone.
    unlink(path.c_str());
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

int host_zero_range(int fd, off_t offset, off_t length) {
    if (host_call_usable(HostCall::PUNCH_HOLE)) {
        if (fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, length) == 0)
            return 0;
        // EOPNOTSUPP belongs to this file system, not the host, so zeros are written this time but
        // the call stays usable for other files.
        if (!note_refusal(HostCall::PUNCH_HOLE) && errno != EOPNOTSUPP)
            return -1;
    }
    static const char zeros[4096] = {};
    while (length > 0) {
        // A length of 10000 goes out as 4096, 4096 and 1808 bytes if each write is complete; a
        // short write just moves the offset by what was done.
        const size_t n = length < off_t(sizeof zeros) ? size_t(length) : sizeof zeros;
        const ssize_t done = pwrite(fd, zeros, n, offset);
        if (done < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since a write that makes no progress would loop forever.
        if (done <= 0)
            return -1;
        offset += done;
        length -= done;
    }
    return 0;
}

int host_flush_file_system(int fd) {
    if (!host_call_usable(HostCall::SYNCFS)) {
        errno = ENOSYS;
        return -1;
    }
    const int rc = syncfs(fd);
    if (rc != 0)
        note_refusal(HostCall::SYNCFS);
    return rc;
}

uint64_t host_random_seed(int64_t now_ns) {
    uint64_t seed = 0;
    if (host_call_usable(HostCall::GETRANDOM)) {
        // Does not wait for the kernel's pool to be ready. The EAGAIN it then gives is no refusal,
        // so a later call tries again.
        const ssize_t n = getrandom(&seed, sizeof seed, GRND_NONBLOCK);
        if (n == ssize_t(sizeof seed) && seed != 0)
            return seed;
        if (n < 0)
            note_refusal(HostCall::GETRANDOM);
    }
    // Process id in the high half, mixed with the time: pid 5 and now_ns 7 give 21474836487. Good
    // for telling runs apart, not for secrets.
    return (uint64_t(getpid()) << 32) ^ uint64_t(now_ns);
}

// Takes ownership of `fd`; the destructor closes it, through closedir once a stream has been
// opened on it.
HostDirReader::HostDirReader(int fd) : fd_(fd) {}

HostDirReader::~HostDirReader() {
    if (stream_)
        closedir(static_cast<DIR*>(stream_));
    else if (fd_ >= 0)
        close(fd_);
}

// Serves entries from buffer_, refilled by getdents64, or from a readdir stream once that call is
// refused. `name` points into that storage, so it must be used or copied before the next call.
// False means the end or an error.
bool HostDirReader::next(const char*& name, unsigned char& type) {
    if (!stream_ && host_call_usable(HostCall::GETDENTS64)) {
        if (pos_ >= length_) {
            ssize_t n;
            while ((n = getdents64(fd_, buffer_, sizeof buffer_)) < 0 && errno == EINTR) {
            }
            if (n == 0 || (n < 0 && !note_refusal(HostCall::GETDENTS64)))
                return false;
            // After a refusal this is 0, so the buffer is passed over and the same call goes on to
            // open the stream.
            length_ = n > 0 ? size_t(n) : 0;
            pos_ = 0;
        }
        if (pos_ < length_) {
            auto* de = reinterpret_cast<const struct dirent64*>(buffer_ + pos_);
            // Records vary in length, so only d_reclen leads to the next one.
            pos_ += de->d_reclen;
            name = de->d_name;
            type = de->d_type;
            return true;
        }
    }
    if (!stream_) {
        if (fd_ < 0 || (stream_ = fdopendir(fd_)) == nullptr)
            return false;
        fd_ = -1;   // closed with the stream
    }
    // readdir returns null both at the end and on error, and leaves errno alone at the end;
    // clearing it first lets the caller tell them apart.
    errno = 0;
    const struct dirent* de = readdir(static_cast<DIR*>(stream_));
    if (!de)
        return false;
    name = de->d_name;
    type = de->d_type;
    return true;
}
