// Child processes: the shell escape (4Bh/4Dh), found as COMSPEC and PATH
// say and run with the terminal in its normal mode, and the printer (05h)
// as an appended file or a pipe to a command.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform_internal.h"

namespace {

std::string current_host_dir() {
    return host_path(current_drive_index, drives[current_drive_index].cwd);
}

bool runnable(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The name as given, then with ".com" and ".exe" when it has no dot.
std::string first_runnable(const std::string& base) {
    if (runnable(base))
        return base;
    size_t slash = base.rfind('/');
    if (base.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos)
        return std::string();
    for (const char* ext : {".com", ".exe"})
        if (runnable(base + ext))
            return base + ext;
    return std::string();
}

std::string join(const std::string& dir, const std::string& name) {
    return dir.empty() || dir.back() == '/' ? dir + name : dir + '/' + name;
}

// A name with '/' is a path (relative to the DOS current directory);
// otherwise the current directory, then each PATH directory.
std::string find_program(const char* command) {
    std::string here = current_host_dir();
    if (strchr(command, '/'))
        return first_runnable(command[0] == '/' ? std::string(command) : join(here, command));
    std::string found = first_runnable(join(here, command));
    const char* path = getenv("PATH");
    for (const char* p = path ? path : ""; found.empty() && *p;) {
        const char* end = strchr(p, ':');
        std::string dir = end ? std::string(p, size_t(end - p)) : std::string(p);
        found = first_runnable(join(dir.empty() ? here : dir, command));
        p = end ? end + 1 : p + strlen(p);
    }
    return found;
}

// In a child: the signal dispositions a program expects to inherit.
void default_signals() {
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP})
        signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// "Type EXIT to return": the shell started by '!' learns an EXIT command
// that leaves it as exit does, and nothing else changes. Bash imports it
// as an exported function (other programs ignore that variable). Other
// shells (dash, ksh, bash as sh) run the file that ENV names: it defines
// EXIT, puts back the user's own ENV and runs that in turn. The file lives
// while the shell runs and goes when it ends, or when a signal ends the
// program.
constexpr char BASH_EXIT_NAME[] = "BASH_FUNC_EXIT%%=";
constexpr char BASH_EXIT_FUNCTION[] = "BASH_FUNC_EXIT%%=() {  exit \"$@\"; }";
char shell_env_file[PATH_MAX];   // empty when there is none (read by signal handlers)

std::string single_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// The ENV file's text; `user_env` is the ENV the user had, or null.
std::string shell_env_text(const char* user_env) {
    std::string text = "EXIT() { exit \"$@\"; }\n";
    if (!user_env)
        return text + "unset ENV\n";
    // The user's ENV is expanded as the shell itself would, then run.
    return text + "ENV=" + single_quoted(user_env) + "\n" +
           "eval \"__tolvane_env=\\\"$ENV\\\"\"\n"
           "[ -r \"$__tolvane_env\" ] && . \"$__tolvane_env\"\n"
           "unset __tolvane_env\n";
}

bool write_shell_env_file() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tolvane-exit-XXXXXX";
    if (pattern.size() >= sizeof shell_env_file)
        return false;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string text = shell_env_text(getenv("ENV"));
    bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    if (!written) {
        unlink(name.data());
        return false;
    }
    // The first byte last: a signal handler sees no name or the whole name.
    memcpy(shell_env_file + 1, name.data() + 1, name.size() - 1);
    std::atomic_signal_fence(std::memory_order_release);
    shell_env_file[0] = name[0];
    return true;
}

// Bash started as "bash" reads no ENV file; as "sh" it does.
bool is_bash(const std::string& program) {
    size_t slash = program.rfind('/');
    return program.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, "bash") == 0;
}

// The program's environment for the shell, with EXIT taught to it.
std::vector<std::string> shell_environment(const std::string& program) {
    std::vector<std::string> env;
    bool has_function = false;
    for (char** e = environ; *e; ++e) {
        env.push_back(*e);
        has_function = has_function || strncmp(*e, BASH_EXIT_NAME, sizeof BASH_EXIT_NAME - 1) == 0;
    }
    if (!has_function)   // the user's own exported EXIT stays
        env.push_back(BASH_EXIT_FUNCTION);
    if (is_bash(program) || !write_shell_env_file())
        return env;
    std::erase_if(env, [](const std::string& e) { return e.compare(0, 4, "ENV=") == 0; });
    env.push_back(std::string("ENV=") + shell_env_file);
    return env;
}

int printer_fd = -1;
pid_t printer_pid = -1;
// The printer command (TOLVANE_PRINTER's "|command", or lpr) that printer_open
// chose, started by the first text printed: a text that turns out empty
// sends the printer no job at all.
std::string printer_command;
bool printer_command_due = false;

