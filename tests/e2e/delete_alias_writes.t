# An aliased entry stays the listed entry when the program or the shell
# writes into it: after 'C', 'M' and '.' put files into two aliased
# directories, 'D' empties and removes one and 'R' renames the other. A
# file replaced in the shell under its own host name is still that entry,
# as a plain DOS name is: one saved by sed -i (a new file in its place) and
# appended to is renamed, one that a new file of the same size and time
# stamp was moved over is deleted.
% setup
printf a > a.txt
printf b > b.txt
mkdir 'My Folder' 'My Stuff'
printf notes > 'My Notes.txt'
printf 'the LETTER' > 'Old Letter.txt'
touch -d '2024-01-01 10:00:00' 'My Folder' 'My Stuff' 'My Notes.txt' 'Old Letter.txt'
% env
COMSPEC=/bin/bash
% keys
CMYFOLD~1\r
 T
MMYSTUF~1\r
.MYSTUF~1\\SUB\r
Dyy
!sed -i s/notes/NOTES/ 'My Notes.txt'; printf more >> 'My Notes.txt'; printf 'the letter' > new.txt; touch -r 'Old Letter.txt' new.txt; mv new.txt 'Old Letter.txt'; exit\n
RNOTES.TXT\r
RSTUFF\r
J4\rDy
X
% check
test ! -e 'My Folder'
test -f stuff/b.txt
test -d stuff/sub
test "$(cat notes.txt)" = NOTESmore
test ! -e 'My Notes.txt'
test ! -e 'Old Letter.txt'
test ! -e new.txt
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   8K in 6 files. 10239K free.

   1. C:A       .TXT      2K : C  Copy to (filespec)? MYFOLD~1

   1. C:A       .TXT      2K :  
   2. C:B       .TXT      2K : T  Tagged files =       2K (      1K).
   3.  <MYFOLD~1\e[7m.\e[0m   >        : M
  Copy to drive? MYSTUF~1
Copying  --> C:B       .TXT to MYSTUF~1\\B.TXT

   3.  <MYFOLD~1\e[7m.\e[0m   >        : .  New directory name? MYSTUF~1\\SUB

   3.  <MYFOLD~1\e[7m.\e[0m   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? y
   3. C:MYNOTE~1.TXT      2K : !
Type EXIT to return to tolvane.

   3. C:MYNOTE~1.TXT      2K : R  New name? NOTES.TXT

   3.  <MYSTUF~1\e[7m.\e[0m   >        : R  New name? STUFF

   3. C:NOTES   .TXT      2K : J  Number to jump to (or +rel) ? 4

   4. C:OLDLET~1.TXT      2K : D  Delete file? y
   4.  <STUFF   \e[7m.\e[0m   >        : X
