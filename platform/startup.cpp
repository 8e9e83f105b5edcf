// Start-up and end of the platform layer: reading the environment, the
// signal handlers that remove a partial file and restore the terminal, job
// control, the window's resize, and the re-initialisation used by the unit
// tests.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/platform_internal.h"
#include "platform/test_hooks.h"

namespace {

bool handlers_installed = false;

constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// While the table of outputs changes, an ending signal is noted here and
// taken when the change is whole: the same guarantee as a blocked signal,
// without the two host calls that block and unblock it.
volatile sig_atomic_t holds_of_ending = 0;
volatile sig_atomic_t held_signal = 0;

// SIGTERM, SIGHUP (and SIGINT and SIGQUIT from outside: the keyboard sends
// none in raw mode) end the program as DOS would never see them: the
// partial file and the shell escape's start-up file go, the terminal is
// restored, then the signal takes its normal course.
void on_ending_signal(int sig) {
    if (holds_of_ending > 0) {
        held_signal = sig;
        return;
    }
    remove_partial_file();
    remove_shell_files();
    console_restore_terminal();
    signal(sig, SIG_DFL);
    raise(sig);
}

void catch_signal(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    for (int ending : ENDING_SIGNALS)
        sigaddset(&sa.sa_mask, ending);
    sigaction(sig, &sa, nullptr);
}

// SIGTSTP (kill -TSTP, a shell's job control; the keyboard sends none in
// raw mode): the terminal goes back to the mode the program found it in,
// then the program stops. SIGCONT (below) brings raw mode back.
void on_stop_signal(int) {
    int saved_errno = errno;
    console_restore_terminal();
    signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued: SIGCONT has run its handler.
    catch_signal(SIGTSTP, on_stop_signal);
    errno = saved_errno;
}

void on_continue_signal(int) {
    int saved_errno = errno;
    console_continued();
    errno = saved_errno;
}

void on_window_signal(int) {
    console_window_changed();
}

void restore_at_exit() {
    console_flush();
    console_restore_terminal();
}

void install_handlers() {
    if (handlers_installed)
        return;
    handlers_installed = true;
    atexit(restore_at_exit);
    for (int sig : ENDING_SIGNALS)
        catch_signal(sig, on_ending_signal);
    catch_signal(SIGTSTP, on_stop_signal);
    catch_signal(SIGCONT, on_continue_signal);
    catch_signal(SIGWINCH, on_window_signal);
    // A printer command that exits early must not end the program.
    signal(SIGPIPE, SIG_IGN);
}

}   // namespace

void hold_ending_signals() {
    holds_of_ending = holds_of_ending + 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void release_ending_signals() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    holds_of_ending = holds_of_ending - 1;
    if (holds_of_ending == 0 && held_signal != 0) {
        const int sig = held_signal;
        held_signal = 0;
        raise(sig);
    }
}

void warn_setting(const std::string& what) {
    std::string line = "tolvane: " + what + "; ignored\n";
    ssize_t ignored = write(2, line.data(), line.size());
    (void)ignored;
}

namespace {

int read_settings(std::string& error) {
    if (drives_init(error) != 0)
        return 1;
    memory_init();
    ems_init();
    files_init();
    return 0;
}

}   // namespace

int platform_init(std::string& error) {
    install_handlers();
    if (read_settings(error) != 0)
        return 1;
    console_init();
    return 0;
}

int platform_reinit_for_tests(std::string& error) {
    close_all_handles();
    reset_searches();
    forget_listings();
    forget_aliases();
    printer_reset();
    return read_settings(error);
}

namespace {

bool exit_throws = false;

}   // namespace

void platform_test_exit_throws(bool throws) {
    exit_throws = throws;
}

[[noreturn]] void end_without_reader() {
    remove_partial_file();
    remove_shell_files();
    console_restore_terminal();
    signal(SIGPIPE, SIG_DFL);
    raise(SIGPIPE);
    _exit(128 + SIGPIPE);
}

[[noreturn]] void platform_exit(int status) {
    // A file still registered as partial was never finished.
    remove_partial_file();
    printer_close();
    console_flush();
    console_end_line();
    console_restore_terminal();
    // What standard output was to show did not all arrive.
    if (status == 0 && console_output_lost())
        status = 1;
    if (exit_throws)
        throw PlatformExit{status};
    exit(status);
}

const char* dos_getenv(const char* name) {
    return getenv(name);
}
