# Without TOLVANE_PRINTER and without lpr on PATH there is no printer: 'P'
# reports "PRN" as a file that cannot be opened and abandons the command,
# and the next command works on the same file as before.
% setup
mkdir "$ROOT/empty-path"
printf 'some text\n' > a.txt
% env
TOLVANE_PRINTER=<unset>
PATH=$ROOT/empty-path
% keys
PV
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.

   1. C:A       .TXT      2K : P
\a
Can't open file "PRN".

   1. C:A       .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
some text

   1. C:A       .TXT      2K : 
