# The logged directory is known by its identity, not by its text: here D:
# is the same host directory as the logged C:\. 'C' to D:B.TXT adds the
# copy to the list; 'M' to D: is refused as a mass copy into the logged
# directory (nothing is copied or marked); a member extracted to D: in zoom
# mode is in the list once the zoom ends; '.' with D:NEWDIR adds the
# directory.
% setup
printf a > a.txt
python3 - <<'PY'
import struct
data = b'member\n'
crc = 0
for byte in data:
    crc ^= byte
    for _ in range(8):
        crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
hdr = bytes([0x1A, 2]) + b'M.TXT'.ljust(13, b'\0') + struct.pack('<IHHHI', len(data), 0x1CE1, 0x7000, crc, len(data))
open('pack.arc', 'wb').write(hdr + data + bytes([0x1A, 0]))
PY
% env
TOLVANE_DRIVE_D=$ROOT/c
% keys
CD:B.TXT\r
 T
MD:\r
ZCD:\rZ
.D:NEWDIR\r
 X
% check
test "$(cat b.txt)" = a
test "$(cat m.txt)" = member
test -d newdir
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   4K in 2 files. 10239K free.

   1. C:A       .TXT      2K : C  Copy to (filespec)? D:B.TXT

   1. C:A       .TXT      2K :  
   2. C:B       .TXT      2K : T  Tagged files =       2K (      1K).
   3. C:PACK    .ARC      2K : M
  Copy to drive? D:
\a
  Cannot copy to path "D:".
   3. C:PACK    .ARC      2K : Z
Directory for PACK.ARC
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
M.TXT                7     --       0%         7   1 Jul 94   2:00p  fab3
        ====  ========            ====  ========
Total      1         7              0%         7  


PACK.ARC:   1. C:M       .TXT      2K : C  Copy to (filespec)? D:

PACK.ARC:   1. C:M       .TXT      2K : Z


   3. C:M       .TXT      2K : .  New directory name? D:NEWDIR

   3. C:M       .TXT      2K :  
   4.  <NEWDIR  \e[7m.\e[0m   >        : X
