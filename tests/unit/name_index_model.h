// A model of one directory that the program and others change at once.
// Steps: the program's own creates, copies, renames and deletes through
// the DOS services, alone or several in one run of a mass operation
// (dos_begin_run), which may wait for a key in its middle; changes by
// others made on the host directly (names that come and go, bursts of
// them, one renamed back and forth a thousand times, the directory's
// stamps moved); and re-reads of the directory.
// After each step the directory as the program shows it is compared with
// a plain reference: its listable entries in byte order of host names,
// each with the DOS name the naming rules give it, and every name found
// again by its DOS name and by its host name. The unit test takes its
// steps from a seeded generator, the fuzz target from its input.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/test_hooks.h"

namespace name_index_model {

// How the index learns of changes, as the platform's test switches set it.
struct NoticeMode {
    const char* what;
    const char* tag;   // the same in one word
    bool without;      // the host gives no notices
    bool quiet;        // directories are trusted by their time stamps
    bool at_once;      // watched wherever an index must outlive a change
};

inline constexpr NoticeMode NOTICE_MODES[] = {
    {"notices", "Notices", false, false, true},
    {"time stamps, then notices", "StampsThenNotices", false, true, true},
    {"re-read, then notices once they pay", "ReadThenNoticesThatPay", false, false, false},
    {"time stamps, then notices once they pay", "StampsThenNoticesThatPay", false, true, false},
    {"time stamps", "Stamps", true, true, false},
    {"re-read", "ReadAgain", true, false, false},
};

// How a test names a mode in its report.
inline void PrintTo(const NoticeMode& mode, std::ostream* out) { *out << mode.what; }

// The choices of a run: pick(n) gives 0 to n - 1.
using Pick = std::function<unsigned(unsigned)>;

// ---- The naming rules, plainly -------------------------------------------------

inline bool dos_char(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr);
}

// 1 to 8 name characters, optionally a dot and 1 to 3 extension characters.
inline bool is_dos(const std::string& host) {
    const size_t dot = host.find('.');
    const std::string name = host.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : host.substr(dot + 1);
    if (name.empty() || name.size() > 8 || (dot != std::string::npos && (ext.empty() || ext.size() > 3))) return false;
    for (unsigned char c : name + ext)
        if (!dos_char(c)) return false;
    return true;
}

inline std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

inline std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The alias with `number`: leading dots dropped, the first six allowed
// characters of the part before the last dot (fewer when the number needs
// more digits, so that the alias stays 8 + 3), '~', the number, and the
// first three allowed characters after the last dot.
inline std::string alias(const std::string& host, unsigned number) {
    const size_t start = host.find_first_not_of('.');
    const std::string rest = start == std::string::npos ? std::string() : host.substr(start);
    const size_t dot = rest.rfind('.');
    std::string base, ext;
    for (unsigned char c : rest.substr(0, dot))
        if (dos_char(c) && base.size() < 6) base += upper(std::string(1, static_cast<char>(c)));
    if (dot != std::string::npos)
        for (unsigned char c : rest.substr(dot + 1))
            if (dos_char(c) && ext.size() < 3) ext += upper(std::string(1, static_cast<char>(c)));
    const std::string digits = std::to_string(number);
    return base.substr(0, std::min(base.size(), 7 - digits.size())) + "~" + digits + (ext.empty() ? "" : "." + ext);
}

// NAME.EXT in the 11-character FCB form.
inline std::string fcb_of(const std::string& shown) {
    const size_t dot = shown.find('.');
    std::string name = shown.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : shown.substr(dot + 1);
    name.resize(8, ' ');
    ext.resize(3, ' ');
    return name + ext;
}

inline bool fcb_matches(const std::string& pattern, const std::string& fcb) {
    for (size_t i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != fcb[i]) return false;
    return true;
}

