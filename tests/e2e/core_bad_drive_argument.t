# An argument naming an unmapped drive: message 9, then the current directory.
% setup
printf x > a.txt
% args
Q:
% keys
X
% screen
\a  Invalid drive.

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.

   1. C:A       .TXT      2K : X
