# An aliased entry stays the listed entry when the program or the shell
# writes into it: after 'C', 'M' and '.' put files into two aliased
# directories, 'D' empties and removes one and 'R' renames the other, and a
# file appended to in the shell is renamed too. An alias that has come to
# lead to another file is still refused, even one of the same size and
# time stamp.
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
!printf more >> 'My Notes.txt'; mv 'Old Letter.txt' gone.txt; printf 'the letter' > 'Old Letter.txt'; touch -r gone.txt 'Old Letter.txt'; exit\n
RNOTES.TXT\r
RSTUFF\r
J4\rDy
X
% check
test ! -e 'My Folder'
test -f stuff/b.txt
test -d stuff/sub
test "$(cat notes.txt)" = notesmore
test "$(cat 'Old Letter.txt')" = 'the letter'
test "$(cat gone.txt)" = 'the LETTER'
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

   4. C:OLDLET~1.TXT      2K : D  Delete file? y\a
Can't erase OLDLET~1.TXT!

   4. C:OLDLET~1.TXT      2K : X