// Host names that meet each other under the rules: DOS names and their
// case variants, names that cut to the same alias, names that look like
// aliases, hidden names, names with several dots.
inline const std::vector<std::string>& name_pool() {
    static const std::vector<std::string> pool = [] {
        const char* const bases[] = {"a", "A", "abc", "ABC", "Abc", "report", "REPORT", "Report", "annual report",
                                     "Annual Report", "abc~1", "ABC~2", "report~1", "x y", ".hidden", "a.b",
                                     "verylongname", "longername"};
        const char* const exts[] = {"", ".txt", ".TXT", ".Txt", ".doc", ".docx", ".DOCX"};
        std::vector<std::string> names;
        for (const char* base : bases)
            for (const char* ext : exts) names.push_back(std::string(base) + ext);
        return names;
    }();
    return pool;
}

// ---- The model ------------------------------------------------------------------

enum class Kind {
    FILE,
    DIR,
    LINK_FILE,   // a link to a file outside the drives
    LINK_DIR,    // a link to a directory outside the drives
    DANGLING,    // a link to nothing: not listed
};

inline bool listed(Kind kind) { return kind != Kind::DANGLING; }
inline bool as_dir(Kind kind) { return kind == Kind::DIR || kind == Kind::LINK_DIR; }
inline bool is_link(Kind kind) { return kind == Kind::LINK_FILE || kind == Kind::LINK_DIR || kind == Kind::DANGLING; }

class Model {
public:
    // `c` and `d` are the host roots of drives C: and D:, which the platform
    // has been started with; `outside` is a directory outside both. The
    // directory under test is C:'s root, or C:\WORK. Without `long_churn`
    // no name is renamed more than a few times in one step.
    Model(std::string c, std::string d, std::string outside, const NoticeMode& mode, bool in_root,
          bool long_churn = true)
        : c_(std::move(c)), d_(std::move(d)), outside_(std::move(outside)), mode_(mode), in_root_(in_root), churned_(!long_churn) {
        dir_ = in_root_ ? c_ : c_ + "/work";
        for (const std::string& name : name_pool())
            if (is_dos(name)) typed_.push_back(name);
    }

    // Sets the mode, makes the fixed trees and logs the directory under test.
    std::string start() {
        platform_test_without_notices(mode_.without);
        platform_test_quiet_directories(mode_.quiet);
        platform_test_watch_at_once(mode_.at_once);
        std::error_code ignored;
        std::filesystem::create_directories(outside_ + "/dir", ignored);
        std::ofstream(outside_ + "/file") << "outside";
        if (!in_root_ && mkdir(dir_.c_str(), 0755) != 0) return "cannot make " + dir_;
        // Files to copy, on D:, each holding its host name.
        const char* const sources[] = {"Annual Report.docx", "annual report.DOCX", "verylongname.txt", "ABC.TXT",
                                       "abc.txt", "x y", "report~1.doc", "Report.doc"};
        for (const char* name : sources) std::ofstream(d_ + "/" + name) << name;
        DosDirEntry e;
        for (int rc = dos_find_first("D:\\*.*", ATTR_HIDDEN | ATTR_SYSTEM, e); rc == DOS_OK; rc = dos_find_next(e))
            sources_.push_back(Source{"D:\\" + std::string(e.name), std::string(e.name), std::string()});
        for (Source& source : sources_) {
            int handle;
            char buffer[64];
            if (dos_open(source.path.c_str(), 0, handle) != DOS_OK) return "cannot open " + source.path;
            const long n = dos_read(handle, buffer, sizeof buffer);
            dos_close(handle);
            source.host = std::string(buffer, static_cast<size_t>(std::max(n, 0L)));
        }
        if (sources_.size() != std::size(sources)) return "drive D: lists " + std::to_string(sources_.size()) + " files";
        if (dos_change_dir(in_root_ ? "\\" : "\\WORK") != DOS_OK) return "cannot log the directory";
        outside_before_ = outside_names();
        return check();
    }

