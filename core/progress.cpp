// A long job's progress figure on a terminal, and its abort keys.
#include "core/progress.h"

#include <chrono>

#include "core/console.h"
#include "core/text_format.h"
#include "platform/dos.h"

// Counts the bytes a long job has read, shows the figure on the line and turns an abort key into
// an exception. Each JobProgress puts itself in running_job and its destructor restores the one
// before, so nested jobs must end in reverse order. advance counts, looks at the keyboard, checks
// the two time limits and only then calls draw, which formats through progress_text.
JobProgress* running_job = nullptr;

namespace {

constexpr int64_t NS_PER_MS = 1'000'000;

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A size as the figure shows it: whole K below a megabyte, then M and G,
// with one decimal below 10.
void size_text(char* out, int size, uint64_t bytes) {
    static const char units[] = "KMG";
    uint64_t unit = 1024;
    int u = 0;
    while (u < 2 && bytes >= unit * 1024) {
        unit *= 1024;
        ++u;
    }
    // Tenths are cut, not rounded: 1,572,864 bytes in M give 15, shown as 1.5M, while 100 tenths
    // or more take the whole-number form.
    const uint64_t tenths = bytes * 10 / unit;
    if (u > 0 && tenths < 100)
        format_text(out, static_cast<size_t>(size), "%lu.%lu%c", static_cast<unsigned long>(tenths / 10),
                    static_cast<unsigned long>(tenths % 10), units[u]);
    else
        format_text(out, static_cast<size_t>(size), "%lu%c", static_cast<unsigned long>(bytes / unit), units[u]);
}

}   // namespace

void progress_text(char* out, int size, uint64_t done, uint64_t total, int64_t elapsed_ns) {
    if (done > total) done = total;
    char done_text[16], total_text[16], rate_text[16];
    size_text(done_text, sizeof done_text, done);
    size_text(total_text, sizeof total_text, total);
    const int64_t ms = elapsed_ns / NS_PER_MS;
    // A pass younger than one millisecond shows a rate of 0K instead of dividing by zero.
    size_text(rate_text, sizeof rate_text, ms > 0 ? done * 1000 / static_cast<uint64_t>(ms) : 0);
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    format_text(out, static_cast<size_t>(size), "  %s of %s  %d%%  %s/s", done_text, total_text, percent, rate_text);
}

JobProgress::JobProgress(uint64_t total)
    : outer_(running_job), watched_(console_is_terminal() || console_shows_notes()), total_(total), started_ns_(now_ns()), pass_started_ns_(started_ns_) {
    running_job = this;
}

JobProgress::~JobProgress() {
    if (drawn_ns_ != 0) console_line_note("");
    running_job = outer_;
}

void JobProgress::advance(uint64_t bytes) {
    done_ += bytes;
    if (!watched_) return;
    if (is_abort_key(console_key_poll()) != 0) {
        console_line_note("");
        // Zero tells the destructor, which runs as the exception unwinds, that no figure is left
        // to erase after the abort message.
        drawn_ns_ = 0;
        print_aborted();
        throw JobAborted{};
    }
    const int64_t now = now_ns();
    // Measured from the job's start, not the pass's, so a second pass does not hide the figure for
    // another second.
    if (now - started_ns_ < PROGRESS_AFTER_MS * NS_PER_MS) return;
    if (drawn_ns_ != 0 && now - drawn_ns_ < PROGRESS_EVERY_MS * NS_PER_MS) return;
    draw(now);
}

void JobProgress::new_pass() {
    done_ = 0;
    pass_started_ns_ = now_ns();
}

void JobProgress::draw(int64_t now) {
    char text[80];
    progress_text(text, sizeof text, done_, total_, now - pass_started_ns_);
    console_line_note(text);
    drawn_ns_ = now;
}
