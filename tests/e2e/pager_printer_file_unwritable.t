# A printer file that cannot be opened (its directory is missing) is
# reported as "PRN" that cannot be opened, for an empty file as for one
# with text, and nothing is created.
% setup
printf 'some text\n' > a.txt
: > empty.txt
% env
TOLVANE_PRINTER=$ROOT/missing/printed
% keys
P P
% check
test ! -e "$ROOT/missing"
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 2 files. 10239K free.

   1. C:A       .TXT      2K : P
\a
Can't open file "PRN".

   1. C:A       .TXT      2K :  
   2. C:EMPTY   .TXT      0K : P
\a
Can't open file "PRN".

   2. C:EMPTY   .TXT      0K : 
