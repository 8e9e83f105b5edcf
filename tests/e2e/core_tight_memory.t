# With memory so tight that the memory buffer takes all the DOS memory
# there is, commands still run: the zoom's record block and the other small
# blocks come from the program's own heap, apart from the DOS blocks, and
# the buffer keeps its size after the shell escape.
% setup
python3 - <<'PY'
import struct
data = b'member text\n'
hdr = bytes([0x1A, 2]) + b'M.TXT'.ljust(13, b'\0') + struct.pack('<IHHHI', len(data), 0x1CE1, 0x7000, 0, len(data))
open('pack.arc', 'wb').write(hdr + data + bytes([0x1A, 0]))
PY
% env
TOLVANE_DOS_MEMORY=40000
COMSPEC=/bin/true
% keys
ZZ!?X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.

   1. C:PACK    .ARC      2K : Z
Directory for PACK.ARC
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
M.TXT               12     --       0%        12   1 Jul 94   2:00p  0000
        ====  ========            ====  ========
Total      1        12              0%        12  


PACK.ARC:   1. C:M       .TXT      2K : Z


   1. C:PACK    .ARC      2K : !
Type EXIT to return to tolvane.

   1. C:PACK    .ARC      2K : ?
% skip 17 lines: the help screen, which core_help.t asserts

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.
  0  Tagged files =       0K (      0K).     39K used for memory buffer.

   1. C:PACK    .ARC      2K : X
