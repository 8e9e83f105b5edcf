// Drive letters mapped to host directories, each with its own current
// directory kept as a logical path below the root, the resolution of DOS
// paths against them (by directory handle, from the root held open), and
// free space with the optional drive capacity, in bytes and in the blocks
// a file will take.
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform_internal.h"

// Keeps a table of drive letters, each with a host root held open as a descriptor and a current
// directory stored as host name components below that root. drives_init fills the table from the
// environment and must succeed before the rest is used. resolve_path then turns a DOS path into an
// opened directory plus a host name, and directory changes and resolved_stat build on its result.
// Lookups go component by component from the root descriptor, while the joined text paths serve
// where a path string is needed. Capacity limits rest on a cached total of file sizes per drive.
Drive drives[DRIVE_COUNT];
// Zero-based, so 2 is C, until drives_init picks the starting drive.
int current_drive_index = 2;

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Resolves links and dots with realpath, so that drives_init can compare roots and the working
// directory as plain text. An empty string means the path could not be resolved.
std::string canonical(const std::string& path) {
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf))
        return std::string();
    return buf;
}

// "<n>", "<n>K" or "<n>M" (also "G"): bytes, or false when malformed.
bool parse_size(const char* text, uint64_t& bytes) {
    if (!isdigit(static_cast<unsigned char>(text[0])))
        return false;   // strtoull would take "-1" as a huge number
    char* end = nullptr;
    // strtoull reports overflow only through errno, which a success leaves untouched, so it must
    // be cleared first.
    errno = 0;
    unsigned long long n = strtoull(text, &end, 10);
    if (end == text || errno != 0)
        return false;
    uint64_t unit = 1;
    if (*end == 'K' || *end == 'k')
        unit = 1024, ++end;
    else if (*end == 'M' || *end == 'm')
        unit = 1024 * 1024, ++end;
    else if (*end == 'G' || *end == 'g')
        unit = 1024ull * 1024 * 1024, ++end;
    // Rejects trailing text and checks the multiplication by dividing first, so it cannot wrap.
    // "20M" gives n = 20 and unit = 1048576, hence 20971520 bytes; "20MB" fails because the B is
    // left over.
    if (*end != 0 || n > UINT64_MAX / unit)
        return false;
    bytes = n * unit;
    return true;
}

// nftw passes its callback no user argument, so the sum travels through this variable.
// drive_used_bytes zeroes it before each walk, and two walks must not overlap.
uint64_t walk_total = 0;

// Counts the apparent length of regular files only, not the blocks they occupy. Returning 0 tells
// nftw to go on; any other value would stop the walk.
int add_file_size(const char*, const struct stat* st, int type, FTW*) {
    if (type == FTW_F && S_ISREG(st->st_mode))
        walk_total += uint64_t(st->st_size);
    return 0;
}

}   // namespace

