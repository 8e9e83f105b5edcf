// The pager: a file, a squeezed file or an archive member shown screen by
// screen ('V') or sent to the printer ('P') as filtered text.
#pragma once

struct FileEntry;

// to_printer is 0 for the screen, 1 for the printer. A directory is ignored.
void page_file(const FileEntry& entry, int to_printer);
