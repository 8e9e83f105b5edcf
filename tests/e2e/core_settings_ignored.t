# Settings the program cannot use are each named on one line of standard
# error and ignored: the program starts as if they were not set (EMS is
# there, no allocation cap, no fault injected, no extra drive).
% setup
printf x > a.txt
% env
TOLVANE_DRIVE_1=/
TOLVANE_DOS_MEMORY=lots
TOLVANE_EMS=bogus
TOLVANE_EMS_FAIL=44-8A
% keys
?X
% stderr
tolvane: TOLVANE_DRIVE_1: not a drive letter (A to Z); ignored
tolvane: TOLVANE_DOS_MEMORY=lots: not a number of bytes; ignored
tolvane: TOLVANE_EMS=bogus: not on or off; ignored
tolvane: TOLVANE_EMS_FAIL=44-8A: expected <function hex>:<status hex>; ignored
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
  0  Tagged files =       0K (      0K).     63K used for memory buffer.

   1. C:A       .TXT      2K : X
