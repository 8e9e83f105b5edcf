// Directories reached by handle: every directory below a drive's root is
// opened relative to the one above it, never through a path text, so a
// name swapped for a link while the program works can neither lead it out
// of the drive nor into another directory. Links that stay inside the
// drive are followed by the walk itself, component by component; a link
// that leads out of the drive gives a directory that may be read but never
// changed. Directories a question waits on are held here as well.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host_calls.h"
#include "platform/platform_internal.h"
#include "platform/test_hooks.h"

namespace {

// The host follows at most 40 links in one path; so does the walk.
constexpr int MAX_LINKS = 40;
// A run of components opened in one call stays well below the host's
// limit on the length of a path argument.
constexpr size_t RUN_BYTES = 3800;

constexpr int DIR_FLAGS = O_PATH | O_DIRECTORY | O_CLOEXEC;

std::function<void()> before_act_hook;

int open_beneath(int dir, const char* relative) {
    const int fd = host_open_beneath(dir, relative, DIR_FLAGS);
    if (fd >= 0 || errno != ENOSYS)
        return fd;
    if (strchr(relative, '/')) {
        errno = EINVAL;   // without openat2 only single components are opened
        return -1;
    }
    return openat(dir, relative, DIR_FLAGS | O_NOFOLLOW);
}

bool same_identity(int fd, const DirKey& id) {
    DirKey now;
    return dir_key(fd, "", AT_EMPTY_PATH, now) && !(now < id) && !(id < now);
}

// ---- Held directories ----------------------------------------------------------

// A held directory keeps all its walk learnt: every directory on the way
// from the root (a link on the way may lead back up through them), and
// whether the way left the drive.
struct Hold {
    int drive;
    std::vector<std::string> comps;
    Walk walk;
    DirKey id;
};

std::vector<Hold> holds;

// The hold whose directory is the longest prefix of `comps` on `drive`.
const Hold* holding(int drive, const std::vector<std::string>& comps) {
    const Hold* best = nullptr;
    for (const Hold& h : holds) {
        if (h.drive != drive || h.comps.size() > comps.size() || (best && best->comps.size() >= h.comps.size()))
            continue;
        if (std::equal(h.comps.begin(), h.comps.end(), comps.begin()))
            best = &h;
    }
    return best;
}

}   // namespace

// ---- DirFd -------------------------------------------------------------------------

DirFd DirFd::owned(int fd) {
    DirFd d;
    d.fd_ = fd;
    d.own_ = fd >= 0;
    return d;
}

DirFd DirFd::borrowed(int fd) {
    DirFd d;
    d.fd_ = fd;
    return d;
}

DirFd::DirFd(DirFd&& o) noexcept : fd_(o.fd_), own_(o.own_) {
    o.fd_ = -1;
    o.own_ = false;
}

DirFd& DirFd::operator=(DirFd&& o) noexcept {
    if (this != &o) {
        reset();
        fd_ = o.fd_;
        own_ = o.own_;
        o.fd_ = -1;
        o.own_ = false;
    }
    return *this;
}

int DirFd::release() {
    int fd = own_ ? fd_ : (fd_ >= 0 ? fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1);
    fd_ = -1;
    own_ = false;
    return fd;
}

void DirFd::reset() {
    if (own_ && fd_ >= 0)
        close(fd_);
    fd_ = -1;
    own_ = false;
}

// ---- The walk ---------------------------------------------------------------------

Walk::Walk(int drive) : drive_(drive) {
    chain_.push_back(DirFd::borrowed(drives[drive].root_fd));
}

int Walk::fd() const {
    return chain_.back().get();
}

int Walk::enter(const std::string& name) {
    if (outside_) {
        // Out of the drive the host follows links as it likes: what is
        // reached there is only ever read.
        int fd = openat(this->fd(), name.c_str(), DIR_FLAGS);
        if (fd < 0)
            return errno;
        chain_.push_back(DirFd::owned(fd));
        return 0;
    }
    int fd = open_beneath(this->fd(), name.c_str());
    if (fd >= 0) {
        chain_.push_back(DirFd::owned(fd));
        return 0;
    }
    if (errno != ELOOP && errno != ENOTDIR)
        return errno;
    std::string target;
    if (!read_link(name, target))
        return ENOTDIR;   // a plain file, or no longer a link
    return follow(name, target, true);
}

bool Walk::read_link(const std::string& name, std::string& target) const {
    char buf[4096];
    ssize_t n = readlinkat(fd(), name.c_str(), buf, sizeof buf);
    if (n < 0 || size_t(n) >= sizeof buf)
        return false;
    target.assign(buf, size_t(n));
    return true;
}

