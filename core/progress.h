// The progress of a long job on one file (a copy, an extraction, a squeeze
// or an unsqueeze), and the abort keys taken while it runs.
#pragma once

#include <cstdint>

#include "core/errors.h"

// Thrown between two chunks of a job when an abort key was pressed, once
// "--Aborted--" is shown: the job's output goes as on any abandoned
// command, and a mass operation ends there.
struct JobAborted : CommandAbandoned {};

// Once a job has run PROGRESS_AFTER_MS, a terminal shows at the end of its
// line the bytes done of the total, the percent and the rate, drawn again
// at most every PROGRESS_EVERY_MS and erased when the job ends, so the
// line then reads as it would without it. Between its chunks the job
// looks at the keyboard: an abort key of check_abort ends it, and any
// other key is dropped, as check_abort drops it.
inline constexpr int64_t PROGRESS_AFTER_MS = 1000;
inline constexpr int64_t PROGRESS_EVERY_MS = 250;

// One job, from construction to destruction; jobs nest (a squeeze that
// copies a file unchanged), the inner one counting while it lives.
class JobProgress {
public:
    // `total`: the bytes the job reads, the measure of its progress.
    explicit JobProgress(uint64_t total);
    ~JobProgress();
    JobProgress(const JobProgress&) = delete;
    JobProgress& operator=(const JobProgress&) = delete;

    // Another `bytes` were read: the figure, and the keyboard. Throws
    // JobAborted on an abort key.
    void advance(uint64_t bytes);
    // The job reads its input again from the start (the squeezer's
    // second pass): the count and the rate start again.
    void new_pass();

private:
    void draw(int64_t now_ns);

    JobProgress* outer_;
    bool watched_;   // keys can be pressed, or the figure shows
    uint64_t total_;
    uint64_t done_ = 0;
    int64_t started_ns_;
    int64_t pass_started_ns_;
    int64_t drawn_ns_ = 0;   // 0: not drawn yet
};

// The job that is running, for the byte reader's refills; nullptr when none.
extern JobProgress* running_job;

inline void job_advance(uint64_t bytes) {
    if (running_job != nullptr) running_job->advance(bytes);
}

// The figure: "<done> of <total>  <percent>%  <rate>/s", sizes in K, M or
// G (one decimal below 10), the rate over `elapsed_ns`.
void progress_text(char* out, int size, uint64_t done, uint64_t total, int64_t elapsed_ns);
