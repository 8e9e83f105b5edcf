# Tagging a 1-byte file adds 2K and 1K; "*.*" tags every file but the
# directories; "!" untags; untagging an untagged file still prints its line.
% setup
printf x > one.txt
head -c 5000 /dev/zero > big.dat
mkdir dir.txt
% keys
\r\rTT\rW*.*\rU\rW!*.TXT\rW!*.TXT\rW\r?X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   8K in 3 files. 10235K free.

   1. C:BIG     .DAT      6K : \r
   2.  <DIR     \e[7m.\e[0mTXT>        : \r
   3. C:ONE     .TXT      2K : T  Tagged files =       2K (      1K).

   1. C:BIG     .DAT      6K : T  Tagged files =       8K (      6K).
   2.  <DIR     \e[7m.\e[0mTXT>        : \r
   3. C:ONE     .TXT      2K :*W  Tag what? *.*

Tagging --> C: BIG     .DAT     Tagged files =       8K (      6K).
Tagging --> C: ONE     .TXT     Tagged files =       8K (      6K).

   3. C:ONE     .TXT      2K :*U  Tagged files =       6K (      5K).

   1. C:BIG     .DAT      6K :*\r
   2.  <DIR     \e[7m.\e[0mTXT>        : W  Tag what? !*.TXT

Untagging --> C: ONE     .TXT     Tagged files =       6K (      5K).

   2.  <DIR     \e[7m.\e[0mTXT>        : W  Tag what? !*.TXT

Untagging --> C: ONE     .TXT     Tagged files =       6K (      5K).

   2.  <DIR     \e[7m.\e[0mTXT>        : W  Tag what? 

   2.  <DIR     \e[7m.\e[0mTXT>        : ?
% skip 17 lines: the help screen, which core_help.t asserts

Current directory is C:\\
Drive C:????????.???   8K in 3 files. 10235K free.
  1  Tagged files =       6K (      5K).     63K used for memory buffer.

   2.  <DIR     \e[7m.\e[0mTXT>        : X
