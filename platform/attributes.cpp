// DOS attributes and dates of host files. Read-only is the owner write bit;
// hidden, system and archive live in the extended attribute user.DOSATTRIB
// in Samba's text form ("0x22"); dates are local time packed as DOS does.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host_calls.h"
#include "platform/platform_internal.h"
#include "platform/test_hooks.h"

namespace {

constexpr const char* DOSATTRIB = "user.DOSATTRIB";

bool refuse_xattrs = false;

// The stored bits, or -1 when the file has none (or they cannot be read).
int read_dosattrib(const std::string& path) {
    if (refuse_xattrs)
        return -1;
    char small[256];
    ssize_t n = getxattr(path.c_str(), DOSATTRIB, small, sizeof small);
    if (n >= 0)
        return parse_dosattrib(small, n);
    if (errno != ERANGE)
        return -1;
    ssize_t size = getxattr(path.c_str(), DOSATTRIB, nullptr, 0);
    if (size <= 0)
        return -1;
    std::vector<char> big(size_t(size) + 1);
    n = getxattr(path.c_str(), DOSATTRIB, big.data(), big.size());
    return n < 0 ? -1 : parse_dosattrib(big.data(), n);
}

// The stored bits of the entry `name` of the open directory `dir_fd`; -2
// where the host has no getxattrat.
int read_dosattrib_at(int dir_fd, const char* name) {
    char small[256];
    long n = host_getxattr_at(dir_fd, name, DOSATTRIB, small, sizeof small);
    if (n >= 0)
        return parse_dosattrib(small, n);
    if (errno == ENOSYS)
        return -2;
    if (errno != ERANGE)
        return -1;
    const long size = host_getxattr_at(dir_fd, name, DOSATTRIB, nullptr, 0);
    if (size <= 0)
        return -1;
    std::vector<char> big(size_t(size) + 1);
    n = host_getxattr_at(dir_fd, name, DOSATTRIB, big.data(), big.size());
    return n < 0 ? -1 : parse_dosattrib(big.data(), n);
}

// The stored bits of an entry of a resolved directory, or -1.
int entry_dosattrib(int drive, const std::vector<std::string>& dir, const OpenedDir& at, const std::string& name) {
    if (refuse_xattrs)
        return -1;
    const int bits = read_dosattrib_at(at.fd.get(), name.c_str());
    return bits != -2 ? bits : read_dosattrib(entry_path(drive, dir, at, name));
}

// An O_PATH descriptor (an entry the program may not read) takes the
// calls that need a path, through its own name in /proc.
std::string proc_path(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

int fread_dosattrib(int fd, bool path_only = false) {
    if (refuse_xattrs)
        return -1;
    if (path_only)
        return read_dosattrib(proc_path(fd));
    char small[256];
    ssize_t n = fgetxattr(fd, DOSATTRIB, small, sizeof small);
    return n < 0 ? -1 : parse_dosattrib(small, n);
}

int fwrite_dosattrib(int fd, unsigned bits, bool path_only = false) {
    if (refuse_xattrs) {
        errno = ENOTSUP;
        return -1;
    }
    const std::string text = dosattrib_text(bits);
    if (path_only)
        return setxattr(proc_path(fd).c_str(), DOSATTRIB, text.data(), text.size(), 0);
    return fsetxattr(fd, DOSATTRIB, text.data(), text.size(), 0);
}

}   // namespace

void platform_test_refuse_xattrs(bool refuse) {
    refuse_xattrs = refuse;
}

void platform_test_without_getxattrat(bool without) {
    host_call_refuse_for_tests(HostCall::GETXATTRAT, without);
}

uint8_t host_attributes(int drive, const std::vector<std::string>& dir, const OpenedDir& at, const std::string& name,
                        const struct stat& st) {
    bool is_dir = S_ISDIR(st.st_mode);
    uint8_t attr = is_dir ? ATTR_DIRECTORY : 0;
    if (!(st.st_mode & S_IWUSR))
        attr |= ATTR_READ_ONLY;
    int stored = entry_dosattrib(drive, dir, at, name);
    attr |= stored >= 0 ? uint8_t(stored & XATTR_BITS) : default_bits(name, is_dir);
    return attr;
}

uint8_t host_hidden_system(int drive, const std::vector<std::string>& dir, const OpenedDir& at, const std::string& name,
                           bool is_dir) {
    int stored = entry_dosattrib(drive, dir, at, name);
    return uint8_t((stored >= 0 ? uint8_t(stored) : default_bits(name, is_dir)) & (ATTR_HIDDEN | ATTR_SYSTEM));
}

namespace {

// Sets the bits on `fd` (stat `st`), whose extended attribute holds
// `stored` (-1: none).
int apply_attributes(int fd, const std::string& name, uint8_t attr, const struct stat& st, int stored,
                     bool path_only) {
    bool is_dir = S_ISDIR(st.st_mode);
    uint8_t want = attr & XATTR_BITS;
    uint8_t defaults = default_bits(name, is_dir);
    // Without a stored value the defaults apply, so setting exactly them
    // needs no extended attribute: it works where the file system has none.
    // There the archive bit cannot be kept at all (files always show it),
    // so only a change of hidden or system is refused: "attributes 0"
    // before a delete still clears read-only.
    if (stored >= 0 ? (stored & XATTR_BITS) != want : want != defaults) {
        if (fwrite_dosattrib(fd, want | (is_dir ? ATTR_DIRECTORY : 0), path_only) != 0 &&
            (stored >= 0 || ((want ^ defaults) & (ATTR_HIDDEN | ATTR_SYSTEM)) != 0))
            return DOSERR_ACCESS_DENIED;
    }
    mode_t mode = st.st_mode & 07777;
    mode_t new_mode = (attr & ATTR_READ_ONLY) ? mode & ~mode_t(0222) : mode | S_IWUSR;
    if (new_mode != mode &&
        (path_only ? chmod(proc_path(fd).c_str(), new_mode) : fchmod(fd, new_mode)) != 0)
        return DOSERR_ACCESS_DENIED;
    return DOS_OK;
}

}   // namespace

int set_fd_attributes(int fd, const std::string& name, uint8_t attr, const struct stat* known, bool path_only) {
    struct stat st;
    if (known)
        st = *known;
    else if (fstat(fd, &st) != 0)
        return DOSERR_FILE_NOT_FOUND;
    return apply_attributes(fd, name, attr, st, fread_dosattrib(fd, path_only), path_only);
}

int set_new_file_attributes(int fd, const std::string& name, uint8_t attr, const struct stat& st) {
    return apply_attributes(fd, name, attr, st, -1, false);
}

void mark_archive(int fd) {
    int stored = fread_dosattrib(fd);
    if (stored >= 0 && !(stored & ATTR_ARCHIVE))
        fwrite_dosattrib(fd, unsigned(stored) | ATTR_ARCHIVE);
}

void pack_dos_time(const timespec& t, uint16_t& time, uint16_t& date) {
    time_t seconds = t.tv_sec;
    struct tm tm;
    if (!localtime_r(&seconds, &tm)) {
        time = DOS_EARLIEST_TIME;
        date = DOS_EARLIEST_DATE;
        return;
    }
    pack_dos_clock(DosClock{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec}, time,
                   date);
}

bool unpack_dos_time(uint16_t time, uint16_t date, timespec& t) {
    const DosClock c = unpack_dos_clock(time, date);
    struct tm tm {};
    tm.tm_sec = c.second;
    tm.tm_min = c.minute;
    tm.tm_hour = c.hour;
    tm.tm_mday = c.day;
    tm.tm_mon = c.month - 1;
    tm.tm_year = c.year - 1900;
    tm.tm_isdst = -1;
    time_t seconds = mktime(&tm);
    if (seconds == time_t(-1))
        return false;
    t.tv_sec = seconds;
    t.tv_nsec = 0;
    return true;
}

void dos_pack_time(int64_t seconds, uint16_t& time, uint16_t& date) {
    timespec t{};
    t.tv_sec = time_t(seconds);
    pack_dos_time(t, time, date);
}
