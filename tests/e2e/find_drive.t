# A search on another drive: "D:" alone starts in D:'s current directory,
# "D:\" in its root. Afterwards the logged drive and directory are current
# again ('C' copies into them) and D: keeps its own current directory.
% env
TOLVANE_DRIVE_D=$ROOT/d
TOLVANE_DRIVE_D_SIZE=1M
% setup
mkdir -p sub "$ROOT/d/games/save" "$ROOT/d/tools"
printf x > sub/in.txt
printf 1 > "$ROOT/d/games/game.bin"
printf 2 > "$ROOT/d/games/save/slot.bin"
printf 3 > "$ROOT/d/tools/tool.bin"
printf 4 > "$ROOT/d/top.bin"
% args
sub
% keys
LD:games\r
LC:\r
FD:*.BIN\r
FD:\\*.BIN\r
\r\r
Ccopy.txt\r
LD:\r
X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\SUB
Drive C:????????.???   2K in 3 files. 10239K free.

   1.  <.       \e[7m.\e[0m   >        : L  New drive/mask? D:games

TOLVANE 3 - Version 1.020  09/13/87

Current directory is D:\\GAMES
Drive D:????????.???   2K in 4 files. 1023K free.

   1.  <.       \e[7m.\e[0m   >        : L  New drive/mask? C:

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\SUB
Drive C:????????.???   2K in 3 files. 10239K free.

   1.  <.       \e[7m.\e[0m   >        : F  Find what? D:*.BIN

Searching for "D:*.BIN". Press ^S to pause, ^X to abort.
Found --> D:GAME.BIN
Found --> D:SAVE\\SLOT.BIN

1 directories searched, 2 files searched, 2 files found.

   1.  <.       \e[7m.\e[0m   >        : F  Find what? D:\\*.BIN

Searching for "D:\\*.BIN". Press ^S to pause, ^X to abort.
Found --> D:\\TOP.BIN
Found --> D:\\GAMES\\GAME.BIN
Found --> D:\\GAMES\\SAVE\\SLOT.BIN
Found --> D:\\TOOLS\\TOOL.BIN

3 directories searched, 4 files searched, 4 files found.

   1.  <.       \e[7m.\e[0m   >        : \r
   2.  <..      \e[7m.\e[0m   >        : \r
   3. C:IN      .TXT      2K : C  Copy to (filespec)? copy.txt

   3. C:COPY    .TXT      2K : L  New drive/mask? D:

TOLVANE 3 - Version 1.020  09/13/87

Current directory is D:\\GAMES
Drive D:????????.???   2K in 4 files. 1023K free.

   1.  <.       \e[7m.\e[0m   >        : X
% check
test -f sub/copy.txt
