# Directories far below the root, past the host's 4,096-byte limit on a
# path text: the start argument and 'Z' reach them like any other, and the
# file at the bottom is listed and can be viewed.
% setup
n=$(printf 'level_%0190d' 0)
for i in $(seq 1 23); do mkdir "$n"; cd "$n"; done
mkdir "$n"
printf 'at the bottom\r\n' > "$n/end.txt"
% args
LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1
% keys
J3\rZJ3\rVX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1
Drive C:????????.???   0K in 3 files. 10239K free.

   1.  <.       \e[7m.\e[0m   >        : J  Number to jump to (or +rel) ? 3

   3.  <LEVEL_~1\e[7m.\e[0m   >        : Z


TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1
Drive C:????????.???   2K in 3 files. 10239K free.

   1.  <.       \e[7m.\e[0m   >        : J  Number to jump to (or +rel) ? 3

   3. C:END     .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
at the bottom\r

   3. C:END     .TXT      2K : X
