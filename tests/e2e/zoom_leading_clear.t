# A squashed member whose codes start with 256 starts with the byte 00h:
# that first code clears nothing, and the codes after it follow in the same
# group, as the arc peer extracts it. A header that claims otherwise (here
# an empty member, as if the 256 cleared the table and ended the group)
# gets "CRC failed" after the bytes are written. A string built on that
# first 256 comes out as the peer gives it too: 257 is 00h 00h 'A'.
% needs
arc
% setup
python3 - <<'PY'
import struct
def crc16(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc
def squashed(codes):   # nine bits each, least significant bit first
    bits = sum(c << (9 * i) for i, c in enumerate(codes))
    return bits.to_bytes((9 * len(codes) + 7) // 8, 'little')
def member(name, codes, plain):
    packed = squashed(codes)
    return (bytes([0x1A, 9]) + name.encode().ljust(13, b'\0') +
            struct.pack('<IHHHI', len(packed), 0x1CE1, 0x7000, crc16(plain), len(plain)) + packed)
open('lead.arc', 'wb').write(member('ZERO.TXT', [256, 0x41, 0x42], b'\0AB') +
                             member('SKIP.TXT', [256, 0x41, 0x42], b'') +
                             member('CHAIN.TXT', [256, 0x41, 0x42, 257], b'\0AB\0\0A') + bytes([0x1A, 0]))
PY
mkdir out
% keys
ZTTTMout\rZX
% check
printf '\0AB' | cmp - out/zero.txt
printf '\0AB' | cmp - out/skip.txt
printf '\0AB\0\0A' | cmp - out/chain.txt
mkdir peer && cd peer
for name in ZERO CHAIN; do
  arc x ../lead.arc $name.TXT >/dev/null && cmp $name.TXT ../out/$(echo $name | tr A-Z a-z).txt
done
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 2 files. 10239K free.

   1. C:LEAD    .ARC      2K : Z
Directory for LEAD.ARC
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
ZERO.TXT             3  Squashed  -33%         4   1 Jul 94   2:00p  61b0
SKIP.TXT             0  Squashed  100%         4   1 Jul 94   2:00p  0000
CHAIN.TXT            6  Squashed   17%         5   1 Jul 94   2:00p  47e8
        ====  ========            ====  ========
Total      3         9            -44%        13  


LEAD.ARC:   1. C:ZERO    .TXT      2K : T  Tagged files =       2K (      1K).
LEAD.ARC:   2. C:SKIP    .TXT      0K : T  Tagged files =       2K (      1K).
LEAD.ARC:   3. C:CHAIN   .TXT      2K : T  Tagged files =       4K (      2K).

LEAD.ARC:   1. C:ZERO    .TXT      2K :*M
  Copy to drive? out
Copying  --> C:ZERO    .TXT to out\\ZERO.TXT
Copying  --> C:SKIP    .TXT to out\\SKIP.TXT\a CRC failed

Copying  --> C:CHAIN   .TXT to out\\CHAIN.TXT

LEAD.ARC:   1. C:ZERO    .TXT      2K :#Z


   1. C:LEAD    .ARC      2K : X
