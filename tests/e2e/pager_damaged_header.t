# A file that starts like a squeezed file but whose header is unusable is
# shown raw from its first byte. With a 64-byte memory buffer the input
# area is 64 bytes, and the header test of long.sq (a name field without
# its NUL) reads four chunks before it gives up, so the text must be read
# again from the start of the file, not from the input area.
% setup
{ printf 'v\xffAB'; head -c 200 /dev/zero | tr '\0' n; printf '\nTAIL\n'; } > long.sq
printf 'v\xffckNAME.TXT\0\0\0rest of file\n' > nodes0.sq
% env
TOLVANE_DOS_MEMORY=64
% keys
V V
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   4K in 2 files. 10239K free.

   1. C:LONG    .SQ       2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
v\x7fABnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
TAIL

   1. C:LONG    .SQ       2K :  
   2. C:NODES0  .SQ       2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
v\x7fckNAME.TXT\x00\x00\x00rest of file

   2. C:NODES0  .SQ       2K : 
