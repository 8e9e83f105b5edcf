// Fuzz target: terminal key decoding. The input is what a terminal sends
// (escape sequences, stray Esc bytes, the erase key, control bytes); its
// first byte picks the terminal's erase character. The bytes are read as
// command keys, answer keys, polls and typed lines in turn, as the
// program reads them. Every key is a byte or an extended key with a scan
// code, every typed line fits its buffer, and the input is used up.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/console.h"
#include "platform/dos.h"
#include "platform/test_hooks.h"

namespace {

void check_key(int key) {
    if (key < 0) __builtin_trap();
    if (key >= KEY_EXTENDED && key - KEY_EXTENDED > 0xFF) __builtin_trap();
    if (key > 0xFF && key < KEY_EXTENDED) __builtin_trap();
}

}   // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    console_test_capture(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    const int erase = data[0] == 0 ? -1 : data[0];
    console_test_input(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), true, erase);
    // Every read takes at least one byte until the input is used up; the
    // reads after that see its end.
    for (size_t round = 0; round <= size; ++round) {
        switch (round % 5) {
        case 0:
            check_key(read_command_key());
            break;
        case 1:
            check_key(read_answer_key());
            break;
        case 2: {
            const int key = console_key_poll();
            if (key != -1) check_key(key);
            break;
        }
        case 3: {
            char line[READ_LINE_SIZE + 16];
            std::memset(line, 0x5A, sizeof line);
            read_line(line);
            if (strnlen(line, READ_LINE_SIZE) >= READ_LINE_SIZE) __builtin_trap();
            break;
        }
        default:
            check_key(read_pause_key());
            break;
        }
    }
    console_test_output();
    return 0;
}
