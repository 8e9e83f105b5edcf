// The navigation commands that are more than a step: 'J' jumps to an entry
// number, 'L' logs another drive, directory or mask, 'S' shows a drive's
// free space.
#include <algorithm>
#include <cstdlib>

#include "core/commands.h"
#include "core/console.h"
#include "core/directory.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/state.h"
#include "platform/dos.h"

void jump_command(FileEntry&) {
    char line[READ_LINE_SIZE];
    scr_printf("  Number to jump to (or +rel) ? ");
    if (prompt_line(line) != 0) return;
    const char* text = line;
    int sign = 0;
    if (*text == '+' || *text == '-') {
        sign = *text == '+' ? 1 : -1;
        ++text;
    }
    // Far beyond any list length, and no overflow in the sums below.
    const long n = std::clamp(std::strtol(text, nullptr, 10), -1000000L, 1000000L);
    long target = sign != 0 ? current_pos + sign * n : n - 1;
    if (target < 0) target += entry_count;
    if (entry_count > 0) target %= entry_count;
    if (target >= 0 && target < entry_count) current_pos = static_cast<int>(target);
}

void log_command(FileEntry&) {
    char line[READ_LINE_SIZE];
    scr_printf("  New drive/mask? ");
    if (prompt_line(line) != 0) return;
    if (log_directory(line) != 0) return;
    throw RestartAfterLog{};
}

void space_command(FileEntry&) {
    char line[READ_LINE_SIZE];
    scr_printf("  Which drive? ");
    if (prompt_line(line) != 0) return;
    const int letter = ascii_upper(static_cast<unsigned char>(line[0]));
    if (letter < 'A' || letter > 'Z') return;
    if (!dos_drive_valid(letter - 'A')) {
        warn(ERR_INVALID_DRIVE);
        return;
    }
    scr_printf("\n%luK remaining on drive %c:\n", static_cast<unsigned long>(free_space_k(letter - 'A')), letter);
}