    // One step chosen by `pick`; "" or what went wrong. what() names it.
    std::string step(const Pick& pick) {
        what_.clear();
        using Step = std::string (Model::*)(const Pick&);
        struct Weighted {
            unsigned weight;
            Step step;
        };
        static const Weighted steps[] = {
            {6, &Model::outside_make},
            {3, &Model::outside_remove},
            {3, &Model::outside_rename},
            {1, &Model::outside_burst},
            {1, &Model::outside_churn},
            {1, &Model::outside_touch},
            {3, &Model::own_create},
            {2, &Model::own_output},
            {2, &Model::own_copy},
            {2, &Model::own_mkdir},
            {3, &Model::own_rename},
            {2, &Model::own_delete},
            {1, &Model::own_rmdir},
            {1, &Model::own_mass_delete},
            {3, &Model::own_run},
            {1, &Model::read_again},
        };
        unsigned total = 0;
        for (const Weighted& s : steps) total += s.weight;
        unsigned at = pick(total);
        for (const Weighted& s : steps) {
            if (at < s.weight) {
                std::string problem = (this->*s.step)(pick);
                if (!problem.empty()) return problem;
                settle();
                return check();
            }
            at -= s.weight;
        }
        return "no step";
    }

    const std::string& what() const { return what_; }

private:
    struct Entry {
        Kind kind;
        std::string content;   // of a file; a link to a file shows "outside"
    };
    struct Stamps {
        timespec mtime, ctime;
    };
    struct Source {
        std::string path;    // D:\NAME.EXT
        std::string shown;   // NAME.EXT
        std::string host;
    };

    // ---- The reference -----------------------------------------------------------

    // Gives every listed name its DOS name, as after a look-up: a DOS name
    // shows as itself upper-cased unless another DOS name upper-cases
    // alike, or it showed an alias earlier in the run; the others keep the
    // alias they had while no name shows as its text, and the rest take,
    // in byte order, the smallest number that no name shows and that was
    // never handed out in this directory.
    void settle() {
        std::set<std::string> taken;
        std::map<std::string, int> dos_uppers;
        for (const auto& [host, e] : entries_) {
            if (!listed(e.kind)) continue;
            taken.insert(upper(host));
            if (is_dos(host)) ++dos_uppers[upper(host)];
        }
        shown_.clear();
        std::vector<std::string> fresh;
        for (const auto& [host, e] : entries_) {
            if (!listed(e.kind)) continue;
            auto remembered = alias_of_.find(host);
            if (is_dos(host) && remembered == alias_of_.end() && dos_uppers[upper(host)] == 1)
                shown_[host] = upper(host);
            else if (remembered != alias_of_.end() && !taken.count(remembered->second))
                shown_[host] = remembered->second;
            else
                fresh.push_back(host);
        }
        for (const std::string& host : fresh) {
            unsigned number = 1;
            while (taken.count(alias(host, number)) || handed_out_.count(alias(host, number))) ++number;
            shown_[host] = alias_of_[host] = alias(host, number);
            handed_out_.insert(shown_[host]);
        }
    }

    // The host name a typed name finds: the one listed host name that
    // upper-cases alike, else the name that shows it. A text that fits several host
    // names finds none, unless it is no DOS name and is one of them
    // exactly. "" for none.
    std::string resolve(const std::string& typed) const {
        std::string exact, only;
        int matches = 0;
        for (const auto& [host, e] : entries_) {
            if (!listed(e.kind) || upper(host) != upper(typed)) continue;
            ++matches;
            if (host == typed) exact = host;
            only = host;
        }
        if (matches > 1) return is_dos(typed) ? std::string() : exact;
        if (matches == 1) return only;
        for (const auto& [host, shown] : shown_)
            if (shown == upper(typed)) return host;
        return std::string();
    }

    // A typed name that fits several listed host names names none of them, so
    // whatever is asked through it is refused.
    bool fits_several(const std::string& typed) const {
        int matches = 0;
        for (const auto& [host, e] : entries_) matches += listed(e.kind) && upper(host) == upper(typed) ? 1 : 0;
        return matches > 1 && resolve(typed).empty();
    }

    std::string fresh_content() { return "content " + std::to_string(++made_); }

    std::string host(const std::string& name) const { return dir_ + "/" + name; }

    // ---- What the program shows -----------------------------------------------------

