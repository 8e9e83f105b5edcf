# "--" ends the options: the word after it is the start argument even where
# it begins with '-', here a mask that names one file.
% setup
printf x > -03mar86
printf y > 03mar86
% args
--
-03MAR86
% keys
X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:-03MAR86.      2K in 1 files. 10239K free.

   1. C:-03MAR86.         2K : X
