# 'P' sends the filtered text to the printer, here the file named by
# TOLVANE_PRINTER, which is appended to: bit 7 stripped, 1Fh as '-', tabs
# expanded, nothing from the Ctrl-Z on, no header line. It never pauses:
# the space after the first 'P' (30 lines, more than a screen) is the next
# command, which moves to B.TXT. Nothing of the text reaches the screen.
# Each text starts at column -1, so on its first line the tab stops fall one
# column further right (a tab as the very first byte gives one space).
% setup
printf 'earlier job\n' > "$ROOT/printed"
for i in $(seq -w 1 30); do printf '\tline %s\x1f\xe1\n' $i; done > a.txt
printf '\x1a not printed\n' >> a.txt
printf 'x\ty\r\n' > b.txt
% env
TOLVANE_PRINTER=$ROOT/printed
% keys
P P
% check
{
  printf 'earlier job\n'
  printf ' line 01-a\n'
  for i in $(seq -w 2 30); do printf '        line %s-a\n' $i; done
  printf 'x        y\r\n'
} > expected
cmp "$ROOT/printed" expected
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   4K in 2 files. 10239K free.

   1. C:A       .TXT      2K : P

   1. C:A       .TXT      2K :  
   2. C:B       .TXT      2K : P

   2. C:B       .TXT      2K : 
