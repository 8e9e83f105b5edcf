# Copies onto a drive with little room: a file that does not fit is refused
# with the K free and nothing written; an old copy whose room would make the
# new one fit is replaced; an old copy too small to make room stays; a file
# that grew after it was listed fills the disk and leaves no partial copy.
% env
TOLVANE_DRIVE_D=$ROOT/d
TOLVANE_DRIVE_D_SIZE=20K
COMSPEC=/bin/bash
% setup
mkdir "$ROOT/d"
head -c 12000 /dev/urandom > mid.bin
head -c 30000 /dev/urandom > huge.bin
head -c 15000 /dev/urandom > "$ROOT/d/mid.bin"
head -c 4000 /dev/urandom > "$ROOT/d/small.bin"
head -c 6000 /dev/urandom > small.bin
head -c 1000 /dev/urandom > grow.bin
cp "$ROOT/d/small.bin" "$ROOT/small.orig"
% keys
J4\rCD:\r
J2\rCD:\r
CD:\\\r
J3\rCD:\r
J1\r!head -c 9000 /dev/zero >> grow.bin; exit\nCD:\r
SD\rX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   50K in 4 files. 10192K free.

   1. C:GROW    .BIN      2K : J  Number to jump to (or +rel) ? 4

   4. C:SMALL   .BIN      6K : C  Copy to (filespec)? D:
\a
Insufficient space left on D: (1K)

   4. C:SMALL   .BIN      6K : J  Number to jump to (or +rel) ? 2

   2. C:HUGE    .BIN     30K : C  Copy to (filespec)? D:
\a
Insufficient space left on D: (1K)

   2. C:HUGE    .BIN     30K : C  Copy to (filespec)? D:\\
\a
Insufficient space left on D: (1K)

   2. C:HUGE    .BIN     30K : J  Number to jump to (or +rel) ? 3

   3. C:MID     .BIN     12K : C  Copy to (filespec)? D:

   3. C:MID     .BIN     12K : J  Number to jump to (or +rel) ? 1

   1. C:GROW    .BIN      2K : !
Type EXIT to return to tolvane.

   1. C:GROW    .BIN      2K : C  Copy to (filespec)? D:
\a
Insufficient space left on D: (4K)

   1. C:GROW    .BIN      2K : S  Which drive? D

4K remaining on drive D:

   1. C:GROW    .BIN      2K : X
% check
test ! -e "$ROOT/d/huge.bin"
cmp mid.bin "$ROOT/d/mid.bin"
! cmp -s small.bin "$ROOT/d/small.bin"
cmp "$ROOT/small.orig" "$ROOT/d/small.bin"
test ! -e "$ROOT/d/grow.bin"
ls "$ROOT/d" | sort | tr '\n' ' ' | grep -qx 'mid.bin small.bin '
