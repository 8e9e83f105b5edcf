# No memory for the buffer at start-up: message 7 and status 1.
% env
TOLVANE_DOS_MEMORY=10
TOLVANE_EMS=off
% keys
X
% status
1
% screen
\a
Sorry - not enough memory

