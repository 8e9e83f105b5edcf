# 'L' to another mapped drive and back (each drive keeps its directory),
# 'S' on a drive with a set capacity, and an unmapped letter.
% env
TOLVANE_DRIVE_D=$ROOT/d
TOLVANE_DRIVE_D_SIZE=1440K
% setup
mkdir -p sub "$ROOT/d/games"
printf x > sub/in.txt
head -c 100000 /dev/zero > "$ROOT/d/games/big.bin"
% args
sub
% keys
LD:games\rLC:\rSD\rSq\rS9\rX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\SUB
Drive C:????????.???   2K in 3 files. 10239K free.

   1.  <.       \e[7m.\e[0m   >        : L  New drive/mask? D:games

TOLVANE 3 - Version 1.020  09/13/87

Current directory is D:\\GAMES
Drive D:????????.???   98K in 3 files. 1342K free.

   1.  <.       \e[7m.\e[0m   >        : L  New drive/mask? C:

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\SUB
Drive C:????????.???   2K in 3 files. 10239K free.

   1.  <.       \e[7m.\e[0m   >        : S  Which drive? D

1342K remaining on drive D:

   1.  <.       \e[7m.\e[0m   >        : S  Which drive? q
\a  Invalid drive.

   1.  <.       \e[7m.\e[0m   >        : S  Which drive? 9

   1.  <.       \e[7m.\e[0m   >        : X