    std::string check() {
        // The test's own account of the directory first (which no output
        // being written may outlast).
        std::set<std::string> on_disk;
        for (const auto& item : std::filesystem::directory_iterator(dir_)) on_disk.insert(item.path().filename());
        std::set<std::string> modelled;
        for (const auto& [name, e] : entries_) modelled.insert(name);
        if (on_disk != modelled) return "the directory holds " + joined(on_disk) + ", the model " + joined(modelled);
        if (outside_names() != outside_before_) return "something changed outside the drives";

        std::vector<std::string> expected, listing;
        std::vector<std::string> hosts;
        for (const auto& [name, e] : entries_)
            if (listed(e.kind)) hosts.push_back(name);
        if (!in_root_) hosts.insert(hosts.end(), {".", ".."});
        std::sort(hosts.begin(), hosts.end());
        for (const std::string& name : hosts) {
            if (name == "." || name == "..") {
                expected.push_back(name + " dir");
                continue;
            }
            const Kind kind = entries_.at(name).kind;
            expected.push_back(shown_.at(name) + (as_dir(kind) ? " dir" : "") + (is_link(kind) ? " link" : ""));
        }
        DosDirEntry e;
        for (int rc = dos_fcb_search_first("???????????", ATTR_ANY_ENTRY, e); rc == DOS_OK; rc = dos_fcb_search_next(e))
            listing.push_back(std::string(e.name) + ((e.attr & ATTR_DIRECTORY) ? " dir" : "") + (e.is_link ? " link" : ""));
        if (listing != expected) return "listed " + joined(listing) + "\nexpected " + joined(expected);

        // A few names found again, by the DOS name they show and by their
        // host name; and a name no entry has is found by neither.
        std::vector<std::string> names;
        for (const auto& [name, shown] : shown_) names.push_back(name);
        for (size_t k = 0; k < std::min<size_t>(1, names.size()); ++k) {
            const std::string& name = names[(sample_++) % names.size()];
            for (const std::string& typed : {shown_.at(name), name}) {
                if (fits_several(typed)) {
                    if (dos_find_first(typed.c_str(), ATTR_ANY_ENTRY, e) == DOS_OK)
                        return "\"" + typed + "\" fits several names and is found as " + e.name;
                    continue;
                }
                if (std::string problem = found_as(typed, name); !problem.empty()) return problem;
            }
        }
        const std::string& absent = typed_[(sample_++) % typed_.size()];
        if (resolve(absent).empty() && dos_find_first(absent.c_str(), ATTR_ANY_ENTRY, e) == DOS_OK)
            return "\"" + absent + "\" is found as " + e.name + ", though no name shows it";
        return std::string();
    }

    // Whether `typed` finds the entry `name` (as its own DOS name, and with
    // the content of the file).
    std::string found_as(const std::string& typed, const std::string& name) {
        const Entry& entry = entries_.at(name);
        DosDirEntry e;
        if (dos_find_first(typed.c_str(), ATTR_ANY_ENTRY, e) != DOS_OK) return "\"" + typed + "\" is not found";
        if (e.name != shown_.at(name) || ((e.attr & ATTR_DIRECTORY) != 0) != as_dir(entry.kind))
            return "\"" + typed + "\" finds " + e.name + ", not " + shown_.at(name);
        if (as_dir(entry.kind)) return std::string();
        int handle;
        if (dos_open(typed.c_str(), 0, handle) != DOS_OK) return "\"" + typed + "\" does not open";
        char buffer[64];
        const long n = dos_read(handle, buffer, sizeof buffer);
        dos_close(handle);
        if (n < 0 || std::string(buffer, static_cast<size_t>(n)) != entry.content)
            return "\"" + typed + "\" opens another file than " + name;
        return std::string();
    }

    std::set<std::string> outside_names() const {
        std::set<std::string> names;
        for (const auto& item : std::filesystem::recursive_directory_iterator(outside_)) names.insert(item.path());
        std::ifstream in(outside_ + "/file");
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        names.insert("content: " + content);
        return names;
    }

    static std::string joined(const auto& items) {
        std::string text;
        for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
        return "[" + text + "]";
    }

    // ---- Others' changes, on the host ------------------------------------------------

    Stamps stamps() const {
        struct stat st {};
        stat(dir_.c_str(), &st);
        return Stamps{st.st_mtim, st.st_ctim};
    }

    static bool same(const Stamps& a, const Stamps& b) {
        return a.mtime.tv_sec == b.mtime.tv_sec && a.mtime.tv_nsec == b.mtime.tv_nsec &&
               a.ctime.tv_sec == b.ctime.tv_sec && a.ctime.tv_nsec == b.ctime.tv_nsec;
    }

