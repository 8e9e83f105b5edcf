# When one file of an alias group goes, the host may give its siblings'
# aliases to other files (ANNUAL~2.DOC now names the 2022 report). A list
# name that has passed to another file, or to none, deletes nothing: 'D'
# reports it, and every file stays that the user did not reach. An aliased
# directory whose removal failed after its files went is still recognised
# by its new time stamp.
% setup
printf 2020 > 'Annual Report 2020.docx'
printf 'report 2021' > 'Annual Report 2021.docx'
printf 'the report of 2022' > 'Annual Report 2022.docx'
touch -d '2024-01-01 10:00:00' 'Annual Report 2020.docx'
touch -d '2024-01-02 10:00:00' 'Annual Report 2021.docx'
touch -d '2024-01-03 10:00:00' 'Annual Report 2022.docx'
mkdir -p 'Program Files/inner'
printf f > 'Program Files/f.txt'
touch -d '2024-01-04 10:00:00' 'Program Files'
% keys
Dy
Dy
  Dyy
Dy
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   6K in 4 files. 10239K free.

   1. C:ANNUAL~1.DOC      2K : D  Delete file? y
   1. C:ANNUAL~2.DOC      2K : D  Delete file? y\a
Can't erase ANNUAL~2.DOC!

   1. C:ANNUAL~2.DOC      2K :  
   2. C:ANNUAL~3.DOC      2K :  
   3.  <PROGRA~1\e[7m.\e[0m   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? y\a
Can't erase INNER!

   3.  <PROGRA~1\e[7m.\e[0m   >        : D  Delete directory? y\a
Can't erase INNER!

   3.  <PROGRA~1\e[7m.\e[0m   >        : 
% check
test ! -e 'Annual Report 2020.docx'
test "$(cat 'Annual Report 2021.docx')" = 'report 2021'
test "$(cat 'Annual Report 2022.docx')" = 'the report of 2022'
test ! -e 'Program Files/f.txt'
test -d 'Program Files/inner'
