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
constexpr uint8_t XATTR_BITS = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE;

bool refuse_xattrs = false;

// Samba writes "0x22", or a binary record that begins with that text and
// its terminator; either way the leading hexadecimal text holds the bits.
int parse_dosattrib(const char* value, ssize_t length) {
    if (length < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X'))
        return -1;
    unsigned bits = 0;
    ssize_t i = 2;
    for (; i < length && isxdigit(static_cast<unsigned char>(value[i])); ++i)
        bits = (bits << 4) | unsigned(isdigit(static_cast<unsigned char>(value[i]))
                                          ? value[i] - '0'
                                          : (ascii_lower(static_cast<unsigned char>(value[i])) - 'a' + 10));
    if (i == 2 || i - 2 > 8)
        return -1;
    return int(bits & 0xFF);
}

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
    char text[16];
    int n = snprintf(text, sizeof text, "0x%x", bits);
    if (path_only)
        return setxattr(proc_path(fd).c_str(), DOSATTRIB, text, size_t(n), 0);
    return fsetxattr(fd, DOSATTRIB, text, size_t(n), 0);
}

uint8_t default_bits(const std::string& name, bool is_dir) {
    uint8_t bits = is_dir ? 0 : ATTR_ARCHIVE;
    if (name.size() > 1 && name[0] == '.' && name != "..")
        bits |= ATTR_HIDDEN;
    return bits;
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
        time = 0;
        date = (1 << 5) | 1;
        return;
    }
    int year = tm.tm_year + 1900;
    if (year < 1980) {
        time = 0;
        date = (1 << 5) | 1;   // 1 January 1980, 00:00
        return;
    }
    if (year > 2107) {
        time = uint16_t((23 << 11) | (58 << 5));
        date = uint16_t((127 << 9) | (12 << 5) | 31);   // 31 December 2107, 23:58
        return;
    }
    time = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    date = uint16_t(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

bool unpack_dos_time(uint16_t time, uint16_t date, timespec& t) {
    struct tm tm {};
    tm.tm_sec = (time & 31) * 2;
    tm.tm_min = (time >> 5) & 63;
    tm.tm_hour = time >> 11;
    tm.tm_mday = date & 31;
    tm.tm_mon = ((date >> 5) & 15) - 1;
    tm.tm_year = (date >> 9) + 80;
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

uint32_t clamp_size(int64_t size) {
    if (size < 0)
        return 0;
    return size > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(size);
}