    // Where the file system's clock ticks coarsely, a change within the
    // tick of the last one leaves the stamps as they were; the index does
    // not trust stamps that young, but the test switch that makes every
    // directory look quiet does. So a change that left them is followed by
    // a move of the stamps alone, as a later tick would have shown it.
    void stamps_moved(const Stamps& before) const {
        while (same(stamps(), before)) {
            timespec pause{0, 1'000'000};
            nanosleep(&pause, nullptr);
            utimensat(AT_FDCWD, dir_.c_str(), nullptr, 0);
        }
    }

    std::string pick_name(const Pick& pick) const { return name_pool()[pick(unsigned(name_pool().size()))]; }

    // An entry of the model, "" when there is none.
    std::string pick_entry(const Pick& pick) const {
        if (entries_.empty()) return std::string();
        auto it = entries_.begin();
        std::advance(it, pick(unsigned(entries_.size())));
        return it->first;
    }

    bool make(const std::string& name, Kind kind) {
        int rc = -1;
        std::string content;
        switch (kind) {
        case Kind::FILE:
            content = fresh_content();
            std::ofstream(host(name)) << content;
            rc = 0;
            break;
        case Kind::DIR: rc = mkdir(host(name).c_str(), 0755); break;
        case Kind::LINK_FILE:
            rc = symlink((outside_ + "/file").c_str(), host(name).c_str());
            content = "outside";
            break;
        case Kind::LINK_DIR: rc = symlink((outside_ + "/dir").c_str(), host(name).c_str()); break;
        case Kind::DANGLING: rc = symlink((outside_ + "/missing").c_str(), host(name).c_str()); break;
        }
        if (rc == 0) entries_[name] = Entry{kind, content};
        return rc == 0;
    }

    static const char* kind_name(Kind kind) {
        static const char* const names[] = {"a file", "a directory", "a link to a file", "a link to a directory",
                                            "a dangling link"};
        return names[int(kind)];
    }

    static Kind pick_kind(const Pick& pick) {
        static const Kind kinds[] = {Kind::FILE, Kind::FILE, Kind::FILE, Kind::DIR, Kind::LINK_FILE, Kind::LINK_DIR, Kind::DANGLING};
        return kinds[pick(7)];
    }

    std::string outside_make(const Pick& pick) {
        const std::string name = pick_name(pick);
        const Kind kind = pick_kind(pick);
        if (entries_.count(name) || entries_.size() > 40) return skipped();
        const Stamps before = stamps();
        what_ = "others make \"" + name + "\", " + kind_name(kind);
        if (!make(name, kind)) return "cannot make " + name;
        stamps_moved(before);
        return std::string();
    }

    std::string outside_remove(const Pick& pick) {
        const std::string name = pick_entry(pick);
        if (name.empty()) return skipped();
        const Stamps before = stamps();
        what_ = "others remove \"" + name + "\"";
        const int rc = entries_.at(name).kind == Kind::DIR ? rmdir(host(name).c_str()) : unlink(host(name).c_str());
        if (rc != 0) return "cannot remove " + name;
        entries_.erase(name);
        stamps_moved(before);
        return std::string();
    }

    // A name moved to a free name, or over a file or link.
    std::string outside_rename(const Pick& pick) {
        const std::string from = pick_entry(pick);
        const std::string to = pick_name(pick);
        if (from.empty() || from == to) return skipped();
        auto over = entries_.find(to);
        if (over != entries_.end() && (entries_.at(from).kind == Kind::DIR || over->second.kind == Kind::DIR))
            return skipped();
        const Stamps before = stamps();
        what_ = "others rename \"" + from + "\" to \"" + to + "\"";
        if (rename(host(from).c_str(), host(to).c_str()) != 0) return "cannot rename " + from;
        entries_[to] = entries_.at(from);
        entries_.erase(from);
        stamps_moved(before);
        return std::string();
    }

