# A list name that has come to lead to another host name is refused by 'D'
# and 'R', and nothing is touched: an alias whose file is gone and whose
# text a new host name of that spelling now shows, and a host name of the
# form of an alias that is gone and whose text is now the alias of another
# name.
% setup
printf old > ABC~1.TXT
printf draft > 'Some Draft.txt'
% env
COMSPEC=/bin/bash
% keys
!rm ABC~1.TXT 'Some Draft.txt'; printf other > somedr~1.txt; printf b > ABC.TXT; printf a > abc.txt; exit\n
DyRNEW.TXT\r
 DyRNEW.TXT\r
X
% check
test "$(cat somedr~1.txt)" = other
test "$(cat ABC.TXT)" = b
test "$(cat abc.txt)" = a
test ! -e new.txt
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   4K in 2 files. 10239K free.

   1. C:ABC~1   .TXT      2K : !
Type EXIT to return to tolvane.

   1. C:ABC~1   .TXT      2K : D  Delete file? y\a
Can't erase ABC~1.TXT!

   1. C:ABC~1   .TXT      2K : R  New name? NEW.TXT
\a
  File cannot be renamed!
   1. C:ABC~1   .TXT      2K :  
   2. C:SOMEDR~1.TXT      2K : D  Delete file? y\a
Can't erase SOMEDR~1.TXT!

   2. C:SOMEDR~1.TXT      2K : R  New name? NEW.TXT
\a
  File cannot be renamed!
   2. C:SOMEDR~1.TXT      2K : X
