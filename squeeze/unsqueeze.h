// Reading squeezed data: the header reader, the byte decoder and the
// whole-file unsqueezer.
#pragma once

#include <cstdint>

struct FileEntry;
struct SqHeader;
struct SqHeaderInfo;

// 0 usable; 1 not SQ_MAGIC; 2 node count above 257; 3 node count 0 or input
// ended inside the header. In zoom mode reads only the node table of a
// method 4 member through read_member_byte.
int sq_read_header(SqHeader* header, SqHeaderInfo* info);
int usq_getc();
void unsqueeze_file(const FileEntry& entry, const char* dest_dir, int dest_is_current);
