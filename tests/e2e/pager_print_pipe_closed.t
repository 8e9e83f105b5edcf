# A printer command that stops reading early (head takes 10 bytes and
# exits) ends the printing: the program neither dies of the broken pipe
# nor hangs, it shows the entry again and leaves with status 0, and the
# command got what it read.
% setup
for i in $(seq 1 20000); do echo "a long text to print, line $i"; done > long.txt
% env
TOLVANE_PRINTER=|head -c 10 > "$ROOT/head"
% keys
P
% check
cmp "$ROOT/head" <(printf 'a long tex')
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   634K in 1 files. 9606K free.

   1. C:LONG    .TXT    634K : P

   1. C:LONG    .TXT    634K : 
