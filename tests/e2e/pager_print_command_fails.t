# A printer command that fails (exits with a nonzero status) is reported as
# "PRN" that cannot be opened once the text is sent; the command is
# abandoned and the next command works on the same file.
% setup
printf 'some text\n' > a.txt
% env
TOLVANE_PRINTER=|cat > "$ROOT/got"; exit 3
% keys
PV
% check
cmp "$ROOT/got" <(printf 'some text\n')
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
