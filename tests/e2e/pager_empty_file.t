# Viewing an empty file shows only the header line, even right after a
# file that left its bytes in the input area; printing it prints nothing.
# Files of one and two bytes are too short for the squeezed-file test and
# show exactly their own bytes (v FF is the squeezed magic alone).
% setup
for i in $(seq 1 40); do echo "stale buffer bytes $i"; done > data.txt
: > empty.txt
printf 'Z' > one.txt
printf 'v\xff' > two.txt
% env
TOLVANE_PRINTER=$ROOT/printed
% keys
V\e V V V
PBPBP
% check
cmp "$ROOT/printed" <(printf 'v\x7fZ')
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   6K in 4 files. 10239K free.

   1. C:DATA    .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
stale buffer bytes 1
stale buffer bytes 2
stale buffer bytes 3
stale buffer bytes 4
stale buffer bytes 5
stale buffer bytes 6
stale buffer bytes 7
stale buffer bytes 8
stale buffer bytes 9
stale buffer bytes 10
stale buffer bytes 11
stale buffer bytes 12
stale buffer bytes 13
stale buffer bytes 14
stale buffer bytes 15
stale buffer bytes 16
stale buffer bytes 17
stale buffer bytes 18
stale buffer bytes 19
stale buffer bytes 20
stale buffer bytes 21
stale buffer bytes 22
stale buffer bytes 23
stale buffer bytes 24
   1. C:DATA    .TXT      2K :  
   2. C:EMPTY   .TXT      0K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen

   2. C:EMPTY   .TXT      0K :  
   3. C:ONE     .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
Z
   3. C:ONE     .TXT      2K :  
   4. C:TWO     .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
v\x7f
   4. C:TWO     .TXT      2K : P

   4. C:TWO     .TXT      2K : B
   3. C:ONE     .TXT      2K : P

   3. C:ONE     .TXT      2K : B
   2. C:EMPTY   .TXT      0K : P

   2. C:EMPTY   .TXT      0K : 
