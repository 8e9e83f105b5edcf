# A squeezed file is decoded on the fly. Viewing shows "Original filename"
# with the stored name, which counts as the first line of the screen, so the
# pause comes after 23 lines of text; printing prints only the decoded text.
# lines.tqt was made by this program's squeezer from 30 lines "\tline NN\n"
# (stored name LINES.TXT). evil.tqt is the same file with a stored name
# holding ESC, 9Bh (ESC once bit 7 is gone) and DEL: each shows as '?'.
% setup
{
printf '\x76\xff\x92\x43\x4c\x49\x4e\x45\x53\x2e\x54\x58\x54\x00\x11\x00\x02\x00'
printf '\x01\x00\x04\x00\x03\x00\x06\x00\x05\x00\x08\x00\x07\x00\x93\xff\x91\xff'
printf '\xf5\xff\x96\xff\x9a\xff\xdf\xff\x09\x00\xf6\xff\x0b\x00\x0a\x00\xce\xff'
printf '\xcd\xff\x0c\x00\xcf\xff\x0e\x00\x0d\x00\x10\x00\x0f\x00\xc6\xff\xcc\xff'
printf '\xc8\xff\xc7\xff\xca\xff\xc9\xff\xff\xfe\xcb\xff\x1f\x17\xdc\x47\x1f\x17'
printf '\xdc\x57\x1f\x17\xdc\xb3\x3e\x2e\xb8\x97\xfa\xb8\xe0\x5e\xe9\xe3\x82\x7b'
printf '\xad\x8f\x0b\xee\x41\x1f\x17\xdc\xa3\x3e\x2e\xb8\x27\x7d\x5c\xf0\x6c\x7d'
printf '\x5c\xf0\x1c\x7d\x5c\xf0\x5c\x7d\x5c\xf0\xcc\xfa\xb8\xe0\x59\xea\xe3\x82'
printf '\x67\xa5\x8f\x0b\x9e\xb5\x3e\x2e\x78\x06\x7d\x5c\xf0\x8c\xfa\xb8\xe0\x99'
printf '\xf4\x71\xc1\xbb\xf5\x71\xc1\x7b\xf4\x71\xc1\x7b\xf5\x71\xc1\x3b\xeb\xe3'
printf '\x82\x77\xa9\x8f\x0b\xde\x95\x3e\x2e\x78\xd7\xfa\xb8\xe0\x1d\xf4\x71\xc1'
printf '\x3b\xea\xe3\x82\x77\xd2\xc7\x05\xe7\xad\x05\x77\xff\x96\x5d\xb6\x1d\xc3'
printf '\x7a'
} > lines.tqt
{ head -c 4 lines.tqt; printf 'ev\x1bil\x9b2J\x7f\0'; tail -c +15 lines.tqt; } > evil.tqt
% env
TOLVANE_PRINTER=$ROOT/printed
% keys
V\e VL\eP
% check
{
  printf ' line 01\n'
  for i in $(seq -w 2 30); do printf '        line %s\n' $i; done
} > expected
cmp "$ROOT/printed" expected
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   4K in 2 files. 10239K free.

   1. C:EVIL    .TQT      2K : V
Original filename (ev?il?2J?)
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
 line 01
        line 02
        line 03
        line 04
        line 05
        line 06
        line 07
        line 08
        line 09
        line 10
        line 11
        line 12
        line 13
        line 14
        line 15
        line 16
        line 17
        line 18
        line 19
        line 20
        line 21
        line 22
        line 23
   1. C:EVIL    .TQT      2K :  
   2. C:LINES   .TQT      2K : V
Original filename (LINES.TXT)
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
 line 01
        line 02
        line 03
        line 04
        line 05
        line 06
        line 07
        line 08
        line 09
        line 10
        line 11
        line 12
        line 13
        line 14
        line 15
        line 16
        line 17
        line 18
        line 19
        line 20
        line 21
        line 22
        line 23
        line 24
   2. C:LINES   .TQT      2K : P

   2. C:LINES   .TQT      2K : 