// Follows the link `name` of the directory reached, whose text is
// `target`. With `whole`, all of it (the link names a directory); else all
// but its last component, which `last` receives.
int Walk::follow(const std::string& name, const std::string& target, bool whole, std::string* last) {
    if (++links_ > MAX_LINKS)
        return ELOOP;
    const std::string& root = drives[drive_].root;
    size_t start = 0;
    if (!target.empty() && target[0] == '/') {
        // An absolute link stays in the drive only when it names the root
        // or something below it.
        const bool inside = root == "/" || (target.compare(0, root.size(), root) == 0 &&
                                            (target.size() == root.size() || target[root.size()] == '/'));
        if (!inside) {
            // The host follows it from where it lies, and nothing reached
            // through it is ever changed.
            outside_ = true;
            if (whole)
                return enter(name);
            if (last)
                *last = name;
            return 0;
        }
        chain_.resize(1);
        start = root == "/" ? 0 : root.size();
    }
    std::vector<std::string> parts = split_host(target.substr(start));
    if (!whole && parts.empty())
        parts.push_back(".");
    const size_t walked = whole ? parts.size() : parts.size() - 1;
    for (size_t i = 0; i < walked; ++i) {
        if (int rc = enter_part(parts[i]); rc != 0)
            return rc;
    }
    if (!whole && last)
        *last = parts.back();
    return 0;
}

// One component of a link's text: "." stays, ".." goes up the chain (out
// of the drive above its root), anything else is entered.
int Walk::enter_part(const std::string& part) {
    if (part == ".")
        return 0;
    if (part == ".." && !outside_) {
        if (chain_.size() > 1) {
            chain_.pop_back();
            return 0;
        }
        if (drives[drive_].root == "/")
            return 0;   // the host's root is its own parent
        outside_ = true;
    }
    return enter(part);
}

