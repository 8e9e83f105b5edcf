# Symbolic links are listed as what they point to, but deleting one removes
# the link only: a link to a directory is never entered, and clearing a
# directory removes the links to files in it as links and leaves the links
# to directories alone.
% setup
printf real > real.txt
mkdir target box
printf keep > target/keep.txt
ln -s real.txt flink.txt
ln -s target dlink
printf own > box/own.txt
ln -s ../real.txt box/inlink.txt
ln -s ../target box/indir
% keys
Dyy
 Dy
Dy
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   4K in 5 files. 10239K free.

   1.  <BOX     \e[7m.\e[0m   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? y\a
Can't erase INDIR!

   1.  <BOX     \e[7m.\e[0m   >        :  
   2.  <DLINK   \e[7m.\e[0m   >        : D  Delete directory? y
   2. C:FLINK   .TXT      2K : D  Delete file? y
   2. C:REAL    .TXT      2K : 
% check
test "$(cat real.txt)" = real
test "$(cat target/keep.txt)" = keep
test ! -e dlink
test ! -L dlink
test ! -e flink.txt
test ! -L flink.txt
test ! -e box/own.txt
test ! -e box/inlink.txt
test ! -L box/inlink.txt
test -L box/indir
