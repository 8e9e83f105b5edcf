# 'D' on directories: always asked; an empty one goes at once; one with
# files (hidden and system ones too) is emptied after a second question and
# then removed; one holding a subdirectory loses its files but stays, with
# the subdirectory named and untouched (and without the second question
# when it holds no files); one holding something the listing does not
# show (a FIFO) keeps it and stays; "." and ".." are refused.
% setup
mkdir empty full hidonly nested nested/inner onlysub onlysub/inner2
printf a > full/a.txt
printf b > full/b.txt
printf h > full/.hidden
printf s > full/sys.dat
setfattr -n user.DOSATTRIB -v '"0x24"' full/sys.dat
printf h > hidonly/h.dat
setfattr -n user.DOSATTRIB -v '"0x22"' hidonly/h.dat
printf f > nested/f.txt
printf d > nested/inner/deep.txt
mkdir fifodir
printf f > fifodir/f.txt
mkfifo fifodir/pipe
% keys
Dy
Dyy 
DnDynDyy
Dyy
Dyy
 Dy
Lnested\r
D D Dyn
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   0K in 6 files. 10239K free.

   1.  <EMPTY   \e[7m.\e[0m   >        : D  Delete directory? y
   1.  <FIFODIR \e[7m.\e[0m   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? y\a
Can't erase FIFODIR!

   1.  <FIFODIR \e[7m.\e[0m   >        :  
   2.  <FULL    \e[7m.\e[0m   >        : D  Delete directory? n
   2.  <FULL    \e[7m.\e[0m   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? n
   2.  <FULL    \e[7m.\e[0m   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? y
   2.  <HIDONLY \e[7m.\e[0m   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? y
   2.  <NESTED  \e[7m.\e[0m   >        : D  Delete directory? y
\aDirectory contains files. Delete all files? y\a
Can't erase INNER!

   2.  <NESTED  \e[7m.\e[0m   >        :  
   3.  <ONLYSUB \e[7m.\e[0m   >        : D  Delete directory? y\a
Can't erase INNER2!

   3.  <ONLYSUB \e[7m.\e[0m   >        : L  New drive/mask? nested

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
test -d onlysub/inner2
test ! -e fifodir/f.txt
test -p fifodir/pipe
