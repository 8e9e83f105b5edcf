# A drive given a capacity of 0 is a full drive: it shows 0K free and a
# copy onto it is refused with "Insufficient space", writing nothing.
% env
TOLVANE_DRIVE_D=$ROOT/d
TOLVANE_DRIVE_D_SIZE=0
% setup
mkdir "$ROOT/d"
printf 'some bytes\n' > a.txt
% keys
CD:\rSD\rX
% check
test -z "$(ls -A "$ROOT/d")"
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.

   1. C:A       .TXT      2K : C  Copy to (filespec)? D:
\a
Insufficient space left on D: (0K)

   1. C:A       .TXT      2K : S  Which drive? D

0K remaining on drive D:

   1. C:A       .TXT      2K : X
