// A mass operation's loop over its files, run as one look at the
// directories it works in (see dos_begin_run).
#pragma once

#include "platform/dos.h"

// From its construction to the end of the loop, also when the command is
// abandoned in the middle.
class FileRun {
public:
    FileRun() { dos_begin_run(); }
    ~FileRun() { dos_end_run(); }
    FileRun(const FileRun&) = delete;
    FileRun& operator=(const FileRun&) = delete;
};
