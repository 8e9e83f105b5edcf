# Settings the program cannot use are each named on one line of standard
# error and ignored: the program starts as if they were not set.
% setup
printf x > a.txt
% env
TOLVANE_DRIVE_1=/
TOLVANE_DOS_MEMORY=lots
TOLVANE_EMS=bogus
TOLVANE_EMS_FAIL=44-8A
% keys
X
% stderr
tolvane: TOLVANE_DRIVE_1: not a drive letter (A to Z); ignored
tolvane: TOLVANE_DOS_MEMORY=lots: not a number of bytes; ignored
tolvane: TOLVANE_EMS=bogus: not on or off; ignored
tolvane: TOLVANE_EMS_FAIL=44-8A: expected <function hex>:<status hex>; ignored
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.

   1. C:A       .TXT      2K : X
