// A long job's progress figure, and the keys taken between its chunks.
#include <gtest/gtest.h>

#include <string>

#include "core/progress.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"

namespace {

constexpr uint64_t K = 1024;
constexpr uint64_t M = 1024 * K;
constexpr uint64_t G = 1024 * M;
constexpr int64_t SECOND = 1'000'000'000;

struct FigureCase {
    uint64_t done;
    uint64_t total;
    int64_t elapsed_ns;
    const char* text;
};

// clang-format off
const FigureCase figure_cases[] = {
    {0,             0,            0,              "  0K of 0K  100%  0K/s"},
    {0,             2 * G,        SECOND / 2,     "  0K of 2.0G  0%  0K/s"},
    {1023 * K,      4 * M,        SECOND,         "  1023K of 4.0M  24%  1023K/s"},
    {M,             10 * M,       2 * SECOND,     "  1.0M of 10M  10%  512K/s"},
    {10 * M - 1,    100 * M,      SECOND,         "  9.9M of 100M  9%  9.9M/s"},
    {1536 * M,      2 * G,        5 * SECOND,     "  1.5G of 2.0G  75%  307M/s"},
    {3 * G,         2 * G,        SECOND,         "  2.0G of 2.0G  100%  2.0G/s"},   // read past the end
    {500 * G,       1000 * G,     100 * SECOND,   "  500G of 1000G  50%  5.0G/s"},
};
// clang-format on

TEST(JobProgress, FigureShowsDoneTotalPercentAndRate) {
    for (const FigureCase& c : figure_cases) {
        char text[80];
        progress_text(text, sizeof text, c.done, c.total, c.elapsed_ns);
        EXPECT_STREQ(text, c.text) << c.done << " of " << c.total;
    }
}

// Keys pressed during a job: an abort key ends it with "--Aborted--",
// used up; any other key is dropped. Scripted input never has a key
// waiting, so a job there reads on whatever the script holds.
TEST(JobProgress, AnAbortKeyEndsTheJobAndIsUsedUp) {
    console_test_capture(true);
    console_test_input("q\x18Z", true);
    {
        JobProgress job(100);
        job.advance(10);   // 'q' is dropped
        EXPECT_THROW(job.advance(10), JobAborted);
        EXPECT_EQ(running_job, &job);
    }
    EXPECT_EQ(running_job, nullptr);
    EXPECT_EQ(console_test_output(), "\n\r\a--Aborted--\n\r");
    EXPECT_EQ(console_key_noecho(0x1B), 'Z');

    console_test_input("xX", false);
    {
        JobProgress job(100);
        for (int i = 0; i < 10; ++i) job.advance(10);
    }
    EXPECT_EQ(console_test_output(), "");
    EXPECT_EQ(console_key_noecho(0x1B), 'x');
    console_test_release();
}

}   // namespace
