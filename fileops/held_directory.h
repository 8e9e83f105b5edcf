// The logged directory held while a command's question waits, so that what
// the answer agrees to is what is acted on (see dos_hold_dir).
#pragma once

#include "core/errors.h"
#include "platform/dos.h"

// Holds the DOS current directory from its construction until the
// command is done, also when the command is abandoned. A directory that
// cannot be held (it is gone) ends the command at once with "Can't chdir
// to `shown`", before any question: nothing of it could be acted on.
class HeldDirectory {
public:
    explicit HeldDirectory(const char* shown) {
        if (dos_hold_dir() != DOS_OK) abandon(ERR_CANT_CHDIR, shown);
    }
    ~HeldDirectory() { dos_release_dir(); }
    HeldDirectory(const HeldDirectory&) = delete;
    HeldDirectory& operator=(const HeldDirectory&) = delete;

    // After an answer that lets the command act: a directory swapped while
    // the question waited ends the command with "Can't chdir to `shown`".
    void still_there(const char* shown) const {
        if (dos_held_dir_unchanged() == 0) abandon(ERR_CANT_CHDIR, shown);
    }
};
