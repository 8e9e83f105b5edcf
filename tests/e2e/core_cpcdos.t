# OS "CPCDOS 4.1": '!' does nothing and reverse video uses ESC p / ESC q;
# the free space comes from the same host figure.
% env
OS=CPCDOS 4.1
COMSPEC=/bin/sh
% setup
printf x > a.txt
chmod a-w a.txt
% keys
!X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.

   1. C:A       .\epT\eqXT      2K : !
   1. C:A       .\epT\eqXT      2K : X
