# A directory reached through a link out of the drive may be logged and
# read: 'M' copies its tagged files into the drive. Nothing in it is ever
# changed: 'E' and 'D' report each file they cannot erase, and it stays.
% setup
mkdir ../outside dest
printf 'from outside\r\n' > ../outside/far.txt
printf 'kept\r\n' > ../outside/kept.txt
ln -s "$ROOT/outside" lnk
% args
C:\\LNK
% keys
WFAR.TXT\r
M\\DEST\r
EUN
J3\rDYX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\LNK
Drive C:????????.???   4K in 4 files. 10240K free.

   1.  <.       \e[7m.\e[0m   >        : W  Tag what? FAR.TXT

Tagging --> C: FAR     .TXT     Tagged files =       2K (      1K).

   1.  <.       \e[7m.\e[0m   >        : M
  Copy to drive? \\DEST
Copying  --> C:FAR     .TXT to \\DEST\\FAR.TXT

   1.  <.       \e[7m.\e[0m   >        : E
  Erase tagged or untagged files (T/U)? U
  Do you wish to be prompted (Y/N/A)? N
Deleting --> C:FAR     .TXT  \a
Can't erase FAR.TXT!

Deleting --> C:KEPT    .TXT  \a
Can't erase KEPT.TXT!


   1.  <.       \e[7m.\e[0m   >        : J  Number to jump to (or +rel) ? 3

   3. C:FAR     .TXT      2K :#D  Delete file? Y\a
Can't erase FAR.TXT!

   3. C:FAR     .TXT      2K :#X
% check
[ "$(cat dest/far.txt)" = "$(printf 'from outside\r\n')" ]
[ -f ../outside/far.txt ] && [ -f ../outside/kept.txt ]
