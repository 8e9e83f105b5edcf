# Lines wider than line_width (80) count as more than one line toward the
# pause. The text starts at column -1, so the first line holds 81
# characters before it wraps; after a line feed a line holds 80, and a
# carriage return that finds column 80 counts a line of its own; tabs count
# the columns they fill. Counted lines:
#   81 a + LF              1    (first line of the text)
#   80 b + CR LF           2
#   80 c + LF              1
#   100 d + LF             2
#   162 e + LF             3    (wraps at the 81st and the 162nd)
#   10 tabs + LF           1    (80 columns)
#   10 tabs + x + LF       2
# 12 lines, so the pause comes after n01 .. n12; 'L' shows n13.
% setup
python3 - <<'PY'
with open("wide.txt", "wb") as f:
    f.write(b"a" * 81 + b"\n" + b"b" * 80 + b"\r\n" + b"c" * 80 + b"\n")
    f.write(b"d" * 100 + b"\n" + b"e" * 162 + b"\n")
    f.write(b"\t" * 10 + b"\n" + b"\t" * 10 + b"x\n")
    for i in range(1, 31):
        f.write(b"n%02d\n" % i)
PY
% keys
VL\e
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 1 files. 10239K free.

   1. C:WIDE    .TXT      2K : V
Press ^S to pause, ^X to abort, L for line, any key to go to next screen
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\r
cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc
dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd
eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee
                                                                                
                                                                                x
n01
n02
n03
n04
n05
n06
n07
n08
n09
n10
n11
n12
n13
   1. C:WIDE    .TXT      2K : 
