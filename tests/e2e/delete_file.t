# 'D' on files: only Y (either case) deletes; the last entry's deletion
# shows the first entry next; a deleted tagged file leaves the tag totals.
% setup
head -c 100 /dev/zero > a.txt
head -c 3000 /dev/zero > b.txt
head -c 5000 /dev/zero > c.txt
head -c 7000 /dev/zero > d.txt
% keys
DnDqDy TDy Dy T
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   20K in 4 files. 10225K free.

   1. C:A       .TXT      2K : D  Delete file? n
   1. C:A       .TXT      2K : D  Delete file? q
   1. C:A       .TXT      2K : D  Delete file? y
   1. C:B       .TXT      4K :  
   2. C:C       .TXT      6K : T  Tagged files =       6K (      5K).
   3. C:D       .TXT      8K : D  Delete file? y
   1. C:B       .TXT      4K :  
   2. C:C       .TXT      6K :*D  Delete file? y
   1. C:B       .TXT      4K :  

   1. C:B       .TXT      4K : T  Tagged files =       4K (      3K).

   1. C:B       .TXT      4K :*
% check
test ! -e a.txt
test -e b.txt
test ! -e c.txt
test ! -e d.txt
