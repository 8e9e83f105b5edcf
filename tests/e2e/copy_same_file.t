# A copy onto the source under another spelling (a link to it, an alias)
# is refused and the source is untouched.
% setup
printf 'precious\n' > one.txt
ln -s one.txt link.txt
printf 'long\n' > 'Long Name.txt'
% keys
J3\rClink.txt\r
J2\rCLONGNA~1.TXT\r
Clong name.txt\rX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   6K in 3 files. 10239K free.

   1. C:LINK    .TXT      2K : J  Number to jump to (or +rel) ? 3

   3. C:ONE     .TXT      2K : C  Copy to (filespec)? link.txt
\a
File "link.txt" NOT COPIED

   3. C:ONE     .TXT      2K : J  Number to jump to (or +rel) ? 2

   2. C:LONGNA~1.TXT      2K : C  Copy to (filespec)? LONGNA~1.TXT
\a
File "LONGNA~1.TXT" NOT COPIED

   2. C:LONGNA~1.TXT      2K : C  Copy to (filespec)? long name.txt
\a
File "long name.txt" NOT COPIED

   2. C:LONGNA~1.TXT      2K : X
% check
test "$(cat one.txt)" = precious
test "$(cat 'Long Name.txt')" = long
