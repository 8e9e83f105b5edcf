# 1025 files: warning 18 and the first 1024; exactly 1024 would give none.
% setup
mkdir many
(cd many && seq -f 'f%04g' 1 1025 | xargs touch)
% args
many\\*.*
% keys
J0\rX
% screen
\a
Warning: Too many files in directory (> 1024 files).

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\MANY
Drive C:????????.???   0K in 1024 files. 10240K free.

   1.  <.       \e[7m.\e[0m   >        : J  Number to jump to (or +rel) ? 0

1024. C:F1022   .         0K : X
