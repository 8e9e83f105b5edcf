# 'P' on the file the printer writes to is refused, whatever name leads to
# it (here a second name of A.TXT outside the drive), and the file stays as
# it was; another file prints once, appended to it. The program runs with
# a file size limit, so a print that fed on its own output would end
# quickly instead of filling the disk.
% setup
for i in $(seq 1 250); do printf 'line %03d of the text\n' $i; done > a.txt
printf 'other\n' > b.txt
cp a.txt "$ROOT/a.orig"
ln a.txt "$ROOT/prn"
printf '#!/bin/bash\nulimit -f 16384\nexec "$TOLVANE_BIN" "$@"\n' > "$ROOT/limited"
chmod +x "$ROOT/limited"
% binary
limited
% env
TOLVANE_PRINTER=$ROOT/prn
% keys
P P
X
% check
{ cat "$ROOT/a.orig"; printf 'other\n'; } | cmp - a.txt
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   8K in 2 files. 10234K free.

   1. C:A       .TXT      6K : P
\a
Can't print: the printer is the file being read.

   1. C:A       .TXT      6K :  
   2. C:B       .TXT      2K : P

   2. C:B       .TXT      2K : X
