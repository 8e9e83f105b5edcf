# Without COMSPEC the default "command" starts $SHELL; with OS set to
# "CPCDOS 4.1" the shell escape does nothing.
% env
COMSPEC=<unset>
SHELL=/bin/bash
% setup
printf x > a.txt
% keys
!echo default shell\nX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.

   1. C:A       .TXT      2K : !
Type EXIT to return to tolvane.
default shell

   1. C:A       .TXT      2K : 
