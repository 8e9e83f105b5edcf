# '.' makes a directory: a bare name joins the list at its sorted place, a
# long one in its cut 8 + 3 form; one made elsewhere leaves the list as it
# is. An existing name (in any case), an invalid name or a missing path is
# reported with the name as typed. In a write-protected directory (an
# immutable one: the tests run as root) neither '.' nor 'R' changes
# anything, and both say so.
% setup
printf e > exist.txt
mkdir sub locked
printf f > locked/f.txt
chattr +i locked
% keys
.\r
.newdir\r
.sub\\inner\r
.exist.txt\r
.SUB\r
.bad|dir\r
.nosuch\\x\r
.verylongdirname\r
.locked\\x\r
    
Llocked\r
  Rnew.txt\r
.newdir\r
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 3 files. 10239K free.

   1. C:EXIST   .TXT      2K : .  New directory name? 

   1. C:EXIST   .TXT      2K : .  New directory name? newdir

   1. C:EXIST   .TXT      2K : .  New directory name? sub\\inner

   1. C:EXIST   .TXT      2K : .  New directory name? exist.txt
\a
Can't create directory "exist.txt".

   1. C:EXIST   .TXT      2K : .  New directory name? SUB
\a
Can't create directory "SUB".

   1. C:EXIST   .TXT      2K : .  New directory name? bad|dir
\a
Can't create directory "bad|dir".

   1. C:EXIST   .TXT      2K : .  New directory name? nosuch\\x
\a
Can't create directory "nosuch\\x".

   1. C:EXIST   .TXT      2K : .  New directory name? verylongdirname

   1. C:EXIST   .TXT      2K : .  New directory name? locked\\x
\a
Can't create directory "locked\\x".

   1. C:EXIST   .TXT      2K :  
   2.  <LOCKED  \e[7m.\e[0m   >        :  
   3.  <NEWDIR  \e[7m.\e[0m   >        :  
   4.  <SUB     \e[7m.\e[0m   >        :  
   5.  <VERYLONG\e[7m.\e[0m   >        : L  New drive/mask? locked

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\LOCKED
Drive C:????????.???   2K in 3 files. 10239K free.

   1.  <.       \e[7m.\e[0m   >        :  
   2.  <..      \e[7m.\e[0m   >        :  
   3. C:F       .TXT      2K : R  New name? new.txt
\a
  File cannot be renamed!
   3. C:F       .TXT      2K : .  New directory name? newdir
\a
Can't create directory "newdir".

   3. C:F       .TXT      2K : 
% check
chattr -i locked
test -d newdir
test -d sub/inner
test -d verylong
test "$(cat exist.txt)" = e
test ! -e nosuch
test ! -e bad*
test "$(ls locked)" = f.txt
