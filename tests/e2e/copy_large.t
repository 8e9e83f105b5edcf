# A host file above 4 GiB - 1 is listed at 4 GiB - 1 but copied whole: the
# copy holds the source's marks at its start, across 2 GiB and 4 GiB, past
# 4 GiB and in its last bytes. The source is sparse, zeros between the marks.
% env
TOLVANE_DRIVE_C_SIZE=<unset>
% setup
# Room for the copy, which the kernel writes out whole, and 2 GiB to spare
# for the tests that run beside this one.
avail=$(df -Pk . | awk 'NR==2 { print $4 }')
if [ "$avail" -lt 6291456 ]; then echo "less than 6 GiB free here for a copy of 4 GiB" >&2; exit 77; fi
mkdir out
truncate -s 4294968320 big.img
printf '%s\n' 0:first 2147483644:across2G 4294967292:across4G 4294967808:past4G 4294968312:lastbyte > "$ROOT/marks"
while IFS=: read -r at mark; do
  printf %s "$mark" | dd of=big.img bs=1 seek="$at" conv=notrunc status=none
done < "$ROOT/marks"
% keys
Cout\rX
% check
test "$(stat -c %s out/big.img)" = 4294968320
while IFS=: read -r at mark; do
  got=$(dd if=out/big.img bs=1 skip="$at" count=${#mark} status=none | od -An -c | tr -s ' ')
  test "$got" = "$(printf %s "$mark" | od -An -c | tr -s ' ')" || { echo "the copy holds$got at byte $at, not $mark" >&2; exit 1; }
done < "$ROOT/marks"
rm -f out/big.img big.img
