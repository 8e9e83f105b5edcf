# The help screen counts only entries marked '*' and shows both totals.
% setup
printf x > a.txt
head -c 3000 /dev/zero > b.dat
mkdir sub
% keys
TT?X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   6K in 3 files. 10237K free.

   1. C:A       .TXT      2K : T  Tagged files =       2K (      1K).
   2. C:B       .DAT      4K : T  Tagged files =       6K (      4K).
   3.  <SUB     \e[7m.\e[0m   >        : ?
\e[H\e[2J\r\t\t       Tolvane 3 Version 1.020  09/13/87\r
\r
  - Utility -\t\t\t\t   - File functions -\r
?\tThis help screen\t\t B\tMove back one file\r
!\tEscape to DOS\t\t\t C\tCopy current file\r
.\tCreate new directory\t\t D\tDelete current file/directory\r
I\tTimestamp display toggle\t F\tFind file/directory\r
L\tLog to new disk/directory\t J\tJump to file number\r
S\tCheck remaining space\t\t R\tRename file/directory\r
X\tExit to DOS\t\t\t V\tView file\r
Z\tZoom into archive/directory      P\tPrint file\r
\r
\t\t\t      - Mass operations -\r
A\tRetag files\t\t\t E\tErase tagged/untagged files\r
T\tTag current file\t\t M\tMass copy tagged files\r
U\tUntag current file\t\t Q\tSqueeze/Unsqueeze tagged files\r
W\tWildcard tag files\t\t Y\tSet attributes on tagged files\r

Current directory is C:\\
Drive C:????????.???   6K in 3 files. 10237K free.
  2  Tagged files =       6K (      4K).     63K used for memory buffer.

   3.  <SUB     \e[7m.\e[0m   >        : X
