// Outputs written under a temporary name and moved over the destination
// when complete.
#include "fileops/output_file.h"

#include <vector>

#include "core/errors.h"
#include "core/names.h"
#include "core/state.h"
#include "platform/dos.h"

OutputFile::OutputFile(const char* path, const char* copy_of) : path_(path) {
    if (dos_create_output(path, copy_of, handle_, &replaced_attr_) != DOS_OK) abandon(ERR_CANT_CREATE, path);
}

OutputFile::OutputFile(const char* path, int copy_of) : path_(path) {
    if (dos_create_output_of(path, copy_of, handle_, &replaced_attr_) != DOS_OK) abandon(ERR_CANT_CREATE, path);
}

// handle_ is cleared before the commit, so when abandon_for unwinds the command, the destructor's
// discard() finds -1 and does not close the same handle again.
void OutputFile::commit(uint8_t attr) {
    const int handle = handle_;
    handle_ = -1;
    const int rc = dos_commit_output(handle, attr);
    if (rc == DOS_OK) return;
    // A path without a drive gives a negative number, and the logged drive stands in; drive 2
    // becomes 'C'.
    const int drive = drive_of_path(path_.c_str());
    abandon_for(rc, 'A' + (drive >= 0 ? drive : current_drive));
}

void OutputFile::discard() {
    // abandon_write_failed() discards first and the destructor discards again during the
    // unwinding, so a second call must do nothing.
    if (handle_ < 0) return;
    dos_close(handle_);
    handle_ = -1;
}

void OutputFile::abandon_write_failed(int letter) {
    // The cause is read first, because discard() closes the handle it is asked about.
    const int error = dos_write_error(handle_);
    discard();
    // A short write with no cause noted (a handle that is no file) failed;
    // it found no full disk.
    abandon_for(error == DOSERR_DISK_FULL ? error : DOSERR_WRITE_FAULT, letter);
}

void OutputFile::abandon_for(int error, int letter) const {
    if (error == DOSERR_DISK_FULL) {
        const int drive = ascii_upper(letter) - 'A';
        abandon(ERR_INSUFFICIENT_SPACE, letter, static_cast<int>(free_space_k(drive)));
    }
    if (error == DOSERR_WRITE_FAULT) abandon(ERR_CANT_WRITE, path_.c_str());
    abandon(ERR_CANT_CREATE, path_.c_str());
}

namespace {

// Not owned: set by the batch's constructor and cleared by finish(), so it never outlives the
// batch.
OutputBatch* running_batch = nullptr;

// Warns instead of abandoning, so one failure does not hide the next and the batch's destructor
// can call it.
void report_failures(const std::vector<DosOutputFailure>& failures) {
    for (const DosOutputFailure& failure : failures) {
        const int drive = drive_of_path(failure.path.c_str());
        const int letter = 'A' + (drive >= 0 ? drive : current_drive);
        // Setting bit 20h makes the letter lower case: 'C' becomes 'c', which gives drive 2.
        if (failure.error == DOSERR_DISK_FULL)
            warn(ERR_INSUFFICIENT_SPACE, letter, static_cast<int>(free_space_k((letter | 0x20) - 'a')));
        else if (failure.error == DOSERR_WRITE_FAULT)
            warn(ERR_CANT_WRITE, failure.path.c_str());
        else
            warn(ERR_CANT_CREATE, failure.path.c_str());
    }
}

}   // namespace

OutputBatch::OutputBatch() {
    dos_begin_outputs();
    running_batch = this;
}

OutputBatch::~OutputBatch() {
    if (!finished_) finish();
}

void OutputBatch::finish() {
    finished_ = true;
    running_batch = nullptr;
    report_failures(dos_settle_outputs(true));
}

bool make_room_in_batch(int drive, uint64_t free, uint64_t size) {
    if (running_batch == nullptr) return false;
    const uint64_t waiting = dos_waiting_bytes(drive);
    // With 100 bytes free and a copy of 60, 50 waiting bytes force a settlement (100 < 110), while
    // 30 do not (100 >= 90).
    if (waiting == 0 || free >= size + waiting) return false;
    // Passing false leaves the batch running, so later outputs still join it; finish() passes
    // true.
    report_failures(dos_settle_outputs(false));
    return true;
}
