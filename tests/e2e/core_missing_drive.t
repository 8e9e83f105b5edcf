# A drive mapped to a directory that does not exist is a start-up error:
# one line naming the variable and the directory, exit status 1, nothing
# on the screen.
% env
TOLVANE_DRIVE_A=$ROOT/nowhere
% keys
X
% stderr
tolvane: TOLVANE_DRIVE_A=$ROOT/nowhere: no such directory
% status
1
% screen

