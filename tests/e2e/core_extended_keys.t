# Arrow keys arrive as a zero byte and a scan code: Down steps, Up goes back,
# and no scan code ever runs as a command (Down is 0 + 'P', F1 is 0 + ';').
% setup
printf x > a.txt
printf y > b.txt
% keys
\x00P\x00H\x00;\x00KX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   4K in 2 files. 10239K free.

   1. C:A       .TXT      2K : 
   2. C:B       .TXT      2K : 
   1. C:A       .TXT      2K : 
   1. C:A       .TXT      2K : 
   1. C:A       .TXT      2K : X
