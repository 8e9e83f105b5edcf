// The command line: which words are options, where the options end, which
// word is the start argument, and the first word that is no option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/command_loop.h"

namespace {

// Runs parse_command_line over a table of word lists. For each row the test builds an argv as main
// would receive it, with a program name in front and a null pointer behind, and compares the
// action, the start argument and the first unknown word. A failure prints the whole command line,
// gathered in a string while argv is filled.
struct CommandLineCase {
    std::vector<std::string> words;   // after the program's name
    CommandLineAction action;
    const char* argument;   // nullptr: none
    const char* unknown;    // nullptr: none
};

// clang-format off
const CommandLineCase command_line_cases[] = {
    {{},                          RUN_PROGRAM,    nullptr,    nullptr},
    {{"*.C"},                     RUN_PROGRAM,    "*.C",      nullptr},
    {{"A:", "B:"},                RUN_PROGRAM,    "A:",       nullptr},   // further words are ignored
    {{"--help"},                  SHOW_USAGE,     nullptr,    nullptr},
    {{"-h"},                      SHOW_USAGE,     nullptr,    nullptr},
    {{"--version"},               SHOW_VERSION,   nullptr,    nullptr},
    {{"--version", "-h"},         SHOW_USAGE,     nullptr,    nullptr},
    {{"SUB", "--help"},           SHOW_USAGE,     "SUB",      nullptr},
    {{"--bogus"},                 UNKNOWN_OPTION, nullptr,    "--bogus"},
    {{"-03MAR86"},                UNKNOWN_OPTION, nullptr,    "-03MAR86"},
    {{"-"},                       UNKNOWN_OPTION, nullptr,    "-"},
    {{"-hx"},                     UNKNOWN_OPTION, nullptr,    "-hx"},
    {{"--help=all"},              UNKNOWN_OPTION, nullptr,    "--help=all"},
    {{"-x", "--help", "-y"},      UNKNOWN_OPTION, nullptr,    "-x"},
    {{"A:", "--bogus"},           UNKNOWN_OPTION, "A:",       "--bogus"},
    {{"--", "-03MAR86"},          RUN_PROGRAM,    "-03MAR86", nullptr},
    {{"--", "--help"},            RUN_PROGRAM,    "--help",   nullptr},
    {{"--", "--", "x"},           RUN_PROGRAM,    "--",       nullptr},
    {{"--"},                      RUN_PROGRAM,    nullptr,    nullptr},
    {{"--version", "--", "-v"},   SHOW_VERSION,   "-v",       nullptr},
};
// clang-format on

TEST(CommandLine, OptionsArgumentAndUnknownWords) {
    for (const CommandLineCase& c : command_line_cases) {
        std::string shown;
        std::vector<char*> argv = {const_cast<char*>("tolvane")};
        // The loop takes each word by reference because argv keeps its c_str() pointer; a copy
        // would die at the end of the pass and leave argv dangling.
        for (const std::string& word : c.words) {
            argv.push_back(const_cast<char*>(word.c_str()));
            shown += " " + word;
        }
        // The null entry is not part of argc, hence the minus one: {"A:", "--bogus"} gives four
        // entries and an argc of 3.
        argv.push_back(nullptr);
        const CommandLine line = parse_command_line(static_cast<int>(argv.size()) - 1, argv.data());
        EXPECT_EQ(line.action, c.action) << "tolvane" << shown;
        // EXPECT_STREQ compares the text and takes two null pointers as equal, so a nullptr in the
        // row demands that no argument was found.
        EXPECT_STREQ(line.argument, c.argument) << "tolvane" << shown;
        EXPECT_STREQ(line.unknown, c.unknown) << "tolvane" << shown;
    }
}

}   // namespace
