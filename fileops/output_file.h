// The one way a command writes a file (a copy, an extracted member, a
// squeezed or an unsqueezed file): under a temporary name next to the
// destination, which the file takes only once it is complete.
#pragma once

#include <cstdint>
#include <string>

// Until commit() the destination keeps what it held, and every way out
// that is not a commit (a short write, a read error, an abandoned command,
// SIGTERM or SIGHUP, the end of the program) removes the temporary file.
class OutputFile {
public:
    // `copy_of` names the file being copied: a new file under that file's
    // own DOS name then keeps its host name. Abandons the command with
    // "Can't create file" when the output cannot be made.
    explicit OutputFile(const char* path, const char* copy_of = nullptr);
    // The same for a copy of the file open as `copy_of` (for reading).
    OutputFile(const char* path, int copy_of);
    ~OutputFile() { discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    int handle() const { return handle_; }
    // The DOS attributes of the file the output is to replace, as a look-up
    // of the path reported them when the output was made; -1 for a new name.
    int replaced_attr() const { return replaced_attr_; }
    const char* path() const { return path_.c_str(); }
    // The output, its date and time already set, gets the attribute byte
    // and takes the destination's name in one step. Abandons the command
    // as a failed write does when the data could not be written out or
    // found no room, and with "Can't create file" when the name is refused.
    void commit(uint8_t attr);
    // Removes the output; nothing once it is committed or gone.
    void discard();
    // After a write to the output fell short: removes the output, then
    // abandons the command with what failed, "Insufficient space left on
    // <letter>:" and the K then free on that drive when there was no room,
    // else "Can't write file" with the output's path.
    [[noreturn]] void abandon_write_failed(int letter);

private:
    // Abandons the command for the DOS error `error` of a write or commit.
    [[noreturn]] void abandon_for(int error, int letter) const;

    std::string path_;
    int handle_ = -1;
    int replaced_attr_ = -1;
};

// The outputs of a mass copy as one batch (see dos_begin_outputs): the
// files it replaces take their new content together after one flush, and
// what it wrote is on the disk when it ends, also when the command is
// abandoned in its middle. One batch at a time.
class OutputBatch {
public:
    OutputBatch();
    // Ends the batch where finish() did not, reporting what failed.
    ~OutputBatch();
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;

    // Ends the batch. An output that could not take its name, or whose data
    // did not reach the disk, is reported as a failed write of its path is
    // ("Insufficient space left on", "Can't write file", "Can't create
    // file"), one message each; its old file is kept.
    void finish();

private:
    bool finished_ = false;
};

// Before the copy of `size` bytes to `drive`, which has `free` bytes left:
// where a batch runs and the room falls short of the copy and what waits
// in the batch, the waiting outputs take their names first and give back
// the room of the files they replace, as they would have at once without
// a batch. True when they did (the room left is another now).
bool make_room_in_batch(int drive, uint64_t free, uint64_t size);
