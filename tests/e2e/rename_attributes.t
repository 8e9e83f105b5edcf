# 'Y' sets one combination on every tagged file: H and R add hidden and
# read-only to archive, None leaves archive alone, S adds system, A alone
# keeps a file's read-only, hidden and system bits and clears archive, AR
# gives read-only without archive. A file whose attributes cannot change
# (immutable) is reported. Each tagged file becomes processed; with nothing
# tagged only the question is shown. A fresh scan shows what the list shows.
% setup
for f in h imm n s x; do printf $f > $f.txt; done
setfattr -n user.DOSATTRIB -v '"0x7"' n.txt
setfattr -n user.DOSATTRIB -v '"0x27"' x.txt
chmod 444 n.txt x.txt
touch -d '2024-05-06 07:08:00' *.txt
chattr +i imm.txt
% keys
I
TTYhr\r
TYnone\r
TYS\r
TYa\r
TYar\r
Yh\r
     
L*.*\r
     
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   10K in 5 files. 10239K free.

   1. C:H       .TXT      2K : I  Timestamps are On.
   1. C:H       .TXT      2K         1 ....  6 May 24   7:08a : T
      Tagged files =       2K (      1K).
   2. C:IMM     .TXT      2K         3 ....  6 May 24   7:08a : T
      Tagged files =       4K (      2K).
   3. C:N       \e[7m.\e[0m\e[7mT\e[0m\e[7mX\e[0m\e[7mT\e[0m      2K         1 ARHS  6 May 24   7:08a : Y
      Attributes to set (A,H,S,R or None)? hr

Setting --> C: H       .TXT to hr  
Setting --> C: IMM     .TXT to hr  \a
Can't reset attributes.


   3. C:N       \e[7m.\e[0m\e[7mT\e[0m\e[7mX\e[0m\e[7mT\e[0m      2K         1 ARHS  6 May 24   7:08a : T
      Tagged files =       2K (      1K).
   4. C:S       .TXT      2K         1 ....  6 May 24   7:08a : Y
      Attributes to set (A,H,S,R or None)? none

Setting --> C: N       .TXT to none  

   4. C:S       .TXT      2K         1 ....  6 May 24   7:08a : T
      Tagged files =       2K (      1K).
   5. C:X       .\e[7mT\e[0m\e[7mX\e[0m\e[7mT\e[0m      2K         1 .RHS  6 May 24   7:08a : Y
      Attributes to set (A,H,S,R or None)? S

Setting --> C: S       .TXT to S  

   5. C:X       .\e[7mT\e[0m\e[7mX\e[0m\e[7mT\e[0m      2K         1 .RHS  6 May 24   7:08a : T
      Tagged files =       2K (      1K).

   1. C:H       .\e[7mT\e[0m\e[7mX\e[0mT      2K         1 .RH.  6 May 24   7:08a :#Y
      Attributes to set (A,H,S,R or None)? a

Setting --> C: X       .TXT to a  

   1. C:H       .\e[7mT\e[0m\e[7mX\e[0mT      2K         1 .RH.  6 May 24   7:08a :#T
      Tagged files =       2K (      1K).
   2. C:IMM     .TXT      2K         3 ....  6 May 24   7:08a :#Y
      Attributes to set (A,H,S,R or None)? ar

Setting --> C: H       .TXT to ar  

   2. C:IMM     .TXT      2K         3 ....  6 May 24   7:08a :#Y
      Attributes to set (A,H,S,R or None)? h


   2. C:IMM     .TXT      2K         3 ....  6 May 24   7:08a :# 
   3. C:N       .TXT      2K         1 ....  6 May 24   7:08a :# 
   4. C:S       .TX\e[7mT\e[0m      2K         1 ...S  6 May 24   7:08a :# 
   5. C:X       \e[7m.\e[0m\e[7mT\e[0m\e[7mX\e[0m\e[7mT\e[0m      2K         1 ARHS  6 May 24   7:08a :# 

   1. C:H       \e[7m.\e[0m\e[7mT\e[0mXT      2K         1 AR..  6 May 24   7:08a :# 
   2. C:IMM     .TXT      2K         3 ....  6 May 24   7:08a :#L
      New drive/mask? *.*

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   10K in 5 files. 10239K free.

   1. C:H       \e[7m.\e[0m\e[7mT\e[0mXT      2K         1 AR..  6 May 24   7:08a :  
   2. C:IMM     .TXT      2K         3 ....  6 May 24   7:08a :  
   3. C:N       .TXT      2K         1 ....  6 May 24   7:08a :  
   4. C:S       .TX\e[7mT\e[0m      2K         1 ...S  6 May 24   7:08a :  
   5. C:X       \e[7m.\e[0m\e[7mT\e[0m\e[7mX\e[0m\e[7mT\e[0m      2K         1 ARHS  6 May 24   7:08a :  

   1. C:H       \e[7m.\e[0m\e[7mT\e[0mXT      2K         1 AR..  6 May 24   7:08a : 
    
% check
chattr -i imm.txt
attrs() { getfattr --only-values -n user.DOSATTRIB "$1" 2>/dev/null || echo none; }
test "$(stat -c %a h.txt) $(attrs h.txt)" = "444 0x0"
test "$(stat -c %a imm.txt) $(attrs imm.txt)" = "644 none"
test "$(stat -c %a n.txt) $(attrs n.txt)" = "644 0x20"
test "$(stat -c %a s.txt) $(attrs s.txt)" = "644 0x24"
test "$(stat -c %a x.txt) $(attrs x.txt)" = "444 0x6"
