# 'M' over old copies on a drive with little room: the copies that wait to
# take the names of their old files give back the room of those files as
# soon as the room runs short, so each copy finds the room it found when
# each replaced its old file at once: an old copy too small to make room
# for the last file keeps it from fitting, and the files before it are
# copied, one of them after its old copy was erased to make room.
% env
TOLVANE_DRIVE_D=$ROOT/d
TOLVANE_DRIVE_D_SIZE=20K
% setup
mkdir "$ROOT/d"
for f in a b c d; do head -c 6000 /dev/urandom > $f.bin; head -c 2000 /dev/urandom > "$ROOT/d/$f.bin"; done
cp "$ROOT/d/d.bin" "$ROOT/d.orig"
% keys
TTTTMD:\r
X
% check
for f in a b c; do cmp -s $f.bin "$ROOT/d/$f.bin"; done
cmp -s "$ROOT/d.orig" "$ROOT/d/d.bin"
test -z "$(ls -A "$ROOT/d" | grep tolvane)"
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   24K in 4 files. 10216K free.

   1. C:A       .BIN      6K : T  Tagged files =       6K (      6K).
   2. C:B       .BIN      6K : T  Tagged files =      12K (     12K).
   3. C:C       .BIN      6K : T  Tagged files =      18K (     18K).
   4. C:D       .BIN      6K : T  Tagged files =      24K (     24K).

   1. C:A       .BIN      6K :*M
  Copy to drive? D:
Copying  --> C:A       .BIN to D:A.BIN
Copying  --> C:B       .BIN to D:B.BIN
Copying  --> C:C       .BIN to D:C.BIN
Copying  --> C:D       .BIN to D:D.BIN\a
Insufficient space left on D: (0K)

   1. C:A       .BIN      6K :#X
