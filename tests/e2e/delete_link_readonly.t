# A link to something read-only is asked about as what it shows, but its
# target never loses its attributes. A link to a directory goes as a link;
# the host layer refuses a link to a read-only file, so that one stays and
# the refusal is shown.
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
   1. C:LINK    .\e[7mT\e[0mXT      2K : D  Delete file? y\a  R/O. Delete? y\a
Can't erase LINK.TXT!

   1. C:LINK    .\e[7mT\e[0mXT      2K : 
% check
test ! -L dirlink
test "$(stat -c %a rodir)" = 555
test "$(cat rodir/f.txt)" = f
test "$(cat target.txt)" = target
test "$(stat -c %a target.txt)" = 444
