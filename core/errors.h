// The one error reporter with its numbered messages: warn, abandon the
// command or end the program; and the wrappers that turn resource failures
// into reports.
#pragma once

#include <cstddef>

enum ErrorCode {
    ERR_CANT_ALLOCATE = 0,
    ERR_COPY_DIRECTORY = 1,
    ERR_CANT_ERASE = 2,
    ERR_INSUFFICIENT_SPACE = 3,
    ERR_CANT_OPEN = 4,
    ERR_CANT_CREATE = 5,
    ERR_CANT_ZOOM = 6,
    ERR_NO_MEMORY = 7,
    ERR_CANT_RESET_ATTR = 8,
    ERR_INVALID_DRIVE = 9,
    ERR_CANNOT_COPY_TO_PATH = 10,
    ERR_CRC_FAILED = 11,
    ERR_CANT_RENAME = 12,
    ERR_NOT_ARCHIVE = 13,
    ERR_UNKNOWN_VERSION = 14,
    ERR_CANT_MKDIR = 15,
    ERR_ERASE_DOTS = 16,
    ERR_CANT_CHDIR = 17,
    ERR_TOO_MANY_FILES = 18,
    ERR_TOO_MANY_DIRS = 19,
    ERR_NOT_COPIED = 20,
    ERR_PACKED_BITS = 21,
    ERR_EMS = 22,
    ERR_OLD_COPY_LOST = 23,
    ERR_CANT_READ = 24,
    ERR_SOURCE_SHRANK = 25,
    ERR_PRINTER_IS_SOURCE = 26,
    ERR_CANT_WRITE = 27,
    ERROR_CODE_COUNT
};

// Thrown by `abandon` and caught by the prompt loop that is running, which
// reselects the logged drive and directory.
struct CommandAbandoned {};

extern const char* const error_messages[ERROR_CODE_COUNT];

// One argument of a message: a number for %d, %c and %x, or a text for %s.
struct MessageArg {
    constexpr MessageArg() = default;
    constexpr MessageArg(int value) : number(value) {}
    constexpr MessageArg(const char* value) : text(value) {}
    int number = 0;
    const char* text = nullptr;
};

// Each prints message `code` with up to two arguments; then `warn` returns,
// `abandon` ends the command and `fatal` ends the program with status 1.
void warn(ErrorCode code, MessageArg a = {}, MessageArg b = {});
[[noreturn]] void abandon(ErrorCode code, MessageArg a = {}, MessageArg b = {});
[[noreturn]] void fatal(ErrorCode code, MessageArg a = {}, MessageArg b = {});

// Small blocks (texts, the zoom's header records) from the program's heap,
// not from the DOS memory blocks; given back with std::free. Lack of memory
// there ends the program with message 0.
void* must_alloc(size_t size);
char* dup_string(const char* text);
int must_open(const char* name, int mode);
