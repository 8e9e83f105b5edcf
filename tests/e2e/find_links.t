# The tree search never follows a link to a directory, wherever it leads:
# here a link to a sibling directory, whose files are found once, in their
# own place. A link to a file is searched as the file it points to.
% setup
mkdir -p docs/old music
printf a > docs/a.txt
printf b > docs/old/b.txt
printf m > music/m.txt
ln -s ../music docs/tunes
ln -s ../docs music/papers
ln -s music/m.txt mlink.txt
% keys
F\\*.TXT\r
Fmusic\\\r
X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 3 files. 10239K free.

   1.  <DOCS    \e[7m.\e[0m   >        : F  Find what? \\*.TXT

Searching for "\\*.TXT". Press ^S to pause, ^X to abort.
Found --> \\MLINK.TXT
Found --> \\DOCS\\A.TXT
Found --> \\DOCS\\OLD\\B.TXT
Found --> \\MUSIC\\M.TXT

3 directories searched, 4 files searched, 4 files found.

   1.  <DOCS    \e[7m.\e[0m   >        : F  Find what? music\\

Searching for "music\\". Press ^S to pause, ^X to abort.
Found --> music\\M.TXT

0 directories searched, 1 files searched, 1 files found.

   1.  <DOCS    \e[7m.\e[0m   >        : X
