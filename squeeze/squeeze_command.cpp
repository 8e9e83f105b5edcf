// 'Q': squeeze or unsqueeze every tagged file into a directory.
#include "core/commands.h"
#include "core/console.h"
#include "fileops/copy_commands.h"

void squeeze_command(FileEntry&) {
    scr_printf("  Squeeze or Unsqueeze? ");
    const int key = read_answer_key();
    if (key == 'S') mass_apply(MASS_SQUEEZE);
    if (key == 'U') mass_apply(MASS_UNSQUEEZE);
}
