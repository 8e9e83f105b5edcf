# Aliases stay with their files for the whole run: when one file of an
# alias group goes, its siblings keep the aliases the list shows, so 'D'
# deletes them one after another and 'E' erases a tagged group whole, while
# the file the user did not reach stays. An aliased directory whose removal
# failed after its files went is still recognised: it is the same directory.
% setup
printf 2020 > 'Annual Report 2020.docx'
printf 'report 2021' > 'Annual Report 2021.docx'
printf 'the report of 2022' > 'Annual Report 2022.docx'
printf 'the report of the year 2023' > 'Annual Report 2023.docx'
printf 'the last report, 2024' > 'Annual Report 2024.docx'
touch -d '2024-01-01 10:00:00' 'Annual Report 2020.docx'
touch -d '2024-01-02 10:00:00' 'Annual Report 2021.docx'
touch -d '2024-01-03 10:00:00' 'Annual Report 2022.docx'
touch -d '2024-01-04 10:00:00' 'Annual Report 2023.docx'
touch -d '2024-01-05 10:00:00' 'Annual Report 2024.docx'
mkdir -p 'Program Files/inner'
printf f > 'Program Files/f.txt'
touch -d '2024-01-06 10:00:00' 'Program Files'
% keys
Dy
Dy
TT
ETn
 Dyy
Dy
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   10K in 6 files. 10239K free.

   1. C:ANNUAL~1.DOC      2K : D  Delete file? y
   1. C:ANNUAL~2.DOC      2K : D  Delete file? y
   1. C:ANNUAL~3.DOC      2K : T  Tagged files =       2K (      1K).
   2. C:ANNUAL~4.DOC      2K : T  Tagged files =       4K (      2K).
   3. C:ANNUAL~5.DOC      2K : E
  Erase tagged or untagged files (T/U)? T
  Do you wish to be prompted (Y/N/A)? n
Deleting --> C:ANNUAL~3.DOC  
Deleting --> C:ANNUAL~4.DOC  

   1. C:ANNUAL~5.DOC      2K :  
   2.  <PROGRA~1\e[7m.\e[0m   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? y\a
Can't erase INNER!

   2.  <PROGRA~1\e[7m.\e[0m   >        : D  Delete directory? y\a
Can't erase INNER!

   2.  <PROGRA~1\e[7m.\e[0m   >        : 
% check
for y in 2020 2021 2022 2023; do test ! -e "Annual Report $y.docx"; done
test "$(cat 'Annual Report 2024.docx')" = 'the last report, 2024'
test ! -e 'Program Files/f.txt'
test -d 'Program Files/inner'
