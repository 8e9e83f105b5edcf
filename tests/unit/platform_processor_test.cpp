// The processor features the fast paths ask for, against what the host's
// kernel lists for the processor.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/processor.h"

namespace {

// The flags of the first processor in /proc/cpuinfo, with a space at each
// end so that a flag can be looked for as " name ".
std::string cpuinfo_flags() {
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("flags", 0) != 0) continue;
        return " " + line.substr(line.find(':') + 1) + " ";
    }
    return "";
}

TEST(PlatformProcessor, FoldsCarrylessWhereTheKernelListsItsInstructions) {
#if defined(__x86_64__) || defined(__i386__)
    const std::string flags = cpuinfo_flags();
    ASSERT_FALSE(flags.empty()) << "no flags line in /proc/cpuinfo";
    const bool listed = flags.find(" pclmulqdq ") != std::string::npos && flags.find(" sse2 ") != std::string::npos;
    EXPECT_EQ(processor_folds_carryless(), listed) << flags;
#else
    EXPECT_FALSE(processor_folds_carryless());
#endif
}

}   // namespace
