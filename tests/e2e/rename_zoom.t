# 'R' in zoom mode renames the file of the member's name in the logged
# directory. A plain new name renames the member's entry in place; a name
# with a path leaves the member list alone (no directory is read while
# members are listed). Either way the directory is read again when zoom
# mode ends, so its list shows the disk. a.arc holds NOTES.TXT and
# README.TXT, both stored.
% setup
{
printf '\x1a\x02\x4e\x4f\x54\x45\x53\x2e\x54\x58\x54\x00\x00\x00\x00\x06\x00\x00'
printf '\x00\x21\x58\x00\x60\x72\x5f\x06\x00\x00\x00\x6e\x6f\x74\x65\x73\x0a\x1a'
printf '\x02\x52\x45\x41\x44\x4d\x45\x2e\x54\x58\x54\x00\x00\x00\x06\x00\x00\x00'
printf '\x21\x58\x00\x60\x34\x5a\x06\x00\x00\x00\x68\x65\x6c\x6c\x6f\x0a\x1a\x00'
} > a.arc
printf 'disk notes' > notes.txt
printf 'disk readme' > readme.txt
mkdir sub
% keys
Z
Rmemo.txt\r
 Rsub\\readme.txt\r
 
Z
   
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   6K in 4 files. 10239K free.

   1. C:A       .ARC      2K : Z
Directory for A.ARC
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
NOTES.TXT            6     --       0%         6   1 Jan 24  12:00p  5f72
README.TXT           6     --       0%         6   1 Jan 24  12:00p  5a34
        ====  ========            ====  ========
Total      2        12              0%        12  


A.ARC:   1. C:NOTES   .TXT      2K : R  New name? memo.txt

A.ARC:   1. C:MEMO    .TXT      2K :  
A.ARC:   2. C:README  .TXT      2K : R  New name? sub\\readme.txt

A.ARC:   2. C:README  .TXT      2K :  

A.ARC:   1. C:MEMO    .TXT      2K : Z


   1. C:A       .ARC      2K :  
   2. C:MEMO    .TXT      2K :  
   3.  <SUB     \e[7m.\e[0m   >        :  

   1. C:A       .ARC      2K : 
% check
test "$(cat memo.txt)" = 'disk notes'
test "$(cat sub/readme.txt)" = 'disk readme'
test ! -e notes.txt
test ! -e readme.txt
