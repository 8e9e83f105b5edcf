# Mass copy marks the copied files '#'; 'A' retags exactly those, and a
# file still tagged '*' is not counted twice.
% setup
printf x > a.txt
printf yy > b.txt
printf zzz > c.txt
mkdir out
% keys
TT\r\rM\x08out\rT\rA?X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   6K in 4 files. 10239K free.

   1. C:A       .TXT      2K : T  Tagged files =       2K (      1K).
   2. C:B       .TXT      2K : T  Tagged files =       4K (      2K).
   3. C:C       .TXT      2K : \r
   4.  <OUT     \e[7m.\e[0m   >        : \r

   1. C:A       .TXT      2K :*M
  Copy to drive? out
Copying  --> C:A       .TXT to out\\A.TXT
Copying  --> C:B       .TXT to out\\B.TXT

   1. C:A       .TXT      2K :#T  Tagged files =       2K (      1K).
   2. C:B       .TXT      2K :#\r
   3. C:C       .TXT      2K : A
Retagging --> C: B       .TXT     Tagged files =       4K (      2K).

   3. C:C       .TXT      2K : ?
% skip 17 lines: the help screen, which core_help.t asserts

Current directory is C:\\
Drive C:????????.???   6K in 4 files. 10239K free.
  2  Tagged files =       4K (      2K).     63K used for memory buffer.

   3. C:C       .TXT      2K : X
% check
test "$(cat out/a.txt)" = x
test "$(cat out/b.txt)" = yy
test ! -e c.txt.tmp && test "$(ls out | wc -l)" = 2