int Walk::find_entry(const std::string& name, std::string& last) {
    last = name;
    for (;;) {
        if (last == "." || last == "..")
            return EISDIR;
        if (outside_)
            return 0;   // the host follows it from here
        struct stat st;
        if (fstatat(fd(), last.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        std::string target, next;
        if (!read_link(last, target))
            return ENOENT;
        if (int rc = follow(last, target, false, &next); rc != 0)
            return rc;
        last = next;
    }
}

int Walk::open_entry(const std::string& name, int flags, int& out) {
    out = -1;
    std::string current = name;
    // Each round opens the entry without following it; a link is followed
    // by the walk, then its last component opened the same way.
    for (;;) {
        if (current == "." || current == "..") {
            if (int rc = enter_part(current); rc != 0)
                return rc;
            out = openat(fd(), ".", flags | O_CLOEXEC);
            return out >= 0 ? 0 : errno;
        }
        if (outside_) {
            out = openat(fd(), current.c_str(), flags | O_CLOEXEC);
            return out >= 0 ? 0 : errno;
        }
        out = openat(fd(), current.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
        if (out >= 0 || errno != ELOOP)
            return out >= 0 ? 0 : errno;
        std::string target, last;
        if (!read_link(current, target))
            return ENOENT;
        if (int rc = follow(current, target, false, &last); rc != 0)
            return rc;
        current = last;
    }
}

void Walk::continue_from(const Walk& other) {
    chain_.clear();
    for (const DirFd& d : other.chain_)
        chain_.push_back(DirFd::borrowed(d.get()));
    outside_ = other.outside_;
}

DirFd Walk::take() {
    DirFd d = std::move(chain_.back());
    if (!d.owns()) {
        // The root itself: the caller gets a handle of its own.
        int fd = fcntl(d.get(), F_DUPFD_CLOEXEC, 0);
        return DirFd::owned(fd);
    }
    return d;
}

// ---- Opening a logical directory ----------------------------------------------------

namespace {

// Walks on from `hold` (nullptr: from the root) to `comps`, which it holds
// a prefix of.
int walk_from(const Hold* hold, const std::vector<std::string>& comps, Walk& walk) {
    size_t from = 0;
    if (hold) {
        walk.continue_from(hold->walk);
        from = hold->comps.size();
    }
    for (size_t i = from; i < comps.size(); ++i)
        if (int rc = walk.enter(comps[i]); rc != 0)
            return rc;
    return 0;
}

}   // namespace

int walk_to_dir(int drive, const std::vector<std::string>& comps, Walk& walk) {
    return walk_from(holding(drive, comps), comps, walk);
}

int open_dir(int drive, const std::vector<std::string>& comps, OpenedDir& out, bool use_holds) {
    out = OpenedDir{};
    const Hold* hold = use_holds ? holding(drive, comps) : nullptr;
    const int base = hold ? hold->walk.fd() : drives[drive].root_fd;
    if (base < 0)
        return ENOENT;
    const size_t from = hold ? hold->comps.size() : 0;
    out.held = hold != nullptr;
    if (from == comps.size()) {
        out.fd = DirFd::borrowed(base);
        out.outside = hold && hold->walk.outside();
        out.keyed = true;
        out.key = hold ? hold->id : drives[drive].root_key;
        return 0;
    }
    // Runs of components in one call each, while none of them is a link.
    // Below a directory reached out of the drive the walk lets the host
    // follow links.
    DirFd here = DirFd::borrowed(base);
    const bool runs = !(hold && hold->walk.outside());
    for (size_t i = from; runs && i < comps.size();) {
        std::string run;
        size_t j = i;
        for (; j < comps.size() && (run.empty() || run.size() + comps[j].size() < RUN_BYTES); ++j) {
            if (!run.empty())
                run += '/';
            run += comps[j];
        }
        int fd = open_beneath(here.get(), run.c_str());
        if (fd < 0) {
            if (errno == ELOOP || errno == ENOTDIR || errno == EXDEV || errno == EINVAL)
                break;   // a link on the way (or no openat2): the walk takes it
            return errno;
        }
        here = DirFd::owned(fd);
        i = j;
        if (i == comps.size()) {
            out.fd = std::move(here);
            return 0;
        }
    }
    Walk walk(drive);
    if (int rc = walk_from(hold, comps, walk); rc != 0)
        return rc;
    out.outside = walk.outside();
    out.fd = walk.take();
    return out.fd.valid() ? 0 : EMFILE;
}

int open_subdir(int drive, const std::vector<std::string>& comps, OpenedDir& dir) {
    const char* name = comps.back().c_str();
    int fd = dir.outside ? openat(dir.fd.get(), name, DIR_FLAGS) : open_beneath(dir.fd.get(), name);
    if (fd >= 0) {
        dir.fd = DirFd::owned(fd);
        dir.keyed = false;
        return 0;
    }
    if (errno != ELOOP && errno != ENOTDIR)
        return errno;
    OpenedDir whole;   // a link: the walk follows it from the root, or from a hold
    int rc = open_dir(drive, comps, whole);
    if (rc == 0)
        dir = std::move(whole);
    return rc;
}

void before_act() {
    if (before_act_hook)
        before_act_hook();
}

void platform_test_before_act(std::function<void()> hook) {
    before_act_hook = std::move(hook);
}

void platform_test_without_openat2(bool without) {
    host_call_refuse_for_tests(HostCall::OPENAT2, without);
}

// ---- Holds ---------------------------------------------------------------------------

int dos_hold_dir() {
    const int drive = current_drive_index;
    const std::vector<std::string>& cwd = drives[drive].cwd;
    // Below a directory held already the way starts from its hold: a hold
    // never takes a way of its own to what is held.
    const Hold* outer = holding(drive, cwd);
    Hold hold{drive, cwd, Walk(drive), outer ? outer->id : drives[drive].root_key};
    if (walk_from(outer, cwd, hold.walk) != 0)
        return DOSERR_PATH_NOT_FOUND;
    if (cwd.size() > (outer ? outer->comps.size() : 0) && !dir_key(hold.walk.fd(), "", AT_EMPTY_PATH, hold.id))
        return DOSERR_PATH_NOT_FOUND;
    holds.push_back(std::move(hold));
    before_act();
    return DOS_OK;
}

int dos_held_dir_unchanged() {
    // The services reach the directory held last as the current directory:
    // one that is no longer it (a change back to it by its DOS name that
    // found another entry of that name, say) would lead them elsewhere.
    if (!holds.empty()) {
        const Hold& last = holds.back();
        if (last.drive != current_drive_index || last.comps != drives[last.drive].cwd)
            return 0;
    }
    // A directory held out of the drive may be read on; one that has come
    // to lie out of it since is another directory.
    for (const Hold& h : holds) {
        OpenedDir now;
        if (open_dir(h.drive, h.comps, now, false) != 0 || now.outside != h.walk.outside() ||
            !same_identity(now.fd.get(), h.id))
            return 0;
    }
    return 1;
}

void dos_release_dir() {
    if (!holds.empty())
        holds.pop_back();
}

void release_all_holds() {
    holds.clear();
}
