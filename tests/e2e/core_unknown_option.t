# A word that begins with '-' and is no option is refused before anything
# is listed, with a pointer to the usage, and the status says so; the
# directory is not touched.
% setup
printf x > a.txt
% args
--bogus
% keys
TX
% screen
% stderr
tolvane: unknown option '--bogus'
Try 'tolvane --help'.
% status
2
% check
test "$(ls)" = a.txt
