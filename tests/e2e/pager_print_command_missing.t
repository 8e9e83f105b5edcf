# A printer command that cannot be started is reported as "PRN" that
# cannot be opened (the shell's own complaint goes to standard error).
% setup
printf 'some text\n' > a.txt
% env
TOLVANE_PRINTER=|no-such-printer-command
% keys
P
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.

   1. C:A       .TXT      2K : P
\a
Can't open file "PRN".

   1. C:A       .TXT      2K : 
