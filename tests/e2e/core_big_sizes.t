# Free space above 32 MB and a 200 MB file show their real values.
% env
TOLVANE_DRIVE_C_SIZE=300M
% setup
truncate -s 200000000 big.img
% keys
X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   195314K in 1 files. 111887K free.

   1. C:BIG     .IMG 195314K : X
