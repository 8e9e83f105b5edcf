# After 'L' with "..", 'F' with an empty answer finds the directory just
# left in the parent's list; a later plain answer replaces that pattern.
% setup
mkdir -p kids/alpha kids/alphabet kids/beta
printf x > kids/aaa.txt
printf x > kids/alpha/in.txt
% args
kids\alpha
% keys
L..\r
F\r
F\r
Fbe\r
L..\r
F\r
X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:KIDS    .      0K in 1 files. 10239K free.

   1.  <KIDS    \e[7m.\e[0m   >        : L  New drive/mask? ..

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   0K in 1 files. 10239K free.

   1.  <KIDS    \e[7m.\e[0m   >        : F  Find what? 

   1.  <KIDS    \e[7m.\e[0m   >        : F  Find what? 

   1.  <KIDS    \e[7m.\e[0m   >        : F  Find what? be

   1.  <KIDS    \e[7m.\e[0m   >        : L  New drive/mask? ..

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   0K in 1 files. 10239K free.

   1.  <KIDS    \e[7m.\e[0m   >        : F  Find what? 

   1.  <KIDS    \e[7m.\e[0m   >        : X
