# With show_timestamps patched to 2, any value but 0 shows the timestamp
# block, and 'I' flips bit 0: 2 becomes 3 and then 2 again, both shown, so
# each 'I' says "On" and the entry line keeps its block.
% setup
printf x > a.txt
touch -d '1987-09-13 00:30:00' a.txt
cp "$TOLVANE_BIN" "$ROOT/patched"
python3 - "$ROOT/patched" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
marker = b'Option Start-->\x00'
assert data.count(marker) == 1, data.count(marker)
data[data.index(marker) + 20] = 2
open(path, 'wb').write(data)
PY
% binary
patched
% keys
IIX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.

   1. C:A       .TXT      2K         1 .... 13 Sep 87  12:30a : I
      Timestamps are On.
   1. C:A       .TXT      2K         1 .... 13 Sep 87  12:30a : I
      Timestamps are On.
   1. C:A       .TXT      2K         1 .... 13 Sep 87  12:30a : X
    
