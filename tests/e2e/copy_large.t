# A host file above 4 GiB - 1 is listed at 4 GiB - 1 but copied whole.
% env
TOLVANE_DRIVE_C_SIZE=<unset>
% setup
avail=$(df -Pk . | awk 'NR==2 { print $4 }')
[ "$avail" -gt 12000000 ] || exit 77
mkdir out
truncate -s 4294968320 big.img
% keys
Cout\rX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   4194304K in 2 files. 83296452K free.

   1. C:BIG     .IMG 4194304K : C  Copy to (filespec)? out

   1. C:BIG     .IMG 4194304K : X
% check
test "$(stat -c %s out/big.img)" = 4294968320
rm -f out/big.img big.img