int start_printer_command(const char* command) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return 1;
    pid_t pid = fork();
    if (pid == 0) {
        default_signals();
        dup2(fds[0], 0);
        execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[0]);
    if (pid < 0) {
        close(fds[1]);
        return 1;
    }
    printer_fd = fds[1];
    printer_pid = pid;
    return 0;
}

bool on_path(const char* name) {
    const char* path = getenv("PATH");
    for (const char* p = path ? path : ""; *p;) {
        const char* end = strchr(p, ':');
        std::string dir = end ? std::string(p, size_t(end - p)) : std::string(p);
        if (!dir.empty() && runnable(join(dir, name)))
            return true;
        p = end ? end + 1 : p + strlen(p);
    }
    return false;
}

}   // namespace

int dos_exec(const char* command) {
    console_flush();
    std::string program;
    if (!getenv("COMSPEC") && strcmp(command, "command") == 0) {
        const char* shell = getenv("SHELL");
        program = shell && *shell ? shell : "/bin/sh";
    } else {
        program = find_program(command);
    }
    if (program.empty())
        return 1;
    // The child changes to the DOS current directory before exec, so a
    // program found through a relative PATH entry is named absolutely.
    if (program[0] != '/') {
        char real[PATH_MAX];
        if (!realpath(program.c_str(), real))
            return 1;
        program = real;
    }
    std::string dir = current_host_dir();
    char* argv[] = {program.data(), nullptr};
    std::vector<std::string> env_text = shell_environment(program);
    std::vector<char*> envp;
    for (std::string& e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        remove_shell_files();
        return 1;
    }
    // While the child runs, the terminal's Ctrl-C belongs to the child.
    struct sigaction ignore = {}, old_int, old_quit;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    console_suspend();
    pid_t pid = fork();
    if (pid == 0) {
        default_signals();
        if (chdir(dir.c_str()) != 0) {
            // the shell starts wherever the host put us
        }
        execve(program.c_str(), argv, envp.data());
        int err = errno;
        ssize_t ignored = write(report[1], &err, sizeof err);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    bool failed = pid < 0;
    if (!failed) {
        int err;
        ssize_t n;
        while ((n = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
        }
        failed = n > 0;   // exec itself failed
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    close(report[0]);
    remove_shell_files();
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    console_resume();
    return failed ? 1 : 0;
}

void remove_shell_files() {
    if (shell_env_file[0] == 0)
        return;
    unlink(shell_env_file);
    shell_env_file[0] = 0;
}

int printer_open() {
    if (printer_fd >= 0 || printer_command_due)
        return 0;
    // A printer command that stops reading must give EPIPE, not end us.
    signal(SIGPIPE, SIG_IGN);
    const char* setting = getenv("TOLVANE_PRINTER");
    if (setting && *setting) {
        if (setting[0] == '|') {
            printer_command = setting + 1;
            printer_command_due = true;
            return 0;
        }
        printer_fd = open(setting, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
        return printer_fd < 0 ? 1 : 0;
    }
    if (!on_path("lpr"))
        return 1;
    printer_command = "lpr";
    printer_command_due = true;
    return 0;
}

int printer_is_handle(int handle) {
    const char* setting = getenv("TOLVANE_PRINTER");
    if (!setting || !*setting || setting[0] == '|')
        return 0;
    struct stat printer, read;
    const int fd = host_fd(handle);
    if (fd < 0 || stat(setting, &printer) != 0 || fstat(fd, &read) != 0)
        return 0;   // a printer file that does not exist yet is no file being read
    return printer.st_dev == read.st_dev && printer.st_ino == read.st_ino ? 1 : 0;
}

int printer_write(const char* text, size_t length) {
    if (printer_command_due) {
        printer_command_due = false;
        if (start_printer_command(printer_command.c_str()) != 0)
            return 1;
    }
    if (printer_fd < 0)
        return 1;
    while (length > 0) {
        ssize_t n = write(printer_fd, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 1;   // a printer command that has gone away gives EPIPE, not a signal
        text += n;
        length -= size_t(n);
    }
    return 0;
}

int printer_close() {
    printer_command_due = false;
    int result = 0;
    if (printer_fd >= 0 && close(printer_fd) != 0 && printer_pid < 0)
        result = 1;   // the printer file did not take the last text
    printer_fd = -1;
    if (printer_pid > 0) {
        // A command that could not start (the shell exits 127) or failed.
        int status = 0;
        pid_t r;
        while ((r = waitpid(printer_pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (r != printer_pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            result = 1;
    }
    printer_pid = -1;
    return result;
}

void printer_reset() {
    printer_close();
}
