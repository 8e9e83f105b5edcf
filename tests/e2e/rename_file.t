# 'R' renames in place (the list shows the new name in upper case at its
# sorted place), moves into a subdirectory (the directory is read again),
# renames a directory, and is refused, with both files left as they were,
# for a name that exists in any case or as an alias, a directory's name,
# an invalid name and another drive.
% setup
printf a > a.txt
printf b > b.txt
printf keep > keep.txt
printf long > long.txt
printf notes > 'My Notes.txt'
mkdir olddir sub ../d
printf o > olddir/o.txt
% env
TOLVANE_DRIVE_D=$ROOT/d
% keys
R\r
Rzed.txt\r
Rkeep.txt\r
RKeep.Txt\r
Ra*b.txt\r
Rbad|nam\r
Rd:b.txt\r
Rsub\r
Rmynote~1.txt\r
Rsub\\b2.txt\r
 Rverylongname.text\r
 Rnewdir\r
   Rsub/zed.txt\r
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   10K in 7 files. 10239K free.

   1. C:A       .TXT      2K : R  New name? 

   1. C:A       .TXT      2K : R  New name? zed.txt

   1. C:B       .TXT      2K : R  New name? keep.txt
\a
  File cannot be renamed!
   1. C:B       .TXT      2K : R  New name? Keep.Txt
\a
  File cannot be renamed!
   1. C:B       .TXT      2K : R  New name? a*b.txt
\a
  File cannot be renamed!
   1. C:B       .TXT      2K : R  New name? bad|nam
\a
  File cannot be renamed!
   1. C:B       .TXT      2K : R  New name? d:b.txt
\a
  File cannot be renamed!
   1. C:B       .TXT      2K : R  New name? sub
\a
  File cannot be renamed!
   1. C:B       .TXT      2K : R  New name? mynote~1.txt
\a
  File cannot be renamed!
   1. C:B       .TXT      2K : R  New name? sub\\b2.txt

   1. C:KEEP    .TXT      2K :  
   2. C:LONG    .TXT      2K : R  New name? verylongname.text

   2. C:MYNOTE~1.TXT      2K :  
   3.  <OLDDIR  \e[7m.\e[0m   >        : R  New name? newdir

   3.  <NEWDIR  \e[7m.\e[0m   >        :  
   4.  <SUB     \e[7m.\e[0m   >        :  
   5. C:VERYLONG.TEX      2K :  
   6. C:ZED     .TXT      2K : R  New name? sub/zed.txt

   1. C:KEEP    .TXT      2K : 
% check
test ! -e a.txt
test ! -e b.txt
test ! -e long.txt
test ! -e olddir
test "$(cat sub/zed.txt)" = a
test "$(cat sub/b2.txt)" = b
test "$(cat keep.txt)" = keep
test "$(cat verylong.tex)" = long
test "$(cat newdir/o.txt)" = o
test "$(cat 'My Notes.txt')" = notes
test -z "$(ls ../d)"
