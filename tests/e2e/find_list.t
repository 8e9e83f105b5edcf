# 'F' with a name and no path character moves within the list: a plain
# name matches every name that begins with it, Enter (or Esc) finds the
# next match after the shown entry, with no wrap to the top; a wildcard
# answer matches position by position. Before any pattern, Enter finds
# nothing.
% setup
for f in ab abc.txt abd.bak ab.dat x.bak zed.txt; do printf x > $f; done
mkdir abdir
% keys
F\r
Fab\r
F\r
F\r
F\e
F\r
F\r
F\r
F*.BAK\r
F\r
F\r
Fzz\r
F*.T?T\r
X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   12K in 7 files. 10239K free.

   1. C:AB      .         2K : F  Find what? 

   1. C:AB      .         2K : F  Find what? ab

   1. C:AB      .         2K : F  Find what? 

   2. C:AB      .DAT      2K : F  Find what? 

   3. C:ABC     .TXT      2K : F  Find what? 

   4. C:ABD     .BAK      2K : F  Find what? 

   5.  <ABDIR   \e[7m.\e[0m   >        : F  Find what? 

   5.  <ABDIR   \e[7m.\e[0m   >        : F  Find what? 

   5.  <ABDIR   \e[7m.\e[0m   >        : F  Find what? *.BAK

   4. C:ABD     .BAK      2K : F  Find what? 

   6. C:X       .BAK      2K : F  Find what? 

   6. C:X       .BAK      2K : F  Find what? zz

   6. C:X       .BAK      2K : F  Find what? *.T?T

   3. C:ABC     .TXT      2K : X
