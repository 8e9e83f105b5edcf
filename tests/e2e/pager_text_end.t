# The text filter: bit 7 is stripped before any test, 1Fh (also 9Fh) shows
# as '-', a tab runs to the next multiple of 8 (one space at the very start
# of the text, where the column is -1), and the text ends at the first
# Ctrl-Z, or at 9Ah, which is Ctrl-Z once bit 7 is gone, even when the file
# goes on.
% setup
printf '\tfirst\n\tsecond\nab\tc\n\xc8\xe9 bit7\ndash\x1fhere x\x9fy\r\nend\x1ahidden text\n' > a.txt
printf 'before\x9aafter\n' > b.txt
% keys
V V
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   4K in 2 files. 10239K free.

   1. C:A       .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
 first
        second
ab      c
Hi bit7
dash-here x-y\r
end
   1. C:A       .TXT      2K :  
   2. C:B       .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
before
   2. C:B       .TXT      2K : 