std::vector<std::string> split_host(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        // Empty components are dropped, so "/home//user/" gives home and user, and "/" gives an
        // empty list, which stands for the root.
        if (j > i)
            parts.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

std::string host_path(int drive, const std::vector<std::string>& comps) {
    std::string path = drives[drive].root;
    for (const std::string& c : comps) {
        // A root of "/" already ends in the separator, so none is added: "/" with a and b gives
        // "/a/b", and "/srv" gives "/srv/a/b".
        if (path.size() > 1 || path.empty())
            path += '/';
        path += c;
    }
    return path;
}

std::string host_path(int drive, const std::vector<std::string>& comps, const std::string& name) {
    std::string path = host_path(drive, comps);
    if (name.empty())
        return path;
    if (path.size() > 1)
        path += '/';
    return path + name;
}

namespace {

// A TOLVANE_DRIVE_ variable that names no drive letter, or a size for a
// letter that is not mapped, changes nothing: say so.
void check_drive_variables() {
    const std::string prefix = "TOLVANE_DRIVE_";
    for (char** e = environ; *e; ++e) {
        std::string setting = *e;
        if (setting.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string name = setting.substr(0, setting.find('='));
        std::string rest = name.substr(prefix.size());
        bool letter = !rest.empty() && rest[0] >= 'A' && rest[0] <= 'Z';
        if (!letter || (rest.size() > 1 && rest.substr(1) != "_SIZE")) {
            warn_setting(name + ": not a drive letter (A to Z)");
            continue;
        }
        if (rest.size() > 1 && !drives[rest[0] - 'A'].mapped)
            warn_setting(name + ": drive " + rest[0] + ": is not mapped");
    }
}

}   // namespace

int drives_init(std::string& error) {
    for (Drive& d : drives) {
        // The old descriptor must be closed before the reset below overwrites its number, or a
        // repeated call would leak it.
        if (d.root_fd >= 0)
            close(d.root_fd);
        d = Drive{};
    }
    for (int i = 0; i < DRIVE_COUNT; ++i) {
        std::string var = std::string("TOLVANE_DRIVE_") + char('A' + i);
        const char* dir = getenv(var.c_str());
        // C falls back to the host root only when its variable is unset. Set but empty, it leaves
        // C unmapped like any other letter.
        if (!dir && i == 2)
            dir = "/";
        if (!dir || !*dir)
            continue;
        std::string root = canonical(dir);
        struct stat st;
        if (root.empty() || stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            error = var + "=" + dir + ": no such directory";
            return 1;
        }
        // O_PATH gives a handle that serves as a starting point for lookups without needing read
        // permission, and O_CLOEXEC keeps it out of child processes.
        drives[i].root_fd = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (drives[i].root_fd < 0) {
            error = var + "=" + dir + ": cannot be opened";
            return 1;
        }
        dir_key(drives[i].root_fd, "", AT_EMPTY_PATH, drives[i].root_key);
        drives[i].mapped = true;
        drives[i].root = root;
        const char* size = getenv((var + "_SIZE").c_str());
        if (size && *size) {
            // A malformed size is only a warning: the drive stays mapped, without a capacity
            // limit.
            if (parse_size(size, drives[i].capacity))
                drives[i].capped = true;
            else
                warn_setting(var + "_SIZE=" + size + ": not a size (use <n>K or <n>M)");
        }
    }
    // Has to follow the mapping loop, because it tests the mapped flags to spot a size given for
    // an unmapped letter.
    check_drive_variables();
    int first = -1;
    for (int i = 0; i < DRIVE_COUNT && first < 0; ++i)
        if (drives[i].mapped)
            first = i;
    if (first < 0) {
        error = "no drive letter is mapped to a directory";
        return 1;
    }
    // Start on the drive whose root is the longest prefix of the working
    // directory; the rest of the path is its current directory.
    current_drive_index = first;
    char buf[PATH_MAX];
    std::string cwd = getcwd(buf, sizeof buf) ? canonical(buf) : std::string();
    size_t best = 0;
    bool found = false;
    for (int i = 0; i < DRIVE_COUNT && !cwd.empty(); ++i) {
        const std::string& root = drives[i].root;
        if (!drives[i].mapped)
            continue;
        // The character after the prefix must be a slash, or "/home/userx" would count as inside
        // "/home/user". The root "/" is tested apart because it ends in that slash itself.
        bool inside = root == "/" || cwd == root ||
                      (cwd.compare(0, root.size(), root) == 0 && cwd[root.size()] == '/');
        // Equal lengths keep the earlier letter. With C on "/" and D on "/home/user", a working
        // directory of "/home/user/src" first selects C (length 1), then D (length 10) with src as
        // its current directory.
        if (!inside || (found && root.size() <= best))
            continue;
        found = true;
        best = root.size();
        current_drive_index = i;
        drives[i].cwd = split_host(cwd.substr(root == "/" ? 0 : root.size()));
    }
    // Shorter matches found on the way also stored a current directory; those drives go back to
    // their root.
    for (int i = 0; i < DRIVE_COUNT; ++i)
        if (i != current_drive_index)
            drives[i].cwd.clear();
    return 0;
}

uint64_t drive_used_bytes(int drive) {
    Drive& d = drives[drive];
    if (!d.used_known) {
        walk_total = 0;
        nftw(d.root.c_str(), add_file_size, 32, FTW_PHYS);
        d.used = walk_total;
        d.used_known = true;
    }
    return d.used;
}

void drive_forget_usage(int drive) {
    drives[drive].used_known = false;
}

int resolve_path(const char* path, Resolved& r) {
    const NoticesOnce one_reading;
    r = Resolved{};
    ambiguous_name.clear();
    const char* p = path;
    r.drive = current_drive_index;
    if (isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        r.drive = ascii_upper(static_cast<unsigned char>(p[0])) - 'A';
        r.explicit_drive = true;
        p += 2;
    }
    if (!drives[r.drive].mapped)
        return DOSERR_PATH_NOT_FOUND;
    std::vector<std::string> comps;
    if (!is_separator(*p))
        comps = drives[r.drive].cwd;
    std::vector<std::string> tokens;
    std::string token;
    for (const char* q = p;; ++q) {
        if (*q == 0 || is_separator(*q)) {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
            if (*q == 0)
                break;
        } else {
            token += *q;
        }
    }
    bool names_dir = tokens.empty() || is_separator(p[strlen(p) - 1]);
    size_t walk = names_dir ? tokens.size() : tokens.size() - 1;
    // `at` is `comps`, open, while `opened` says so. "." and ".." move the
    // logical path only, so ".." never leaves the root.
    OpenedDir at;
    bool opened = false;
    for (size_t i = 0; i < walk; ++i) {
        const std::string& t = tokens[i];
        if (t == ".")
            continue;
        if (t == "..") {
            if (!comps.empty())
                comps.pop_back();
            opened = false;
            continue;
        }
        if (!opened && open_dir(r.drive, comps, at) != 0)
            return DOSERR_PATH_NOT_FOUND;
        std::string host;
        if (!lookup_component(at, t, host))
            return DOSERR_PATH_NOT_FOUND;
        comps.push_back(host);
        opened = true;
        if (open_subdir(r.drive, comps, at) != 0)
            return DOSERR_PATH_NOT_FOUND;
    }
    if (!names_dir) {
        r.last = tokens.back();
        if (r.last == "." || r.last == "..") {
            r.dots = r.last == "." ? 1 : 2;
            r.dots_at_root = comps.empty();
            if (r.dots == 2 && !comps.empty()) {
                comps.pop_back();
                opened = false;
            }
        }
    }
    if (!opened && open_dir(r.drive, comps, at) != 0)
        return DOSERR_PATH_NOT_FOUND;
    r.dir = std::move(comps);
    r.at = std::move(at);
    if (names_dir || r.dots) {
        r.exists = true;
        return DOS_OK;
    }
    bool ambiguous = false;
    r.exists = lookup_component(r.at, r.last, r.name, &r.names, &ambiguous);
    if (!r.exists)
        r.name.clear();
    // Neither an entry to act on nor a free name to create.
    return ambiguous ? DOSERR_NAME_AMBIGUOUS : DOS_OK;
}

std::string dos_take_ambiguous_name() {
    std::string name;
    name.swap(ambiguous_name);
    return name;
}

// An empty name means the opened directory itself. With flags of 0 a symbolic link is followed, so
// the result describes its target.
int resolved_stat(const Resolved& r, struct stat& st) {
    if (r.name.empty())
        return fstat(r.at.fd.get(), &st);
    return fstatat(r.at.fd.get(), r.name.c_str(), &st, 0);
}

std::string entry_path(int drive, const std::vector<std::string>& dir, const OpenedDir& at, const std::string& name) {
    std::string path;
    if (!at.held) {
        path = host_path(drive, dir, name);
        if (path.size() < PATH_MAX)
            return path;
    }
    path = "/proc/self/fd/" + std::to_string(at.fd.get());
    if (!name.empty())
        path += '/' + name;
    return path;
}

// ---- DOS services ------------------------------------------------------------

int dos_current_drive() {
    return current_drive_index;
}

void dos_select_drive(int drive) {
    if (dos_drive_valid(drive))
        current_drive_index = drive;
}

bool dos_drive_valid(int drive) {
    return drive >= 0 && drive < DRIVE_COUNT && drives[drive].mapped;
}

int dos_get_current_dir(int drive, std::string& path) {
    path.clear();
    int d = drive < 0 ? current_drive_index : drive;
    if (!dos_drive_valid(d))
        return DOSERR_INVALID_DRIVE;
    std::vector<std::string> prefix;
    OpenedDir dir;
    bool opened = open_dir(d, prefix, dir) == 0;
    for (const std::string& comp : drives[d].cwd) {
        std::string shown;
        std::shared_ptr<NameIndex> names = opened ? name_index(dir) : nullptr;
        char fcb[11];
        if (names && shown_fcb(*names, comp, fcb))
            shown = fcb_to_shown(fcb);
        if (shown.empty())
            shown = ascii_upper(comp);   // the directory is gone; show what it was
        if (!path.empty())
            path += '\\';
        path += shown;
        prefix.push_back(comp);
        opened = opened && open_subdir(d, prefix, dir) == 0;
    }
    return DOS_OK;
}

// Sets the current directory of the drive the path names without selecting that drive, so
// "D:\WORK" given on C leaves C current.
int dos_change_dir(const char* path) {
    if (!path || !*path)
        return DOSERR_PATH_NOT_FOUND;
    Resolved r;
    int rc = resolve_path(path, r);
    if (rc != DOS_OK)
        return rc;
    if (!r.exists || has_wildcard(r.last))
        return DOSERR_PATH_NOT_FOUND;
    std::vector<std::string> comps = r.dir;
    if (!r.name.empty()) {
        struct stat st;
        if (resolved_stat(r, st) != 0 || !S_ISDIR(st.st_mode))
            return DOSERR_PATH_NOT_FOUND;
        comps.push_back(r.name);
    }
    drives[r.drive].cwd = std::move(comps);
    return DOS_OK;
}

uint64_t dos_free_space_bytes(int drive) {
    int d = drive < 0 ? current_drive_index : drive;
    if (!dos_drive_valid(d))
        return 0;
    struct statvfs vfs;
    uint64_t host_free = 0;
    if (fstatvfs(drives[d].root_fd, &vfs) == 0)
        host_free = uint64_t(vfs.f_bavail) * vfs.f_frsize;
    if (!drives[d].capped)
        return host_free;
    drive_forget_usage(d);   // an explicit question gets a fresh count
    uint64_t used = drive_used_bytes(d);
    // The comparison keeps the unsigned subtraction from wrapping when the files already exceed
    // the capacity. With 20M capacity, 5M used and 10M free on the host, 15M are left and the
    // answer is 10M.
    uint64_t left = drives[d].capacity > used ? drives[d].capacity - used : 0;
    return std::min(host_free, left);
}

uint32_t dos_free_space_k(int drive) {
    uint64_t k = dos_free_space_bytes(drive) / 1024;
    // 5 TiB is 5368709120 K, more than 32 bits hold, so it is reported as 4294967295.
    return k > UINT32_MAX ? UINT32_MAX : uint32_t(k);
}

namespace {

// Pointers the inode of an ext2 file holds to data blocks of its own;
// the blocks after them are reached through trees of pointer blocks.
constexpr uint64_t DIRECT_BLOCKS = 12;
// The margin on top of a file's data and map blocks. A share of the data:
// ext4 maps a file by extents instead, one 12-byte entry per run of
// blocks, and on a free space cut into single blocks a 1 KiB block holds
// 84 of them, a block of entries for every 84 of data; one in 64 more
// than covers that with the ext2 map counted too.
constexpr uint64_t MARGIN_SHARE = 64;
// And a few blocks for any file: the directory block that the temporary
// name may need, the block that ext2 keeps the DOS bits in (an extended
// attribute), the top of an extent tree.
constexpr uint64_t MARGIN_BLOCKS = 16;

// Blocks that map `data` blocks of a file in ext2's scheme: after the
// direct pointers, trees of one, two and three levels of blocks that hold
// `per_block` pointers each.
uint64_t map_blocks(uint64_t data, uint64_t per_block) {
    if (data <= DIRECT_BLOCKS)
        return 0;
    uint64_t left = data - DIRECT_BLOCKS;
    uint64_t total = 0;
    uint64_t span = 1;   // data blocks the tree of this depth maps
    for (int depth = 1; depth <= 3 && left > 0; ++depth) {
        span *= per_block;
        const uint64_t here = std::min(left, span);
        // A block for each `reach` data blocks at every level of the tree.
        for (uint64_t reach = per_block;; reach *= per_block) {
            total += (here + reach - 1) / reach;
            if (reach >= span)
                break;
        }
        left -= here;
    }
    return left == 0 ? total : UINT64_MAX / 2;   // beyond what the scheme can hold
}

// File systems on which a deleted file gives back the blocks it had
// (st_blocks) once its last name goes, at once, and a new file takes its
// data in whole blocks and at most ext2's map of them: ext2, ext3 and ext4
// (one magic), and tmpfs, which needs no map. Elsewhere (copy-on-write
// trees, network file systems, compression) what a delete frees is not
// known here.
bool gives_back_blocks(long type) {
    return type == EXT2_SUPER_MAGIC || type == TMPFS_MAGIC;
}

}   // namespace

int dos_fits_after_delete(const char* path, uint64_t length) {
    Resolved r;
    if (resolve_path(path, r) != DOS_OK || !r.exists || r.name.empty())
        return 0;
    const int dir = r.at.fd.get();
    struct statvfs vfs;
    struct statfs fs;
    struct stat st;
    if (fstatvfs(dir, &vfs) != 0 || fstatfs(dir, &fs) != 0 || vfs.f_frsize == 0 ||
        fstatat(dir, r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    const uint64_t block = vfs.f_frsize;
    // A link goes as a link, and a file with another name keeps its blocks.
    uint64_t given_back = 0;
    if (gives_back_blocks(long(fs.f_type)) && S_ISREG(st.st_mode) && st.st_nlink == 1)
        given_back = uint64_t(st.st_blocks) * 512 / block;
    const uint64_t data = length / block + (length % block != 0);
    const uint64_t needed = data + map_blocks(data, block / 4) + data / MARGIN_SHARE + MARGIN_BLOCKS;
    return needed <= uint64_t(vfs.f_bavail) + given_back ? 1 : 0;
}
