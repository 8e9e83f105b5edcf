# 'F' with a path searches the tree below it: the files of each directory
# in directory order, then each subdirectory's tree in turn. Names that are
# no DOS names show as their aliases; links that lead back up the tree are
# not followed; paths start with the directory part as typed, each '/' in
# it printed as '\'.
% setup
mkdir -p sub/deep "sub/Long Directory Name" zeta
printf r > README.TXT
printf a > "Annual Report.txt"
printf a > sub/a.txt
printf b > sub/b.dat
printf h > sub/.hidden.txt
printf c > sub/deep/c.txt
ln -s ../.. sub/deep/loop
ln -s .. zeta/back
ln -s . zeta/self
printf d > "sub/Long Directory Name/d.txt"
printf z > zeta/z.txt
% keys
F\\*.TXT\r
Fsub/\r
Fsub/*.dat\r
FC:/sub/deep/*.*\r
Fsub\\deep\r
Fsub\\*.*\r
Fsub\\longdi~1\\*.txt\r
F\\*.ZZZ\r
FC:\\NOSUCH\\*.*\r
X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   4K in 4 files. 10239K free.

   1. C:ANNUAL~1.TXT      2K : F  Find what? \\*.TXT

Searching for "\\*.TXT". Press ^S to pause, ^X to abort.
Found --> \\ANNUAL~1.TXT
Found --> \\README.TXT
Found --> \\SUB\\HIDDEN~1.TXT
Found --> \\SUB\\A.TXT
Found --> \\SUB\\LONGDI~1\\D.TXT
Found --> \\SUB\\DEEP\\C.TXT
Found --> \\ZETA\\Z.TXT

4 directories searched, 8 files searched, 7 files found.

   1. C:ANNUAL~1.TXT      2K : F  Find what? sub/

Searching for "sub/". Press ^S to pause, ^X to abort.
Found --> sub\\HIDDEN~1.TXT
Found --> sub\\A.TXT
Found --> sub\\B.DAT
Found --> sub\\LONGDI~1\\D.TXT
Found --> sub\\DEEP\\C.TXT

2 directories searched, 5 files searched, 5 files found.

   1. C:ANNUAL~1.TXT      2K : F  Find what? sub/*.dat

Searching for "sub/*.dat". Press ^S to pause, ^X to abort.
Found --> sub\\B.DAT

2 directories searched, 5 files searched, 1 files found.

   1. C:ANNUAL~1.TXT      2K : F  Find what? C:/sub/deep/*.*

Searching for "C:/sub/deep/*.*". Press ^S to pause, ^X to abort.
Found --> C:\\sub\\deep\\C.TXT

0 directories searched, 1 files searched, 1 files found.

   1. C:ANNUAL~1.TXT      2K : F  Find what? sub\\deep

Searching for "sub\\deep". Press ^S to pause, ^X to abort.
Found --> sub\\deep\\C.TXT

0 directories searched, 1 files searched, 1 files found.

   1. C:ANNUAL~1.TXT      2K : F  Find what? sub\\*.*

Searching for "sub\\*.*". Press ^S to pause, ^X to abort.
Found --> sub\\HIDDEN~1.TXT
Found --> sub\\A.TXT
Found --> sub\\B.DAT
Found --> sub\\LONGDI~1\\D.TXT
Found --> sub\\DEEP\\C.TXT

2 directories searched, 5 files searched, 5 files found.

   1. C:ANNUAL~1.TXT      2K : F  Find what? sub\\longdi~1\\*.txt

Searching for "sub\\longdi~1\\*.txt". Press ^S to pause, ^X to abort.
Found --> sub\\longdi~1\\D.TXT

0 directories searched, 1 files searched, 1 files found.

   1. C:ANNUAL~1.TXT      2K : F  Find what? \\*.ZZZ

Searching for "\\*.ZZZ". Press ^S to pause, ^X to abort.

4 directories searched, 8 files searched, 0 files found.

   1. C:ANNUAL~1.TXT      2K : F  Find what? C:\\NOSUCH\\*.*

Searching for "C:\\NOSUCH\\*.*". Press ^S to pause, ^X to abort.
\a
Can't chdir to "C:\\NOSUCH\\"!

   1. C:ANNUAL~1.TXT      2K : X
