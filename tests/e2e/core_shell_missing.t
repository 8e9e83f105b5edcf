# A COMSPEC that cannot be found: message 7, and browsing goes on.
% env
COMSPEC=nosuchshell
% setup
printf x > a.txt
% keys
!X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.

   1. C:A       .TXT      2K : !
Type EXIT to return to tolvane.
\a
Sorry - not enough memory

   1. C:A       .TXT      2K : X
