# 'P' never prints into the file it reads: the printer here is a link to
# PACK.ARC, so printing PACK.ARC, or in zoom mode a member read from it, is
# refused with a message and the archive is unchanged; B.TXT prints once,
# appended to the printer file.
% setup
python3 - <<'PY'
import struct
data = b'member text\n'
hdr = bytes([0x1A, 2]) + b'M.TXT'.ljust(13, b'\0') + struct.pack('<IHHHI', len(data), 0x1CE1, 0x7000, 0, len(data))
open('pack.arc', 'wb').write(hdr + data + bytes([0x1A, 0]))
PY
printf 'other\n' > b.txt
cp pack.arc "$ROOT/pack.orig"
ln -s "$ROOT/c/pack.arc" "$ROOT/prn"
% env
TOLVANE_PRINTER=$ROOT/prn
% keys
 P
ZPZ
BPX
% check
{ cat "$ROOT/pack.orig"; printf 'other\n'; } | cmp - pack.arc
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   4K in 2 files. 10239K free.

   1. C:B       .TXT      2K :  
   2. C:PACK    .ARC      2K : P
\a
Can't print: the printer is the file being read.

   2. C:PACK    .ARC      2K : Z
Directory for PACK.ARC
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
M.TXT               12     --       0%        12   1 Jul 94   2:00p  0000
        ====  ========            ====  ========
Total      1        12              0%        12  


PACK.ARC:   1. C:M       .TXT      2K : P
\a
Can't print: the printer is the file being read.

PACK.ARC:   1. C:M       .TXT      2K : Z


   2. C:PACK    .ARC      2K : B
   1. C:B       .TXT      2K : P

   1. C:B       .TXT      2K : X
