// The name index against a plain model of the directory: long random runs
// of the program's own changes, others' changes and re-reads, in every
// way the index can learn of changes, each step checked against what the
// naming rules give (tests/unit/name_index_model.h). A failing run prints
// its seed; TOLVANE_MODEL_SEED=<seed> runs that seed alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "name_index_model.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"
#include "test_support.h"

namespace {

using name_index_model::Model;
using name_index_model::NOTICE_MODES;
using name_index_model::NoticeMode;

constexpr int STEPS = 300;
constexpr uint32_t FIXED_SEEDS = 1;   // besides one taken from the clock
constexpr size_t STEPS_SHOWN = 16;    // the steps before a failure that its report names

class NameIndexModel : public ::testing::TestWithParam<NoticeMode> {
protected:
    void SetUp() override { saved_cwd_ = std::filesystem::current_path().string(); }
    void TearDown() override {
        ASSERT_EQ(chdir(saved_cwd_.c_str()), 0);
        unsetenv("TOLVANE_DRIVE_C");
        unsetenv("TOLVANE_DRIVE_D");
        platform_test_without_notices(false);
        platform_test_quiet_directories(false);
        platform_test_watch_at_once(false);
        std::string error;
        platform_reinit_for_tests(error);
    }

    // One run from `seed`: "" or the report of its first failing step.
    static std::string run(uint32_t seed, const NoticeMode& mode) {
        test_support::ScratchDir scratch;
        const std::string c = scratch.file("c"), d = scratch.file("d");
        std::filesystem::create_directory(c);
        std::filesystem::create_directory(d);
        setenv("TOLVANE_DRIVE_C", c.c_str(), 1);
        setenv("TOLVANE_DRIVE_D", d.c_str(), 1);
        if (chdir(c.c_str()) != 0) return "cannot enter " + c;
        std::string error;
        if (platform_reinit_for_tests(error) != 0) return error;
        std::mt19937 random(seed);
        const name_index_model::Pick pick = [&](unsigned n) { return unsigned(random() % n); };
        Model model(c, d, scratch.file("outside"), mode, seed % 2 == 0);
        std::deque<std::string> steps;
        auto report = [&](int step, const std::string& problem) {
            std::string text = "seed " + std::to_string(seed) + ", " + mode.what + ", step " + std::to_string(step) +
                               " of a directory " + (seed % 2 == 0 ? "that is a drive's root" : "below the root") +
                               ":\n";
            for (const std::string& s : steps) text += "  " + s + "\n";
            return text + problem;
        };
        if (std::string problem = model.start(); !problem.empty()) return report(0, problem);
        for (int step = 1; step <= STEPS; ++step) {
            const std::string problem = model.step(pick);
            steps.push_back(model.what());
            if (steps.size() > STEPS_SHOWN) steps.pop_front();
            if (!problem.empty()) return report(step, problem);
        }
        return std::string();
    }

    std::string saved_cwd_;
};

std::vector<uint32_t> seeds() {
    if (const char* chosen = std::getenv("TOLVANE_MODEL_SEED")) return {uint32_t(std::strtoul(chosen, nullptr, 10))};
    std::vector<uint32_t> list;
    for (uint32_t seed = 1; seed <= FIXED_SEEDS; ++seed) list.push_back(seed);
    list.push_back(uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
    return list;
}

TEST_P(NameIndexModel, EveryStepShowsTheDirectoryAsTheRulesName) {
    for (uint32_t seed : seeds()) {
        const std::string problem = run(seed, GetParam());
        ASSERT_TRUE(problem.empty()) << problem << "\n(again: TOLVANE_MODEL_SEED=" << seed << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, NameIndexModel, ::testing::ValuesIn(NOTICE_MODES),
                         [](const ::testing::TestParamInfo<NoticeMode>& mode) { return std::string(mode.param.tag); });

}   // namespace
