# A command abandoned in zoom mode ('C' into a directory that does not
# exist: "Can't create file") leaves the archive open: the next 'V' still
# shows the member, and 'C' after it still extracts it.
% setup
python3 - <<'PY'
import struct
data = b'first line\nsecond line\n'
crc = 0
for b in data:
    crc ^= b
    for _ in range(8):
        crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
hdr = bytes([0x1A, 2]) + b'NOTE.TXT'.ljust(13, b'\0') + struct.pack('<IHHHI', len(data), 0x1CE1, 0x7000, crc, len(data))
open('pack.arc', 'wb').write(hdr + data + bytes([0x1A, 0]))
PY
% keys
ZCnodir\\note.txt\rV Cnote.txt\rZX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.

   1. C:PACK    .ARC      2K : Z
Directory for PACK.ARC
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
NOTE.TXT            23     --       0%        23   1 Jul 94   2:00p  c00f
        ====  ========            ====  ========
Total      1        23              0%        23  


PACK.ARC:   1. C:NOTE    .TXT      2K : C  Copy to (filespec)? nodir\\note.txt
\a
Can't create file "nodir\\note.txt".

PACK.ARC:   1. C:NOTE    .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
first line
second line

PACK.ARC:   1. C:NOTE    .TXT      2K :  

PACK.ARC:   1. C:NOTE    .TXT      2K : C  Copy to (filespec)? note.txt

PACK.ARC:   1. C:NOTE    .TXT      2K : Z


   1. C:NOTE    .TXT      2K : X
% check
cmp note.txt - <<'TXT'
first line
second line
TXT
