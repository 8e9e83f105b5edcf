# An EMS mapping that fails with 8Ah ends the program with message 22 and status 1.
% env
TOLVANE_EMS_FAIL=44:8A
% setup
printf x > a.txt
% keys
X
% status
1
% screen
\a
EMS Error, code = 8aH. Program aborted.

