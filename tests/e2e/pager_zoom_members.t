# In zoom mode 'V' shows a member's decoded text and 'P' prints it, for
# every method the arc peer writes: crunched (8), packed (3), squashed (9),
# squeezed (4) and stored (2). No "Original filename" line for a member,
# and viewing never reports a CRC. members.arc was written by arc 5.21
# ("arc a", then "arc aq" for squash.txt) from these files:
#   crunch.txt   "crunched line NN of the member\n", NN = 01..08
#   packed.txt   "packed: " and 60 z, a line feed
#   squash.txt   "squashed line NN of the member\n", NN = 01..08
#   squeeze.txt  300 letters of a skewed alphabet in lines of 50
#   stored.txt   "stored\tmember\xe1\x1f\n"
% setup
{
printf '\x1a\x08\x63\x72\x75\x6e\x63\x68\x2e\x74\x78\x74\x00\x5b\x00\x7d\x00\x00'
printf '\x00\xa6\x58\x05\x39\x01\xaa\xf8\x00\x00\x00\x0c\x63\xe4\xd4\x71\x33\x06'
printf '\x4d\x19\x32\x20\xd8\xa4\x71\x53\x06\x04\x8c\x18\x20\xde\x98\x01\x41\xc7'
printf '\x20\x88\x36\x65\xda\x88\x29\x23\x47\x41\xc0\x81\x05\x0f\x26\x5c\xd8\x10'
printf '\x86\x8c\x88\x13\x2b\x36\xc4\xa8\x91\xa3\x47\x81\x04\x0d\x22\x54\xc8\xd0'
printf '\xe1\x0c\x94\x14\x2d\xb2\xdc\xd8\xf1\x63\x4c\x91\x34\x4b\xd2\xc0\xa9\xf2'
printf '\x62\x46\x9e\x2f\x41\xca\x1c\x59\x13\x46\x0d\xa2\x3a\x8f\xba\xf4\x19\x72'
printf '\x26\x49\x87\x36\xa0\xae\x94\xda\x13\x66\x55\xa6\x25\x6f\x68\x35\xda\xb2'
printf '\xab\x52\xa0\x57\x61\xe0\x18\xbb\xd3\x25\x1a\x03\x70\x61\x63\x6b\x65\x64'
printf '\x2e\x74\x78\x74\x00\x5b\x00\x0c\x00\x00\x00\xa6\x58\x05\x39\x44\xdf\x45'
printf '\x00\x00\x00\x70\x61\x63\x6b\x65\x64\x3a\x20\x7a\x90\x3c\x0a\x1a\x09\x73'
printf '\x71\x75\x61\x73\x68\x2e\x74\x78\x74\x00\x00\x00\x7c\x00\x00\x00\xa6\x58'
printf '\x05\x39\x82\x8a\xf8\x00\x00\x00\x73\xe2\xd4\x09\x33\x07\x4d\x19\x32\x20'
printf '\xd8\xa4\x71\x53\x06\x04\x8c\x18\x20\xde\x98\x01\x41\xc7\x20\x88\x36\x65'
printf '\xda\x88\x29\x23\x47\x41\xc0\x81\x05\x0f\x26\x5c\xd8\x10\x86\x8c\x88\x13'
printf '\x2b\x36\xc4\xa8\x91\xa3\x47\x81\x04\x0d\x22\x54\xc8\xd0\xe1\x0c\x94\x14'
printf '\x2d\xb2\xdc\xd8\xf1\x63\x4c\x91\x34\x4b\xd2\xc0\xa9\xf2\x62\x46\x9e\x2f'
printf '\x41\xca\x1c\x59\x13\x46\x0d\xa2\x3a\x8f\xba\xf4\x19\x72\x26\x49\x87\x36'
printf '\xa0\xae\x94\xda\x13\x66\x55\xa6\x25\x6f\x68\x35\xda\xb2\xab\x52\xa0\x57'
printf '\x61\xe0\x18\xbb\xd3\x25\x1a\x04\x73\x71\x75\x65\x65\x7a\x65\x2e\x74\x78'
printf '\x74\x00\x00\xb6\x00\x00\x00\xa6\x58\x05\x39\x8a\x27\x32\x01\x00\x00\x0f'
printf '\x00\x02\x00\x01\x00\x9a\xff\x03\x00\x05\x00\x04\x00\x9e\xff\x8b\xff\x90'
printf '\xff\x06\x00\x08\x00\x07\x00\x0a\x00\x09\x00\x8c\xff\x6f\xff\x0b\x00\x8d'
printf '\xff\x96\xff\x91\xff\x97\xff\xfc\xff\xf5\xff\x0c\x00\x0e\x00\x0d\x00\xfb'
printf '\xff\xfa\xff\xf8\xff\xff\xfe\x29\xb6\x63\xeb\x5f\xeb\x77\x99\x85\xa9\xc7'
printf '\xd6\xab\x53\xc7\xd6\xa6\x1e\xb5\x40\x97\x2f\x8f\x85\x47\xb3\x8f\x62\xab'
printf '\xed\x6a\xe1\x4f\x5d\x86\xf0\x8d\x56\xfb\x07\xb0\x95\x71\xd2\x7d\x2d\xb6'
printf '\x52\xdf\xf5\x45\x72\xd8\x71\x4d\xbd\x5d\x6a\xdf\xc1\x9f\xe4\xdc\xe7\xca'
printf '\x27\x95\x8a\x62\xbb\x18\xee\x7a\x0c\x5f\x94\x37\xcd\x7c\x60\xb1\x3d\xdb'
printf '\x18\x86\xcb\x3d\xb6\x2f\x6c\x66\x74\xe5\xcd\xd6\x7c\x27\x9d\xfc\xc3\x02'
printf '\x31\x04\xbb\x62\xab\x94\x96\x71\xeb\xbd\x44\x57\x8b\xde\xd6\xdd\x63\x18'
printf '\x80\x1a\x02\x73\x74\x6f\x72\x65\x64\x2e\x74\x78\x74\x00\x00\x00\x10\x00'
printf '\x00\x00\xa6\x58\x05\x39\x7c\xcd\x10\x00\x00\x00\x73\x74\x6f\x72\x65\x64'
printf '\x09\x6d\x65\x6d\x62\x65\x72\xe1\x1f\x0a\x1a\x00'
} > members.arc
% env
TOLVANE_PRINTER=$ROOT/printed
% keys
ZV V V V V PZ
% check
for i in 01 02 03 04 05 06 07 08; do printf 'crunched line %s of the member\n' $i; done > expected
cmp "$ROOT/printed" expected
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.

   1. C:MEMBERS .ARC      2K : Z
