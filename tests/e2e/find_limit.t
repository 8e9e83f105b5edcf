# The directory table holds the start directory and 511 more slots:
# a tree of 510 subdirectories is searched whole; recording the 511th
# subdirectory ends the search with message 19 and no totals, and the
# next search starts with an empty table.
% setup
for top in full limit; do
    mkdir -p $top/e255/f
    (cd $top && mkdir d{001..254} e{001..254})
    printf x > $top/a.txt
    printf x > $top/e255/f/f.txt
done
mkdir limit/e255/f/g
printf x > limit/e255/f/g/never.txt
% keys
Ffull\\*.TXT\r
Flimit\\*.TXT\r
Ffull\\*.TXT\r
X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   0K in 2 files. 10239K free.

   1.  <FULL    \e[7m.\e[0m   >        : F  Find what? full\\*.TXT

Searching for "full\\*.TXT". Press ^S to pause, ^X to abort.
Found --> full\\A.TXT
Found --> full\\E255\\F\\F.TXT

510 directories searched, 2 files searched, 2 files found.

   1.  <FULL    \e[7m.\e[0m   >        : F  Find what? limit\\*.TXT

Searching for "limit\\*.TXT". Press ^S to pause, ^X to abort.
Found --> limit\\A.TXT
Found --> limit\\E255\\F\\F.TXT
\a
Sorry - too many directories (> 512)

   1.  <FULL    \e[7m.\e[0m   >        : F  Find what? full\\*.TXT

Searching for "full\\*.TXT". Press ^S to pause, ^X to abort.
Found --> full\\A.TXT
Found --> full\\E255\\F\\F.TXT

510 directories searched, 2 files searched, 2 files found.

   1.  <FULL    \e[7m.\e[0m   >        : X
