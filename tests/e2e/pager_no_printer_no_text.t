# Without a printer, 'P' says so also when there is no text to print: an
# empty file, a file that starts with Ctrl-Z and an empty archive member
# each report "PRN" as a file that cannot be opened.
% setup
mkdir "$ROOT/empty-path"
printf '\x1aafter the end' > ctrlz.txt
: > empty.txt
{
printf '\x1a\x02EMPTY.TXT\x00\x00\x00\x00'
printf '\x00\x00\x00\x00\xe1\x1c\x00\x70\x00\x00\x00\x00\x00\x00'
printf '\x1a\x00'
} > none.arc
% env
TOLVANE_PRINTER=<unset>
PATH=$ROOT/empty-path
% keys
P P ZPZ
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   4K in 3 files. 10239K free.

   1. C:CTRLZ   .TXT      2K : P
\a
Can't open file "PRN".

   1. C:CTRLZ   .TXT      2K :  
   2. C:EMPTY   .TXT      0K : P
\a
Can't open file "PRN".

   2. C:EMPTY   .TXT      0K :  
   3. C:NONE    .ARC      2K : Z
Directory for NONE.ARC
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
EMPTY.TXT            0     --     100%         0   1 Jul 94   2:00p  0000
        ====  ========            ====  ========
Total      1         0            100%         0  


NONE.ARC:   1. C:EMPTY   .TXT      0K : P
\a
Can't open file "PRN".

NONE.ARC:   1. C:EMPTY   .TXT      0K : Z


   3. C:NONE    .ARC      2K : 
