# 'J' with the worked example: 10 entries, entry 4 shown.
% setup
for i in 0 1 2 3 4 5 6 7 8 9; do printf x > f$i.txt; done
% keys
J4\rJ+5\rJ4\rJ+9\rJ4\rJ-5\rJ4\rJ0\rJ4\rJ25\rJ4\rJ-25\rJ\rJabc\rX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   20K in 10 files. 10239K free.

   1. C:F0      .TXT      2K : J  Number to jump to (or +rel) ? 4

   4. C:F3      .TXT      2K : J  Number to jump to (or +rel) ? +5

   9. C:F8      .TXT      2K : J  Number to jump to (or +rel) ? 4

   4. C:F3      .TXT      2K : J  Number to jump to (or +rel) ? +9

   3. C:F2      .TXT      2K : J  Number to jump to (or +rel) ? 4

   4. C:F3      .TXT      2K : J  Number to jump to (or +rel) ? -5

   9. C:F8      .TXT      2K : J  Number to jump to (or +rel) ? 4

   4. C:F3      .TXT      2K : J  Number to jump to (or +rel) ? 0

  10. C:F9      .TXT      2K : J  Number to jump to (or +rel) ? 4

   4. C:F3      .TXT      2K : J  Number to jump to (or +rel) ? 25

   5. C:F4      .TXT      2K : J  Number to jump to (or +rel) ? 4

   4. C:F3      .TXT      2K : J  Number to jump to (or +rel) ? -25

   4. C:F3      .TXT      2K : J  Number to jump to (or +rel) ? 

   4. C:F3      .TXT      2K : J  Number to jump to (or +rel) ? abc

  10. C:F9      .TXT      2K : X
