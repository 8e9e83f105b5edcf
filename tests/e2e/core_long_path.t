# A path much longer than DOS's 80 bytes is shown whole and works.
% setup
d=level_one_directory/level_two_directory/level_three_directory/level_four_directory/level_five
mkdir -p "$d"
printf x > "$d/end.txt"
% args
LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1
% keys
\r\rX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1\\LEVEL_~1
Drive C:????????.???   2K in 3 files. 10239K free.

   1.  <.       \e[7m.\e[0m   >        : \r
   2.  <..      \e[7m.\e[0m   >        : \r
   3. C:END     .TXT      2K : X
