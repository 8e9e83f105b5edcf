# The directory and tag totals always count what the list shows. 'C' onto
# a tagged file of the logged directory replaces its entry and takes it out
# of the tag totals with its mark, so tagging it again counts it once; a
# copy that adds an entry adds its size to the directory total, which the
# delete of that entry takes off again.
% setup
printf '%2000s' '' > a.txt
printf '%3000s' '' > b.txt
% keys
T
CA.TXT\r
BT
CC.TXT\r
 Dy
?X
% check
test "$(wc -c < a.txt)" = 3000
test ! -e c.txt
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   6K in 2 files. 10235K free.

   1. C:A       .TXT      2K : T  Tagged files =       2K (      2K).
   2. C:B       .TXT      4K : C  Copy to (filespec)? A.TXT

   2. C:B       .TXT      4K : B
   1. C:A       .TXT      4K : T  Tagged files =       4K (      3K).
   2. C:B       .TXT      4K : C  Copy to (filespec)? C.TXT

   2. C:B       .TXT      4K :  
   3. C:C       .TXT      4K : D  Delete file? y
   1. C:A       .TXT      4K :*?
% skip 17 lines: the help screen, which core_help.t asserts

Current directory is C:\\
Drive C:????????.???   8K in 2 files. 10234K free.
  1  Tagged files =       4K (      3K).     63K used for memory buffer.

   1. C:A       .TXT      4K :*X
