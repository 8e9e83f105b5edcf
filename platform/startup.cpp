// Start-up and end of the platform layer: reading the environment, the
// signal handlers that remove a partial file and restore the terminal, and
// the re-initialisation used by the unit tests.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/platform_internal.h"
#include "platform/test_hooks.h"

namespace {

bool handlers_installed = false;

// SIGTERM, SIGHUP (and SIGINT from outside: the keyboard sends none in raw
// mode) end the program as DOS would never see them: the partial file
// goes, the terminal is restored, then the signal takes its normal course.
void on_ending_signal(int sig) {
    remove_partial_file();
    console_restore_terminal();
    signal(sig, SIG_DFL);
    raise(sig);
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
    struct sigaction sa {};
    sa.sa_handler = on_ending_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        sigaddset(&sa.sa_mask, sig);
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        sigaction(sig, &sa, nullptr);
    // A printer command that exits early must not end the program.
    signal(SIGPIPE, SIG_IGN);
}

int read_settings(std::string& error) {
    if (drives_init(error) != 0 || memory_init(error) != 0 || ems_init(error) != 0)
        return 1;
    return 0;
}

}  // namespace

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

[[noreturn]] void platform_exit(int status) {
    // A file still registered as partial was never finished.
    remove_partial_file();
    printer_close();
    console_flush();
    console_restore_terminal();
    exit(status);
}

const char* dos_getenv(const char* name) {
    return getenv(name);
}
