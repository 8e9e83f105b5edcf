# A read-only file is asked about twice and deleted only after two Y
# answers. When its attributes cannot be cleared nothing changes; when the
# delete fails after they were cleared, the whole attribute byte (read-only,
# hidden, system, archive) is put back, and a fresh scan shows it so; the
# same holds for a read-only directory that cannot be removed.
# Clearing a directory keeps its read-only files. Immutable entries
# (chattr +i) stand in for a write-protected disk: the tests run as root,
# whom permission bits do not stop.
% setup
printf keep > keep.txt
printf ro > ro.txt
printf imm > imm.txt
chmod 444 keep.txt ro.txt imm.txt
chattr +i imm.txt
mkdir rodir rodir/sub
chmod 555 rodir
mkdir locked
printf rhs > locked/rhs.txt
setfattr -n user.DOSATTRIB -v '"0x26"' locked/rhs.txt
chmod 444 locked/rhs.txt
touch -d '2024-03-05 10:20:00' locked/rhs.txt
chattr +i locked
% keys
DyY Dyn Dyy Dyy
Dyy
Llocked\r  Dyy
L*.*\r  I
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   6K in 5 files. 10239K free.

   1. C:IMM     .\e[7mT\e[0mXT      2K : D  Delete file? y\a  R/O. Delete? Y\a
Can't reset attributes.

   1. C:IMM     .\e[7mT\e[0mXT      2K :  
   2. C:KEEP    .\e[7mT\e[0mXT      2K : D  Delete file? y\a  R/O. Delete? n
   2. C:KEEP    .\e[7mT\e[0mXT      2K :  
   3.  <LOCKED  \e[7m.\e[0m   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? y\a
Can't erase RHS.TXT!

   3.  <LOCKED  \e[7m.\e[0m   >        :  
   4. C:RO      .\e[7mT\e[0mXT      2K : D  Delete file? y\a  R/O. Delete? y
   4.  <RODIR   \e[7m.\e[0m\e[7m \e[0m  >        : D  Delete directory? y\a  R/O. Delete? y\a
Can't erase SUB!

   4.  <RODIR   \e[7m.\e[0m\e[7m \e[0m  >        : L  New drive/mask? locked

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\LOCKED
Drive C:????????.???   2K in 3 files. 10239K free.

   1.  <.       \e[7m.\e[0m   >        :  
   2.  <..      \e[7m.\e[0m   >        :  
   3. C:RHS     .\e[7mT\e[0m\e[7mX\e[0m\e[7mT\e[0m      2K : D  Delete file? y\a  R/O. Delete? y\a
Can't erase RHS.TXT!

   3. C:RHS     .\e[7mT\e[0m\e[7mX\e[0m\e[7mT\e[0m      2K : L  New drive/mask? *.*

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\LOCKED
Drive C:????????.???   2K in 3 files. 10239K free.

   1.  <.       \e[7m.\e[0m   >        :  
   2.  <..      \e[7m.\e[0m   >        :  
   3. C:RHS     .\e[7mT\e[0m\e[7mX\e[0m\e[7mT\e[0m      2K : I  Timestamps are On.
   3. C:RHS     .\e[7mT\e[0m\e[7mX\e[0m\e[7mT\e[0m      2K         3 .RHS  5 Mar 24  10:20a : 
    
% check
chattr -i imm.txt locked
test -e keep.txt
test ! -e ro.txt
test "$(cat imm.txt)" = imm
test "$(stat -c %a imm.txt)" = 444
test "$(stat -c %a rodir)" = 555
test -d rodir/sub
test "$(cat locked/rhs.txt)" = rhs
test "$(stat -c %a locked/rhs.txt)" = 444
test "$(getfattr --only-values -n user.DOSATTRIB locked/rhs.txt)" = 0x26
