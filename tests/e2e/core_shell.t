# '!' starts COMSPEC, which reads the lines that follow the key; the list
# comes back afterwards in the same directory.
% env
COMSPEC=/bin/bash
% setup
mkdir sub
printf x > sub/a.txt
% args
sub
% keys
\r\r!echo inside the shell; cd /; exit\nX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\SUB
Drive C:????????.???   2K in 3 files. 10239K free.

   1.  <.       \e[7m.\e[0m   >        : \r
   2.  <..      \e[7m.\e[0m   >        : \r
   3. C:A       .TXT      2K : !
Type EXIT to return to tolvane.
inside the shell

   3. C:A       .TXT      2K : X
