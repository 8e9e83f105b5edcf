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
% check
test "$(stat -c %s out/big.img)" = 4294968320
rm -f out/big.img big.img
