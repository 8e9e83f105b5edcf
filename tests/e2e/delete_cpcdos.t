# On Concurrent PC DOS 4.1 the logged directory is made current again
# before an emptied directory is removed; the removal itself is the same.
% setup
mkdir -p logged/full
printf a > logged/full/a.txt
printf k > logged/keep.txt
% env
OS=CPCDOS 4.1
% args
logged
% keys
  Dyy
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\LOGGED
Drive C:????????.???   2K in 4 files. 10239K free.

   1.  <.       \ep.\eq   >        :  
   2.  <..      \ep.\eq   >        :  
   3.  <FULL    \ep.\eq   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? y
   3. C:KEEP    .TXT      2K : 
% check
test ! -e logged/full
test "$(cat logged/keep.txt)" = k
