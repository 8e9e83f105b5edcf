# A mask that matches nothing: "No files." on every pass, and only '?',
# 'L', 'S' and 'X' do anything.
% setup
printf x > a.txt
% args
*.XYZ
% keys
TDSc:\rL*.TXT\rX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.XYZ   0K in 0 files. 10239K free.

No files.T
No files.D
No files.S  Which drive? c:

10239K remaining on drive C:

No files.L  New drive/mask? *.TXT

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.TXT   2K in 1 files. 10239K free.

   1. C:A       .TXT      2K : X