    // Several names that come between two looks.
    std::string outside_burst(const Pick& pick) {
        const Stamps before = stamps();
        what_ = "others make";
        for (unsigned k = 2 + pick(5); k > 0 && entries_.size() < 48; --k) {
            const std::string name = pick_name(pick);
            const Kind kind = pick_kind(pick);
            if (!entries_.count(name) && make(name, kind)) what_ += " \"" + name + "\" (" + kind_name(kind) + ")";
        }
        stamps_moved(before);
        return std::string();
    }

    // One name renamed back and forth. The first time in a run it is a
    // directory, renamed more often than the index keeps the names it
    // dropped: the notice of a directory that comes is taken as it is,
    // so each rename leaves one; then any entry, a few times.
    std::string outside_churn(const Pick& pick) {
        std::string from = pick_entry(pick);
        const std::string to = pick_name(pick);
        if (!churned_) {
            from.clear();
            for (const auto& [name, e] : entries_)
                if (e.kind == Kind::DIR && (from.empty() || pick(2) == 0)) from = name;
            if (from.empty() && (entries_.count(to) || !make(from = to + ".d", Kind::DIR))) return skipped();
        }
        if (from.empty() || entries_.count(to)) return skipped();
        const unsigned times = churned_ ? 1 + pick(4) : 1100 + pick(300);
        churned_ = true;
        const Stamps before = stamps();
        what_ = "others rename \"" + from + "\" and \"" + to + "\" " + std::to_string(times) + " times";
        const std::string names[2] = {host(from), host(to)};
        for (unsigned k = 0; k < times; ++k)
            if (rename(names[k % 2].c_str(), names[1 - k % 2].c_str()) != 0) return "cannot rename " + from;
        if (times % 2) {
            entries_[to] = entries_.at(from);
            entries_.erase(from);
        }
        stamps_moved(before);
        return std::string();
    }

    // The directory's stamps move with no name changed.
    std::string outside_touch(const Pick&) {
        const Stamps before = stamps();
        what_ = "others touch the directory";
        utimensat(AT_FDCWD, dir_.c_str(), nullptr, 0);
        stamps_moved(before);
        return std::string();
    }

    // ---- The program's own changes ---------------------------------------------------

    std::string pick_typed(const Pick& pick) const { return typed_[pick(unsigned(typed_.size()))]; }

    // A listed entry by the DOS name it shows, "" when there is none.
    std::string pick_shown(const Pick& pick, std::string& host_name) const {
        if (shown_.empty()) return std::string();
        auto it = shown_.begin();
        std::advance(it, pick(unsigned(shown_.size())));
        host_name = it->first;
        return it->second;
    }

    std::string skipped() {
        what_ += what_.empty() ? "nothing" : " (skipped)";
        return std::string();
    }

    // Whether a DOS call that should have failed left the model as it was.
    std::string refused(int rc, const char* call) {
        if (rc == DOS_OK) return std::string(call) + " was done, though it should have been refused";
        what_ += ", refused";
        return std::string();
    }

    std::string write_all(int handle, const std::string& content) {
        if (dos_write(handle, content.data(), content.size()) != long(content.size())) return "a write failed";
        return std::string();
    }

    // dos_create: a free name makes a file of its lower case, a file's
    // name truncates that file; a directory or a link is refused.
    std::string own_create(const Pick& pick) {
        const std::string typed = pick_typed(pick);
        const std::string found = resolve(typed);
        what_ = "the program creates \"" + typed + "\"";
        const std::string target = found.empty() ? lower(typed) : found;
        const auto existing = entries_.find(target);
        if (existing == entries_.end() && entries_.size() > 40) return skipped();
        int handle;
        const int rc = dos_create(typed.c_str(), 0, handle);
        if (fits_several(typed) || (existing != entries_.end() && existing->second.kind != Kind::FILE)) {
            if (rc == DOS_OK) dos_close(handle);
            return refused(rc, "dos_create");
        }
        if (rc != DOS_OK) return "dos_create failed: " + std::to_string(rc);
        const std::string content = fresh_content();
        std::string problem = write_all(handle, content);
        dos_close(handle);
        entries_[target] = Entry{Kind::FILE, content};
        return problem;
    }

