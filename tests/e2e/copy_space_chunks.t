# Files longer than the memory buffer: a copy arrives whole and exact, and
# one that grew after it was listed fills the disk in a later chunk and
# leaves no partial copy.
% env
TOLVANE_DRIVE_D=$ROOT/d
TOLVANE_DRIVE_D_SIZE=600K
COMSPEC=/bin/bash
% setup
mkdir "$ROOT/d"
head -c 300000 /dev/urandom > data.bin
head -c 100000 /dev/urandom > grow.bin
% keys
CD:\r
\r!head -c 400000 /dev/urandom >> grow.bin; exit\nCD:\r
SD\rX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   392K in 2 files. 9849K free.

   1. C:DATA    .BIN    294K : C  Copy to (filespec)? D:

   1. C:DATA    .BIN    294K : \r
   2. C:GROW    .BIN     98K : !
Type EXIT to return to tolvane.

   2. C:GROW    .BIN     98K : C  Copy to (filespec)? D:
\a
Insufficient space left on D: (307K)

   2. C:GROW    .BIN     98K : S  Which drive? D

307K remaining on drive D:

   2. C:GROW    .BIN     98K : X
% check
cmp data.bin "$ROOT/d/data.bin"
test ! -e "$ROOT/d/grow.bin"
test "$(ls "$ROOT/d")" = data.bin
