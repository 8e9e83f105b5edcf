# Extracting members: 'C' to another directory, 'M' of tagged members into
# the logged directory (read again when the zoom ends), a member whose CRC
# does not match (written whole, then "CRC failed"), and the open archive
# itself as a destination (refused, the archive untouched).
% needs
arc
% setup
seq 1 3000 > numbers.txt
head -c 4000 /dev/zero > zeros.dat
touch -d '1994-07-01 14:30:00' numbers.txt zeros.dat
arc a pack.arc numbers.txt zeros.dat >/dev/null
cp numbers.txt "$ROOT/numbers.orig"
rm numbers.txt zeros.dat
mkdir out
python3 - <<'PY'
import struct
data = b'stored bytes\n'
hdr = bytes([0x1A, 2]) + b'BAD.TXT'.ljust(13, b'\0') + struct.pack('<IHHHI', len(data), 0x1CE1, 0x7000, 0x1234, len(data))
open('crc.arc', 'wb').write(hdr + data + bytes([0x1A, 0]))
PY
cp pack.arc "$ROOT/pack.orig"
% keys
J3\rZCout\r\rT\rTM.\rZ
J1\rZCout\rZ
J3\rZCpack.arc\rZX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   8K in 3 files. 10234K free.

   1. C:CRC     .ARC      2K : J  Number to jump to (or +rel) ? 3

   3. C:PACK    .ARC      6K : Z
Directory for PACK.ARC
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
numbers.txt      13893  Squeezed   58%      5914   1 Jul 94   2:30p  653c
zeros.dat         4000  Crunched  100%        21   1 Jul 94   2:30p  0000
        ====  ========            ====  ========
Total      2     17893             67%      5935  


PACK.ARC:   1. C:NUMBERS .TXT     14K : C  Copy to (filespec)? out

PACK.ARC:   1. C:NUMBERS .TXT     14K : \r
PACK.ARC:   2. C:ZEROS   .DAT      4K : T  Tagged files =       4K (      4K).

PACK.ARC:   1. C:NUMBERS .TXT     14K : \r
PACK.ARC:   2. C:ZEROS   .DAT      4K :*T  Tagged files =       4K (      4K).

PACK.ARC:   1. C:NUMBERS .TXT     14K : M
  Copy to drive? .
Copying  --> C:ZEROS   .DAT to .\\ZEROS.DAT

PACK.ARC:   1. C:NUMBERS .TXT     14K : Z


   3. C:PACK    .ARC      6K : J  Number to jump to (or +rel) ? 1

   1. C:CRC     .ARC      2K : Z
Directory for CRC.ARC
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
BAD.TXT             13     --       0%        13   1 Jul 94   2:00p  1234
        ====  ========            ====  ========
Total      1        13              0%        13  


CRC.ARC:   1. C:BAD     .TXT      2K : C  Copy to (filespec)? out
\a CRC failed

CRC.ARC:   1. C:BAD     .TXT      2K : Z


   1. C:CRC     .ARC      2K : J  Number to jump to (or +rel) ? 3

   3. C:PACK    .ARC      6K : Z
Directory for PACK.ARC
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
numbers.txt      13893  Squeezed   58%      5914   1 Jul 94   2:30p  653c
zeros.dat         4000  Crunched  100%        21   1 Jul 94   2:30p  0000
        ====  ========            ====  ========
Total      2     17893             67%      5935  


PACK.ARC:   1. C:NUMBERS .TXT     14K : C  Copy to (filespec)? pack.arc
\a
File "pack.arc" NOT COPIED

PACK.ARC:   1. C:NUMBERS .TXT     14K : Z


   3. C:PACK    .ARC      6K : X
% check
cmp out/numbers.txt "$ROOT/numbers.orig"
test "$(head -c 4000 /dev/zero | cmp - zeros.dat && echo same)" = same
test "$(cat out/bad.txt)" = "stored bytes"
cmp pack.arc "$ROOT/pack.orig"
test "$(date -u -r out/numbers.txt '+%Y-%m-%d %H:%M')" = "1994-07-01 14:30"