    // An output: a free name takes it when it is complete, a file's name
    // is written over whole; a directory or a link is refused.
    std::string own_output(const Pick& pick) {
        const std::string typed = pick_typed(pick);
        const std::string found = resolve(typed);
        const std::string target = found.empty() ? lower(typed) : found;
        const auto existing = entries_.find(target);
        if ((existing == entries_.end() && entries_.size() > 40) ||
            (found.empty() && existing != entries_.end()))   // a dangling link where the name goes
            return skipped();
        what_ = "the program writes an output \"" + typed + "\"";
        int handle;
        int rc = dos_create_output(typed.c_str(), nullptr, handle);
        if (fits_several(typed) || (existing != entries_.end() && existing->second.kind != Kind::FILE)) {
            if (rc == DOS_OK) dos_close(handle);
            return refused(rc, "dos_create_output");
        }
        if (rc != DOS_OK) return "dos_create_output failed: " + std::to_string(rc);
        const std::string content = fresh_content();
        std::string problem = write_all(handle, content);
        rc = dos_commit_output(handle, ATTR_ARCHIVE);
        if (rc != DOS_OK) return "dos_commit_output failed: " + std::to_string(rc);
        entries_[target] = Entry{Kind::FILE, content};
        return problem;
    }

    // A copy of a file of D: under its own DOS name keeps its host name.
    std::string own_copy(const Pick& pick) {
        const Source& source = sources_[pick(unsigned(sources_.size()))];
        const std::string found = resolve(source.shown);
        const std::string target = found.empty() ? source.host : found;
        const auto existing = entries_.find(target);
        if ((existing == entries_.end() && entries_.size() > 40) ||
            (existing != entries_.end() && existing->second.kind != Kind::FILE))
            return skipped();
        what_ = "the program copies " + source.path + " (\"" + source.host + "\") as " + source.shown;
        int handle;
        int rc = dos_create_output(source.shown.c_str(), source.path.c_str(), handle);
        if (fits_several(source.shown)) {
            if (rc == DOS_OK) dos_close(handle);
            return refused(rc, "dos_create_output of a copy");
        }
        if (rc != DOS_OK) return "dos_create_output of a copy failed: " + std::to_string(rc);
        const std::string content = fresh_content();
        std::string problem = write_all(handle, content);
        rc = dos_commit_output(handle, ATTR_ARCHIVE);
        if (rc != DOS_OK) return "dos_commit_output of a copy failed: " + std::to_string(rc);
        entries_[target] = Entry{Kind::FILE, content};
        return problem;
    }

    std::string own_mkdir(const Pick& pick) {
        const std::string typed = pick_typed(pick);
        const bool taken = !resolve(typed).empty() || entries_.count(lower(typed)) || fits_several(typed);
        if (!taken && entries_.size() > 40) return skipped();
        what_ = "the program makes the directory \"" + typed + "\"";
        const int rc = dos_mkdir(typed.c_str());
        if (taken) return refused(rc, "dos_mkdir");
        if (rc != DOS_OK) return "dos_mkdir failed: " + std::to_string(rc);
        entries_[lower(typed)] = Entry{Kind::DIR, std::string()};
        return std::string();
    }

    // A rename never replaces: a new name that any entry shows or has is
    // refused.
    std::string own_rename(const Pick& pick) {
        std::string from;
        const std::string shown = pick_shown(pick, from);
        const std::string typed = pick_typed(pick);
        if (shown.empty()) return skipped();
        what_ = "the program renames " + shown + " (\"" + from + "\") to \"" + typed + "\"";
        const int rc = dos_rename(shown.c_str(), typed.c_str());
        if (!resolve(typed).empty() || entries_.count(lower(typed)) || fits_several(typed))
            return refused(rc, "dos_rename");
        if (rc != DOS_OK) return "dos_rename failed: " + std::to_string(rc);
        entries_[lower(typed)] = entries_.at(from);
        entries_.erase(from);
        return std::string();
    }

    // dos_delete removes files and links, never a directory.
    std::string own_delete(const Pick& pick) {
        std::string name;
        const std::string shown = pick_shown(pick, name);
        if (shown.empty()) return skipped();
        what_ = "the program deletes " + shown + " (\"" + name + "\")";
        const int rc = dos_delete(shown.c_str());
        if (entries_.at(name).kind == Kind::DIR) return refused(rc, "dos_delete");
        if (rc != DOS_OK) return "dos_delete failed: " + std::to_string(rc);
        entries_.erase(name);
        return std::string();
    }

