# The start-up argument: a directory, a mask, and an unmapped drive that
# reports message 9 and falls back to the current directory.
% setup
mkdir -p sub/deep
printf x > sub/one.bak
printf y > sub/two.txt
printf z > top.bak
% args
sub
% keys
\r\r\rL*.BAK\r\rL..\\*.BAK\rLq:\rX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\SUB
Drive C:????????.???   4K in 5 files. 10239K free.

   1.  <.       \e[7m.\e[0m   >        : \r
   2.  <..      \e[7m.\e[0m   >        : \r
   3.  <DEEP    \e[7m.\e[0m   >        : \r
   4. C:ONE     .BAK      2K : L  New drive/mask? *.BAK

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\SUB
Drive C:????????.BAK   2K in 1 files. 10239K free.

   1. C:ONE     .BAK      2K : \r

   1. C:ONE     .BAK      2K : L  New drive/mask? ..\\*.BAK

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\SUB
Drive C:????????.???   4K in 5 files. 10239K free.

   1.  <.       \e[7m.\e[0m   >        : L  New drive/mask? q:
\a  Invalid drive.

   1.  <.       \e[7m.\e[0m   >        : X
