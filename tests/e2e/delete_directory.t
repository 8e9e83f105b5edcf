# 'D' on directories: always asked; an empty one goes at once; one with
# files (hidden and system ones too) is emptied after a second question and
# then removed; one holding a subdirectory loses its files but stays, with
# the subdirectory named and untouched; "." and ".." are refused.
% setup
mkdir empty full hidonly nested nested/inner
printf a > full/a.txt
printf b > full/b.txt
printf h > full/.hidden
printf s > full/sys.dat
setfattr -n user.DOSATTRIB -v '"0x24"' full/sys.dat
printf h > hidonly/h.dat
setfattr -n user.DOSATTRIB -v '"0x22"' hidonly/h.dat
printf f > nested/f.txt
printf d > nested/inner/deep.txt
% keys
Dy
DnDynDyy
Dyy
Dyy
Lnested\r
D D Dyn
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   0K in 4 files. 10239K free.

   1.  <EMPTY   \e[7m.\e[0m   >        : D  Delete directory? y
   1.  <FULL    \e[7m.\e[0m   >        : D  Delete directory? n
   1.  <FULL    \e[7m.\e[0m   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? n
   1.  <FULL    \e[7m.\e[0m   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? y
   1.  <HIDONLY \e[7m.\e[0m   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? y
   1.  <NESTED  \e[7m.\e[0m   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? y\a
Can't erase INNER!

   1.  <NESTED  \e[7m.\e[0m   >        : L  New drive/mask? nested

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\NESTED
Drive C:????????.???   0K in 3 files. 10239K free.

   1.  <.       \e[7m.\e[0m   >        : D\a
Can't erase . or ..!

   1.  <.       \e[7m.\e[0m   >        :  
   2.  <..      \e[7m.\e[0m   >        : D\a
Can't erase . or ..!

   2.  <..      \e[7m.\e[0m   >        :  
   3.  <INNER   \e[7m.\e[0m   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? n
   3.  <INNER   \e[7m.\e[0m   >        : 
% check
test ! -e empty
test ! -e full
test ! -e hidonly
test -d nested
test ! -e nested/f.txt
test "$(cat nested/inner/deep.txt)" = d
