# A link to something read-only is asked about as what it shows, but it
# goes as a link and its target never loses its attributes: a link to a
# directory and a link to a read-only file are both removed, and what they
# point to stays as it was, still read-only.
% setup
printf target > target.txt
chmod 444 target.txt
ln -s target.txt link.txt
mkdir rodir
printf f > rodir/f.txt
chmod 555 rodir
ln -s rodir dirlink
% keys
DyyDyy
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   4K in 4 files. 10239K free.

   1.  <DIRLINK \e[7m.\e[0m\e[7m \e[0m  >        : D  Delete directory? y\a  R/O. Delete? y
   1. C:LINK    .\e[7mT\e[0mXT      2K : D  Delete file? y\a  R/O. Delete? y
   1.  <RODIR   \e[7m.\e[0m\e[7m \e[0m  >        : 
% check
test ! -L dirlink
test ! -L link.txt
test ! -e link.txt
test "$(stat -c %a rodir)" = 555
test "$(cat rodir/f.txt)" = f
test "$(cat target.txt)" = target
test "$(stat -c %a target.txt)" = 444
