// Test interface of the platform layer: unit tests re-initialise it from
// the environment they set, drive the console from a string, capture its
// output, and reach the pure name and date rules directly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Closes every handle, drops EMS pages, searches, the printer and the
// registered partial file, then reads the environment again as
// platform_init does (drives, sizes, EMS, memory cap).
int platform_reinit_for_tests(std::string& error);

// What platform_exit throws instead of ending the process, once a test or
// fuzz target that runs the whole program in its own process has asked
// for it: the clean-up of the exit has been done, the program's memory is
// left to the caller.
struct PlatformExit {
    int status;
};
void platform_test_exit_throws(bool throws);

// Keys come from `script` instead of standard input. With `as_terminal`
// the bytes are decoded as from a terminal (escape sequences, polling
// finds the bytes that are left, `erase` is the terminal's erase
// character, -1 for none); otherwise as scripted input.
void console_test_input(const std::string& script, bool as_terminal = false, int erase = 0x7F);
// console_write goes into a string; `as_terminal` adds the CR after LF.
void console_test_capture(bool as_terminal = false);
// The captured terminal is a window of `rows` by `columns` (0: of no known
// size) and, with `plain`, one that takes no escape sequences; until
// console_test_release.
void console_test_terminal(int rows, int columns, bool plain = false);
// The output captured so far; the capture buffer is emptied.
std::string console_test_output();
// Back to the real standard input and output.
void console_test_release();

// Called by every file service once it has resolved and checked what it
// will change, just before it changes it, and when a directory is held for
// a question: a test changes the tree there (swaps a directory for a link,
// say) to show that what was checked is what is acted on. An empty
// function removes the hook.
void platform_test_before_act(std::function<void()> hook);

// Called by dos_create_output once the output's file exists, before the
// table of outputs records it, where SIGTERM, SIGHUP, SIGINT and SIGQUIT
// are held: a test sends one there to show that it is taken only once the
// output is recorded, and so removed. An empty function removes the hook.
void platform_test_output_half_made(std::function<void()> hook);

// Directories are opened one component at a time, as on a host without
// openat2 (false: openat2 again where the host has it).
void platform_test_without_openat2(bool without);

// The host gives no notices of changes to directories: the name index reads
// a directory again whenever it may have changed (false: notices again).
void platform_test_without_notices(bool without);
// Every directory is read as one that has not changed for long, so its
// index is trusted by its time stamps until the program changes it (false:
// as the clock says).
void platform_test_quiet_directories(bool quiet);
// Every directory is watched as soon as its index must outlive a change,
// whatever its reads have cost so far (false: only where a watch pays for
// its tear-down).
void platform_test_watch_at_once(bool at_once);
// A watch pays once the reads of a directory have cost this many
// nanoseconds (a negative figure: the program's own again).
void platform_test_watch_pays_after(int64_t ns);

// A new output takes its name through its descriptor's entry in /proc, as
// for a program without the right to link by descriptor (false: by
// descriptor again, where the program may).
void platform_test_link_through_proc(bool through_proc);

// Extended attributes behave as on a file system that refuses them.
void platform_test_refuse_xattrs(bool refuse);
// Extended attributes are read by path, as on a host without getxattrat
// (false: by the name in the open directory again, where the host can).
void platform_test_without_getxattrat(bool without);

// The DOS names that a directory holding `host_names` shows, in the same
// order (the names need not be sorted; aliases follow byte order).
std::vector<std::string> dos_names_for(const std::vector<std::string>& host_names);
// DOS packed time and date of a host time stamp (seconds since 1970).
void dos_pack_time(int64_t seconds, uint16_t& time, uint16_t& date);
// Whether a host name is that of an output being written, the pattern
// dos_create_output names its temporary files by; such a file is never
// listed or found by a DOS name.
bool is_output_temp_name(const char* name);
