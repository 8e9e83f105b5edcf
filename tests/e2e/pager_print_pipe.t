# TOLVANE_PRINTER=|command pipes the printed text to a command, which has
# read all of it by the time the next entry line shows.
% setup
printf 'piped\tto a\xe3ommand\n\x9aend\n' > a.txt
% env
TOLVANE_PRINTER=|tr a-z A-Z > "$ROOT/piped"
% keys
P
% check
cmp "$ROOT/piped" <(printf 'PIPED    TO ACOMMAND\n')
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.

   1. C:A       .TXT      2K : P

   1. C:A       .TXT      2K : 
