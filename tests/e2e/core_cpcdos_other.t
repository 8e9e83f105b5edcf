# Another Concurrent PC DOS version switches the console sequences only:
# the shell escape still works.
% env
OS=CPCDOS 6.0
COMSPEC=/bin/bash
% setup
mkdir d
% keys
\r!exit\nX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   0K in 1 files. 10240K free.

   1.  <D       \ep.\eq   >        : \r

   1.  <D       \ep.\eq   >        : !
Type EXIT to return to tolvane.

   1.  <D       \ep.\eq   >        : X