    // dos_rmdir removes an (empty) directory or a link to one.
    std::string own_rmdir(const Pick& pick) {
        std::string name;
        const std::string shown = pick_shown(pick, name);
        if (shown.empty()) return skipped();
        what_ = "the program removes the directory " + shown + " (\"" + name + "\")";
        const int rc = dos_rmdir(shown.c_str());
        if (!as_dir(entries_.at(name).kind)) return refused(rc, "dos_rmdir");
        if (rc != DOS_OK) return "dos_rmdir failed: " + std::to_string(rc);
        entries_.erase(name);
        return std::string();
    }

    // The FCB delete takes every listed file and link to a file whose DOS
    // name matches.
    std::string own_mass_delete(const Pick& pick) {
        static const char* const patterns[] = {"????????TXT", "A??????????", "???????????", "????????DOC", "ABC~????TXT"};
        const std::string pattern = patterns[pick(5)];
        what_ = "the program deletes " + pattern;
        const int rc = dos_fcb_delete(pattern.c_str(), ATTR_HIDDEN | ATTR_SYSTEM);
        int deleted = 0;
        for (const auto& [name, shown] : shown_) {
            const Kind kind = entries_.at(name).kind;
            if ((kind == Kind::FILE || kind == Kind::LINK_FILE) && fcb_matches(pattern, fcb_of(shown))) {
                entries_.erase(name);
                ++deleted;
            }
        }
        if ((rc == DOS_OK) != (deleted > 0)) return "dos_fcb_delete gave " + std::to_string(rc);
        return std::string();
    }

    // A run of a mass operation: a few of the program's own changes in one
    // look at the directory, each checked as it is made. Others change the
    // directory only while the run waits for a key, as for a question,
    // after which the run sees their changes; and what they change after
    // the run is seen by the next step.
    std::string own_run(const Pick& pick) {
        using Step = std::string (Model::*)(const Pick&);
        static const Step own[] = {&Model::own_create, &Model::own_output, &Model::own_copy, &Model::own_mkdir,
                                   &Model::own_rename, &Model::own_delete, &Model::own_rmdir, &Model::own_mass_delete};
        static const Step others[] = {&Model::outside_make, &Model::outside_remove, &Model::outside_rename,
                                      &Model::outside_burst, &Model::outside_touch};
        std::string whole = "a run of";
        dos_begin_run();
        std::string problem;
        for (unsigned k = 2 + pick(5); k > 0 && problem.empty(); --k) {
            const bool waits = pick(4) == 0;
            if (waits) {
                what_.clear();
                problem = (this->*others[pick(unsigned(std::size(others)))])(pick);
                whole += " [" + what_ + ", then a key]";
                console_test_input("y");
                console_key_noecho('X');
                if (!problem.empty()) break;
                settle();
            }
            what_.clear();
            problem = (this->*own[pick(unsigned(std::size(own)))])(pick);
            whole += " [" + what_ + "]";
            if (problem.empty()) {
                settle();
                problem = check();
            }
        }
        dos_end_run();
        what_ = whole;
        return problem;
    }

    // Every index is dropped (the aliases of the run stay): the next look
    // reads the directory again.
    std::string read_again(const Pick&) {
        what_ = "the directory is read again";
        platform_test_watch_at_once(mode_.at_once);
        return std::string();
    }

    std::string c_, d_, outside_, dir_;
    NoticeMode mode_;
    bool in_root_;
    bool churned_;                     // the one long churn of a run is done
    std::vector<std::string> typed_;   // the names of the pool that are DOS names
    std::vector<Source> sources_;      // the files of D:
    std::set<std::string> outside_before_;
    std::map<std::string, Entry> entries_;          // host name: what it is
    std::map<std::string, std::string> alias_of_;   // every alias handed out, by host name
    std::set<std::string> handed_out_;
    std::map<std::string, std::string> shown_;   // the DOS name of each listed entry
    unsigned made_ = 0;
    size_t sample_ = 0;
    std::string what_;
};

}   // namespace name_index_model
