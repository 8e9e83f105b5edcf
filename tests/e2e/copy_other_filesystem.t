# A copy to a drive on another file system (a tmpfs), where the host cannot
# copy inside the kernel, goes through the memory buffer and arrives exact.
% setup
[ -d /dev/shm ] && [ -w /dev/shm ] || exit 77
d=$(mktemp -d /dev/shm/tolvane-e2e-XXXXXX)
ln -s "$d" "$ROOT/shm"
head -c 300000 /dev/urandom > data.bin
% env
TOLVANE_DRIVE_D=$ROOT/shm
% keys
CD:\rX
% check
cmp data.bin "$ROOT/shm/data.bin"
rm -rf "$(readlink "$ROOT/shm")"
