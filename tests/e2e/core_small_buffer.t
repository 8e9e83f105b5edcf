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
% skip 17 lines: the help screen, which core_help.t asserts

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.
  0  Tagged files =       0K (      0K).     39K used for memory buffer.

   1. C:A       .TXT      2K : X
