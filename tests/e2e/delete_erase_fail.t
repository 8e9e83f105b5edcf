# A file that cannot be deleted is reported and kept, and 'E' goes on with
# the next one. In a write-protected directory every deletion is reported
# and the list still shows exactly what is on the disk, as a fresh scan
# confirms; a subdirectory there loses its files but stays. Immutable
# entries (chattr +i) stand in for write protection, since the tests run
# as root.
% setup
for f in a b c; do printf "$f" > $f.txt; done
chattr +i b.txt
mkdir locked locked/sub
printf x > locked/x.txt
printf y > locked/y.txt
printf f > locked/sub/f.txt
chattr +i locked
% keys
EUn
Llocked\r
EUn
  Dyy
L*.*\r
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   6K in 4 files. 10239K free.

   1. C:A       .TXT      2K : E
  Erase tagged or untagged files (T/U)? U
  Do you wish to be prompted (Y/N/A)? n
Deleting --> C:A       .TXT  
Deleting --> C:B       .TXT  \a
Can't erase B.TXT!

Deleting --> C:C       .TXT  

   1. C:B       .TXT      2K : L  New drive/mask? locked

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\LOCKED
Drive C:????????.???   4K in 5 files. 10239K free.

   1.  <.       \e[7m.\e[0m   >        : E
  Erase tagged or untagged files (T/U)? U
  Do you wish to be prompted (Y/N/A)? n
Deleting --> C:X       .TXT  \a
Can't erase X.TXT!

Deleting --> C:Y       .TXT  \a
Can't erase Y.TXT!


   1.  <.       \e[7m.\e[0m   >        :  
   2.  <..      \e[7m.\e[0m   >        :  
   3.  <SUB     \e[7m.\e[0m   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? y\a
Can't erase SUB!

   3.  <SUB     \e[7m.\e[0m   >        : L  New drive/mask? *.*

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\LOCKED
Drive C:????????.???   4K in 5 files. 10239K free.

   1.  <.       \e[7m.\e[0m   >        : 
% check
chattr -i b.txt locked
test ! -e a.txt
test "$(cat b.txt)" = b
test ! -e c.txt
test "$(cat locked/x.txt)" = x
test "$(cat locked/y.txt)" = y
test -d locked/sub
test ! -e locked/sub/f.txt