Directory for MEMBERS.ARC
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
crunch.txt         248  Crunched   50%       125   6 May 24   7:08a  aa01
packed.txt          69   Packed    83%        12   6 May 24   7:08a  df44
squash.txt         248  Squashed   50%       124   6 May 24   7:08a  8a82
squeeze.txt        306  Squeezed   41%       182   6 May 24   7:08a  278a
stored.txt          16     --       0%        16   6 May 24   7:08a  cd7c
        ====  ========            ====  ========
Total      5       887             49%       459  


MEMBERS.ARC:   1. C:CRUNCH  .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
crunched line 01 of the member
crunched line 02 of the member
crunched line 03 of the member
crunched line 04 of the member
crunched line 05 of the member
crunched line 06 of the member
crunched line 07 of the member
crunched line 08 of the member

MEMBERS.ARC:   1. C:CRUNCH  .TXT      2K :  
MEMBERS.ARC:   2. C:PACKED  .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
packed: zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz

MEMBERS.ARC:   2. C:PACKED  .TXT      2K :  
MEMBERS.ARC:   3. C:SQUASH  .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
squashed line 01 of the member
squashed line 02 of the member
squashed line 03 of the member
squashed line 04 of the member
squashed line 05 of the member
squashed line 06 of the member
squashed line 07 of the member
squashed line 08 of the member

MEMBERS.ARC:   3. C:SQUASH  .TXT      2K :  
MEMBERS.ARC:   4. C:SQUEEZE .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
eoeeeaaanteeaettiehaereoeteeenoetsetreaeaaoeteseae
etoneenreertrhataseeeoaatoeaerttsetohsrteasaeeatta
reaeehiootneeaeeeooetatotaesoiretraeaoeteatooeatat
tteooiitaieeneooeeoeeseeeaeeeeeieteeeeeaesenheahta
aeeettteeeeraeiteeeteereahastoenhaaeanetsotsnteree
eeeeeeeretoeeeoeoeoaehiaeteteeostoeaesteaaetiteeee

MEMBERS.ARC:   4. C:SQUEEZE .TXT      2K :  
MEMBERS.ARC:   5. C:STORED  .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
stored   membera-

MEMBERS.ARC:   5. C:STORED  .TXT      2K :  

MEMBERS.ARC:   1. C:CRUNCH  .TXT      2K : P

MEMBERS.ARC:   1. C:CRUNCH  .TXT      2K : Z


   1. C:MEMBERS .ARC      2K : 
