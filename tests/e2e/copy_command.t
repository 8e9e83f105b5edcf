# 'C': into a subdirectory, under a new name in the logged directory (added
# to the list in order, the position kept), onto itself in another spelling
# (NOT COPIED), into another drive's root, and onto a read-only file (which
# stays read-only and gains the archive bit). The date and time are kept.
% env
TOLVANE_DRIVE_B=$ROOT/b
% setup
mkdir -p sub "$ROOT/b"
printf 'one\n' > one.txt
printf 'old' > sub/two.txt
chmod a-w sub/two.txt
printf 'two\n' > two.txt
touch -d '2001-02-03 04:05:06' one.txt two.txt
% keys
CSUB\\\r
Czzz.txt\r
Cone.TXT\r
Csub\\..\\ONE.TXT\r
CB:\\\r
J3\rCsub\r
J2\rC
J1\rC\r
C\eX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   4K in 3 files. 10239K free.

   1. C:ONE     .TXT      2K : C  Copy to (filespec)? SUB\\

   1. C:ONE     .TXT      2K : C  Copy to (filespec)? zzz.txt

   1. C:ONE     .TXT      2K : C  Copy to (filespec)? one.TXT
\a
File "one.TXT" NOT COPIED

   1. C:ONE     .TXT      2K : C  Copy to (filespec)? sub\\..\\ONE.TXT
\a
File "sub\\..\\ONE.TXT" NOT COPIED

   1. C:ONE     .TXT      2K : C  Copy to (filespec)? B:\\

   1. C:ONE     .TXT      2K : J  Number to jump to (or +rel) ? 3

   3. C:TWO     .TXT      2K : C  Copy to (filespec)? sub

   3. C:TWO     .TXT      2K : J  Number to jump to (or +rel) ? 2

   2.  <SUB     \e[7m.\e[0m   >        : C
   2.  <SUB     \e[7m.\e[0m   >        : J  Number to jump to (or +rel) ? 1

   1. C:ONE     .TXT      2K : C  Copy to (filespec)? 

   1. C:ONE     .TXT      2K : C  Copy to (filespec)? 

   1. C:ONE     .TXT      2K : X
% check
cmp one.txt sub/one.txt
cmp one.txt zzz.txt
cmp one.txt "$ROOT/b/one.txt"
cmp two.txt sub/two.txt
test "$(stat -c %Y sub/one.txt)" = "$(stat -c %Y one.txt)"
test "$(stat -c %Y zzz.txt)" = "$(stat -c %Y one.txt)"
test ! -w sub/two.txt || test "$(stat -c %A sub/two.txt)" = "-r--r--r--"
test "$(stat -c %A sub/two.txt)" = "-r--r--r--"
