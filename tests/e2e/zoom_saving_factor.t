# The SF column shows the true figure: -10 for 1100 packed bytes over 1000,
# and for a header claiming 4294967295 packed bytes for 10 a figure that
# needs more than 32 bits, which widens the column.
% setup
python3 - <<'PY'
import struct
def header(name, method, packed, length):
    return bytes([0x1A, method]) + name.encode().ljust(13, b'\0') + struct.pack('<IHHHI', packed, 0x1CE1, 0x7000, 0, length)
data = header('GROWN.TXT', 3, 1100, 1000) + b'x' * 1100 + header('CLAIM.TXT', 2, 0xFFFFFFFF, 10)
open('sf.arc', 'wb').write(data)
PY
% keys
ZZX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10238K free.

   1. C:SF      .ARC      2K : Z
Directory for SF.ARC
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
GROWN.TXT         1000   Packed   -10%      1100   1 Jul 94   2:00p  0000
CLAIM.TXT           10     --     -42949672850%  4294967295   1 Jul 94   2:00p  0000
        ====  ========            ====  ========
Total      2      1010             -8%      1099  


SF.ARC:   1. C:GROWN   .TXT      2K : Z


   1. C:SF      .ARC      2K : X
