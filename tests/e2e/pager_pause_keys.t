# The pause after 24 lines below the header line, and the keys at a pause:
# 'L' or 'l' one more line, an abort key (Esc, x, X, Ctrl-X, Ctrl-C) ends the
# text, any other key (Enter, q) shows the next 24 lines. Six views of one
# 60-line file, each ended differently; the next entry line follows at once.
% setup
for i in $(seq -w 1 60); do echo "text line $i"; done > lines.txt
% keys
V\e
VL\x18
Vllx
V\rX
Vq\x03
Vqq
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.

   1. C:LINES   .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
text line 01
text line 02
text line 03
text line 04
text line 05
text line 06
text line 07
text line 08
text line 09
text line 10
text line 11
text line 12
text line 13
text line 14
text line 15
text line 16
text line 17
text line 18
text line 19
text line 20
text line 21
text line 22
text line 23
text line 24
   1. C:LINES   .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
text line 01
text line 02
text line 03
text line 04
text line 05
text line 06
text line 07
text line 08
text line 09
text line 10
text line 11
text line 12
text line 13
text line 14
text line 15
text line 16
text line 17
text line 18
text line 19
text line 20
text line 21
text line 22
text line 23
text line 24
text line 25
   1. C:LINES   .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
text line 01
text line 02
text line 03
text line 04
text line 05
text line 06
text line 07
text line 08
text line 09
text line 10
text line 11
text line 12
text line 13
text line 14
text line 15
text line 16
text line 17
text line 18
text line 19
text line 20
text line 21
text line 22
text line 23
text line 24
text line 25
text line 26
   1. C:LINES   .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
text line 01
text line 02
text line 03
text line 04
text line 05
text line 06
text line 07
text line 08
text line 09
text line 10
text line 11
text line 12
text line 13
text line 14
text line 15
text line 16
text line 17
text line 18
text line 19
text line 20
text line 21
text line 22
text line 23
text line 24
text line 25
text line 26
text line 27
text line 28
text line 29
text line 30
text line 31
text line 32
text line 33
text line 34
text line 35
text line 36
text line 37
text line 38
text line 39
text line 40
text line 41
text line 42
text line 43
text line 44
text line 45
text line 46
text line 47
text line 48
   1. C:LINES   .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
text line 01
text line 02
text line 03
text line 04
text line 05
text line 06
text line 07
text line 08
text line 09
text line 10
text line 11
text line 12
text line 13
text line 14
text line 15
text line 16
text line 17
text line 18
text line 19
text line 20
text line 21
text line 22
text line 23
text line 24
text line 25
text line 26
text line 27
text line 28
text line 29
text line 30
text line 31
text line 32
text line 33
text line 34
text line 35
text line 36
text line 37
text line 38
text line 39
text line 40
text line 41
text line 42
text line 43
text line 44
text line 45
text line 46
text line 47
text line 48
   1. C:LINES   .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
text line 01
text line 02
text line 03
text line 04
text line 05
text line 06
text line 07
text line 08
text line 09
text line 10
text line 11
text line 12
text line 13
text line 14
text line 15
text line 16
text line 17
text line 18
text line 19
text line 20
text line 21
text line 22
text line 23
text line 24
text line 25
text line 26
text line 27
text line 28
text line 29
text line 30
text line 31
text line 32
text line 33
text line 34
text line 35
text line 36
text line 37
text line 38
text line 39
text line 40
text line 41
text line 42
text line 43
text line 44
text line 45
text line 46
text line 47
text line 48
text line 49
text line 50
text line 51
text line 52
text line 53
text line 54
text line 55
text line 56
text line 57
text line 58
text line 59
text line 60

   1. C:LINES   .TXT      2K : 
