# A list name is resolved on the host through case variants and aliases;
# 'D' removes exactly the file that the list shows under that name, and
# nothing when the name has come to lead to another file (here a case
# variant made by the shell after the scan). Emptying a directory removes
# every file of such groups.
% setup
printf upper > ABC.txt
printf lower > abc.txt
printf 2020 > 'Annual Report 2020.docx'
printf 2021 > 'Annual Report 2021.docx'
printf 2022 > 'Annual Report 2022.docx'
printf old > readme.txt
mkdir reports
printf upper > reports/ABC.txt
printf lower > reports/abc.txt
for y in 2020 2021 2022; do printf $y > "reports/Annual Report $y.docx"; done
% env
COMSPEC=/bin/bash
% keys
 Dy
 Dy
!printf new > README.TXT; exit\n
 Dy
 Dyy
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   12K in 7 files. 10239K free.

   1. C:ABC~1   .TXT      2K :  
   2. C:ABC~2   .TXT      2K : D  Delete file? y
   2. C:ANNUAL~1.DOC      2K :  
   3. C:ANNUAL~2.DOC      2K : D  Delete file? y
   3. C:ANNUAL~3.DOC      2K : !
Type EXIT to return to tolvane.

   3. C:ANNUAL~3.DOC      2K :  
   4. C:README  .TXT      2K : D  Delete file? y\a
Can't erase README.TXT!

   4. C:README  .TXT      2K :  
   5.  <REPORTS \e[7m.\e[0m   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? y
   1. C:ABC~1   .TXT      2K : 
% check
test "$(cat ABC.txt)" = upper
test ! -e abc.txt
test "$(cat 'Annual Report 2020.docx')" = 2020
test ! -e 'Annual Report 2021.docx'
test "$(cat 'Annual Report 2022.docx')" = 2022
test "$(cat readme.txt)" = old
test "$(cat README.TXT)" = new
test ! -e reports
