// Message table, the reporter behind warn, abandon and fatal, and the
// must_ wrappers.
#include "core/errors.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/console.h"
#include "platform/dos.h"

const char* const error_messages[ERROR_CODE_COUNT] = {
    "\aCan't allocate %d bytes.\n",
    "\a\nCan't copy a directory!\n",
    "\a\nCan't erase %s!\n",
    "\a\nInsufficient space left on %c: (%dK)\n",
    "\a\nCan't open file \"%s\".\n",
    "\a\nCan't create file \"%s\".\n",
    "\a\nCan't zoom! Too many files in directory.\n",
    "\a\nSorry - not enough memory\n",
    "\a\nCan't reset attributes.\n",
    "\a  Invalid drive.\n",
    "\a\n  Cannot copy to path \"%s\".",
    "\a CRC failed\n",
    "\a\n  File cannot be renamed!",
    "\a\nFile is not an archive.\n",
    "\a\nSorry, I don't know how to deal with this version (%d)\n",
    "\a\nCan't create directory \"%s\".\n",
    "\a\nCan't erase . or ..!\n",
    "\a\nCan't chdir to \"%s\"!\n",
    "\a\nWarning: Too many files in directory (> %d files).\n",
    "\a\nSorry - too many directories (> %d)\n",
    "\a\nFile \"%s\" NOT COPIED\n",
    "\a\nFile packed with %d bits, I can only handle %d\n",
    "\a\nEMS Error, code = %2xH. Program aborted.\n",
    "\aThe old %s was erased to make room and is lost.\n",
    "\a\nCan't read file \"%s\".\n",
    "\a\nFile \"%s\" got shorter while it was copied.\n",
    "\a\nCan't print: the printer is the file being read.\n",
    "\a\nCan't write file \"%s\".\n",
};

namespace {

// The line after a message about a name that fits several host names.
inline constexpr char AMBIGUOUS_NAME_NOTE[] =
    "  \"%s\" fits more than one file (names that differ only in case): type the name the list shows.";

// The one reporter: every message is printed here, whatever follows it.
void print_message(ErrorCode code, MessageArg a, MessageArg b) {
    const char* format = error_messages[code];
    if (a.text != nullptr && b.text != nullptr) scr_printf(format, a.text, b.text);
    else if (a.text != nullptr) scr_printf(format, a.text, b.number);
    else if (b.text != nullptr) scr_printf(format, a.number, b.text);
    else scr_printf(format, a.number, b.number);
}

// Messages that say a name given for something new (a file to write, a
// new name, a new directory, a destination) could not be used: when the
// name, or a directory on its way, fits several host names that differ
// only in case, a line after the message says so.
bool about_a_new_name(ErrorCode code) {
    switch (code) {
    case ERR_CANT_CREATE:
    case ERR_CANT_RENAME:
    case ERR_CANT_MKDIR:
    case ERR_CANNOT_COPY_TO_PATH:
        return true;
    default:
        return false;
    }
}

void report(ErrorCode code, MessageArg a, MessageArg b) {
    print_message(code, a, b);
    if (!about_a_new_name(code)) return;
    const std::string name = dos_take_ambiguous_name();
    if (name.empty()) return;
    // The line stands where the message's own line ends.
    const char* message = error_messages[code];
    const bool ended = message[std::strlen(message) - 1] == '\n';
    if (!ended) scr_newline();
    scr_printf(AMBIGUOUS_NAME_NOTE, name.c_str());
    if (ended) scr_newline();
}

}   // namespace

void warn(ErrorCode code, MessageArg a, MessageArg b) { report(code, a, b); }

void abandon(ErrorCode code, MessageArg a, MessageArg b) {
    report(code, a, b);
    throw CommandAbandoned{};
}

void fatal(ErrorCode code, MessageArg a, MessageArg b) {
    print_message(code, a, b);
    platform_exit(1);
}

void* must_alloc(size_t size) {
    // The program's own heap, as a DOS program's runtime heap lies in its
    // data segment: the DOS memory blocks that the store and the memory
    // buffer take at start-up cannot use it up.
    void* block = std::malloc(size);
    if (block == nullptr) fatal(ERR_CANT_ALLOCATE, static_cast<int>(size));
    return block;
}

char* dup_string(const char* text) {
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(must_alloc(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

int must_open(const char* name, int mode) {
    int handle = -1;
    if (dos_open(name, mode, handle) != DOS_OK) abandon(ERR_CANT_OPEN, name);
    return handle;
}
