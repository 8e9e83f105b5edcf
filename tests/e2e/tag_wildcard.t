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
\e[H\e[2J\r\t\t       Tolvane 3 Version 1.020  09/13/87\r
\r
  - Utility -\t\t\t\t   - File functions -\r
?\tThis help screen\t\t B\tMove back one file\r
!\tEscape to DOS\t\t\t C\tCopy current file\r
.\tCreate new directory\t\t D\tDelete current file/directory\r
I\tTimestamp display toggle\t F\tFind file/directory\r
L\tLog to new disk/directory\t J\tJump to file number\r
S\tCheck remaining space\t\t R\tRename file/directory\r
X\tExit to DOS\t\t\t V\tView file\r
Z\tZoom into archive/directory      P\tPrint file\r
\r
\t\t\t      - Mass operations -\r
A\tRetag files\t\t\t E\tErase tagged/untagged files\r
T\tTag current file\t\t M\tMass copy tagged files\r
U\tUntag current file\t\t Q\tSqueeze/Unsqueeze tagged files\r
W\tWildcard tag files\t\t Y\tSet attributes on tagged files\r

Current directory is C:\\
Drive C:????????.???   8K in 3 files. 10235K free.
  1  Tagged files =       6K (      5K).     63K used for memory buffer.

   2.  <DIR     \e[7m.\e[0mTXT>        : X
