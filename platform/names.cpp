// DOS names for host directory entries: which host names DOS can show as
// they are, and the VFAT-style aliases of the others, kept for the whole
// run. The names of each directory are held by the name index.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/host_calls.h"
#include "platform/platform_internal.h"
#include "platform/test_hooks.h"

// ---- Aliases kept for the run ------------------------------------------------

namespace {

// A std::map leaves its elements in place when others are added, so pointers from memory_of stay
// valid until their own entry is erased or the map is cleared.
std::map<DirKey, AliasMemory> alias_memory;

}   // namespace

AliasMemory* memory_of(const DirKey& key, bool create) {
    auto it = alias_memory.find(key);
    if (it != alias_memory.end())
        return &it->second;
    return create ? &alias_memory[key] : nullptr;
}

// kind is set only when the result is true. For links it describes the target, while link records
// that the entry itself is a symbolic link.
bool listable_entry(int dir_fd, const char* name, unsigned char type, uint8_t& kind, uint8_t& link) {
    link = 0;
    if (is_output_temp_name(name))
        return false;   // an output still being written, or left by a killed run
    switch (type) {
    case DT_REG:
        kind = KIND_FILE;
        return true;
    case DT_DIR:
        kind = KIND_DIR;
        return true;
    case DT_LNK:
    // Some file systems don't report a type in the directory entry, so an unknown type is looked
    // up just like a link.
    case DT_UNKNOWN: {
        struct stat st;
        if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        link = S_ISLNK(st.st_mode) ? 1 : 0;
        if (link && fstatat(dir_fd, name, &st, 0) != 0)
            return false;   // a dangling link is not listed
        if (S_ISREG(st.st_mode))
            kind = KIND_FILE;
        else if (S_ISDIR(st.st_mode))
            kind = KIND_DIR;
        else
            return false;
        return true;
    }
    default:
        return false;   // devices, sockets and FIFOs are not listed
    }
}

void forget_aliases() {
    alias_memory.clear();
}

bool dir_key(int fd, const char* name, int flags, DirKey& key) {
    HostStat st;
    if (!host_stat(fd, name, flags, st))
        return false;
    key.dev = st.dev;
    key.ino = st.ino;
    key.born_sec = st.born_sec;
    key.born_nsec = st.born_nsec;
    return true;
}

void forget_directory_aliases(const DirKey& key) {
    alias_memory.erase(key);
}

std::vector<std::string> dos_names_for(const std::vector<std::string>& host_names) {
    const std::vector<std::string_view> hosts(host_names.begin(), host_names.end());
    const AliasJob job = alias_job(hosts, nullptr);
    std::vector<std::string> aliases;
    assign_aliases(job, nullptr, aliases);
    std::vector<std::string> result;
    for (const std::string& name : host_names) {
        auto it = std::lower_bound(job.hosts.begin(), job.hosts.end(), name);
        if (it != job.hosts.end() && *it == name)
            result.push_back(aliases[size_t(it - job.hosts.begin())]);
        else
            result.push_back(ascii_upper(name));
    }
    return result;
}
