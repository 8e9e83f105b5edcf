# Listing failures: a file that is no archive (message 13), a member of an
# unknown method (message 14, the members before it listed), a header cut
# short (ends silently), an archive of no members (the zoom ends at once),
# a directory named OLD.ARC (entered), and DATA.AR (nothing happens).
% setup
printf 'this is not an archive' > bad.arc
# a stored member A.TXT, then a member of method 12; one cut short; one empty
python3 - <<'PY'
import struct
def crc16(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc
def member(name, data, method=2):
    return (bytes([0x1A, method]) + name.encode().ljust(13, b'\0') +
            struct.pack('<IHHHI', len(data), 0x1CE1, 0x7000, crc16(data), len(data)) + data)
open('version.arc', 'wb').write(member('A.TXT', b'hi') + bytes([0x1A, 12]) + b'\0' * 27)
open('short.arc', 'wb').write(member('A.TXT', b'hi') + bytes([0x1A, 2]) + b'B.TXT\0')
open('empty.arc', 'wb').write(bytes([0x1A, 0]))
PY
mkdir old.arc
printf x > data.ar
% keys
ZJ2\rZ\rZ\rZ\rZJ5\rZZJ6\rZZX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   10K in 6 files. 10239K free.

   1. C:BAD     .ARC      2K : Z
Directory for BAD.ARC
\a
File is not an archive.
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
        ====  ========            ====  ========
Total      0         0            100%         0  




   1. C:BAD     .ARC      2K : J  Number to jump to (or +rel) ? 2

   2. C:DATA    .AR       2K : Z
   2. C:DATA    .AR       2K : \r
   3. C:EMPTY   .ARC      2K : Z
Directory for EMPTY.ARC
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
        ====  ========            ====  ========
Total      0         0            100%         0  




   3. C:EMPTY   .ARC      2K : \r
   4.  <OLD     \e[7m.\e[0mARC>        : Z


TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\OLD.ARC
Drive C:????????.???   0K in 2 files. 10239K free.

   1.  <.       \e[7m.\e[0m   >        : \r
   2.  <..      \e[7m.\e[0m   >        : Z


TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   10K in 6 files. 10239K free.

   1. C:BAD     .ARC      2K : J  Number to jump to (or +rel) ? 5

   5. C:SHORT   .ARC      2K : Z
Directory for SHORT.ARC
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
A.TXT                2     --       0%         2   1 Jul 94   2:00p  eeef
        ====  ========            ====  ========
Total      1         2              0%         2  


SHORT.ARC:   1. C:A       .TXT      2K : Z


   5. C:SHORT   .ARC      2K : J  Number to jump to (or +rel) ? 6

   6. C:VERSION .ARC      2K : Z
Directory for VERSION.ARC
\a
Sorry, I don't know how to deal with this version (12)
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
A.TXT                2     --       0%         2   1 Jul 94   2:00p  eeef
        ====  ========            ====  ========
Total      1         2              0%         2  


VERSION.ARC:   1. C:A       .TXT      2K : Z


   6. C:VERSION .ARC      2K : X
