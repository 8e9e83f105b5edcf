# A smaller memory buffer shows on the help screen in whole K.
% env
TOLVANE_DOS_MEMORY=40000
% setup
printf x > a.txt
% keys
?X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.

   1. C:A       .TXT      2K : ?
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
Drive C:????????.???   2K in 1 files. 10239K free.
  0  Tagged files =       0K (      0K).     39K used for memory buffer.

   1. C:A       .TXT      2K : X
