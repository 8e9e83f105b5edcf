# A typed DOS name that fits several host names case-insensitively
# (README, ReadMe, readme; Docs, docs) names none of them: a copy onto it,
# a copy into a directory on its way, 'M' and 'Q' into it, a rename and a
# new directory under it, and a member extracted under it are refused with
# a line that says why, and nothing is written. Each file is still reached
# by its alias: a copy into DOCS~2, 'D' of README~2, 'E' of README~3.
% setup
printf 'upper\n' > README
printf 'mixed\n' > ReadMe
printf 'lower\n' > readme
printf 'source\n' > src.txt
mkdir Docs docs
python3 - <<'PY'
import struct
data = b'member\n'
crc = 0
for b in data:
    crc ^= b
    for _ in range(8):
        crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
hdr = bytes([0x1A, 2]) + b'README'.ljust(13, b'\0') + struct.pack('<IHHHI', len(data), 0x1CE1, 0x7000, crc, len(data))
open('pack.arc', 'wb').write(hdr + data + bytes([0x1A, 0]))
PY
% keys
J7\rCReadme\rCdocs\\x.txt\rCDOCS~2\r
TMDocs\rQSdocs\r
J7\rRREADME\r.ReadMe\r
J3\rZC.\rZ
J5\rDYTETNX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   10K in 7 files. 10239K free.

   1.  <DOCS~1  \e[7m.\e[0m   >        : J  Number to jump to (or +rel) ? 7

   7. C:SRC     .TXT      2K : C  Copy to (filespec)? Readme
\a
Can't create file "Readme".
  "Readme" fits more than one file (names that differ only in case): type the name the list shows.

   7. C:SRC     .TXT      2K : C  Copy to (filespec)? docs\\x.txt
\a
Can't create file "docs\\x.txt".
  "docs" fits more than one file (names that differ only in case): type the name the list shows.

   7. C:SRC     .TXT      2K : C  Copy to (filespec)? DOCS~2

   7. C:SRC     .TXT      2K : T  Tagged files =       2K (      1K).

   1.  <DOCS~1  \e[7m.\e[0m   >        : M
  Copy to drive? Docs
\a
  Cannot copy to path "Docs".
  "Docs" fits more than one file (names that differ only in case): type the name the list shows.
   1.  <DOCS~1  \e[7m.\e[0m   >        : Q  Squeeze or Unsqueeze? S
  Copy to drive? docs
\a
  Cannot copy to path "docs".
  "docs" fits more than one file (names that differ only in case): type the name the list shows.
   1.  <DOCS~1  \e[7m.\e[0m   >        : J  Number to jump to (or +rel) ? 7

   7. C:SRC     .TXT      2K :*R  New name? README
\a
  File cannot be renamed!
  "README" fits more than one file (names that differ only in case): type the name the list shows.
   7. C:SRC     .TXT      2K :*.  New directory name? ReadMe
\a
Can't create directory "ReadMe".
  "ReadMe" fits more than one file (names that differ only in case): type the name the list shows.

   7. C:SRC     .TXT      2K :*J  Number to jump to (or +rel) ? 3

   3. C:PACK    .ARC      2K : Z
Directory for PACK.ARC
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
README               7     --       0%         7   1 Jul 94   2:00p  fab3
        ====  ========            ====  ========
Total      1         7              0%         7  


PACK.ARC:   1. C:README  .         2K : C  Copy to (filespec)? .
\a
Can't create file ".\\README".
  "README" fits more than one file (names that differ only in case): type the name the list shows.

PACK.ARC:   1. C:README  .         2K : Z


   3. C:PACK    .ARC      2K : J  Number to jump to (or +rel) ? 5

   5. C:README~2.         2K : D  Delete file? Y
   5. C:README~3.         2K : T  Tagged files =       2K (      1K).
   6. C:SRC     .TXT      2K : E
  Erase tagged or untagged files (T/U)? T
  Do you wish to be prompted (Y/N/A)? N
Deleting --> C:README~3.     

   1.  <DOCS~1  \e[7m.\e[0m   >        : X
% check
test "$(cat README)" = upper
test ! -e ReadMe
test ! -e readme
test "$(ls)" = "$(printf 'Docs\nREADME\ndocs\npack.arc\nsrc.txt')"
test -z "$(ls -A Docs)"
test "$(ls -A docs)" = src.txt
