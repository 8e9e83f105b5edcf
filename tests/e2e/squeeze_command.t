# 'Q': squeeze the tagged files into a directory, then unsqueeze them back
# into another; the round trip gives the same bytes and the stored date.
# A file that would not grow smaller is copied unchanged; an answer other
# than S or U does nothing.
% setup
mkdir sq back
head -c 150 /dev/zero | tr '\0' 'A' > a.txt
seq 1 3000 > numbers.txt
printf 'xyz' > tiny.txt
touch -d '1999-12-31 23:58:00' a.txt numbers.txt tiny.txt
% keys
T\rT\rTQX
QSsq\r
Lsq\r
W*.*\rQU..\\back\r
L..\\back\r
X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   18K in 5 files. 10226K free.

   1. C:A       .TXT      2K : T  Tagged files =       2K (      1K).
   2.  <BACK    \e[7m.\e[0m   >        : \r
   3. C:NUMBERS .TXT     14K : T  Tagged files =      16K (     15K).
   4.  <SQ      \e[7m.\e[0m   >        : \r
   5. C:TINY    .TXT      2K : T  Tagged files =      18K (     16K).

   1. C:A       .TXT      2K :*Q  Squeeze or Unsqueeze? X
   1. C:A       .TXT      2K :*Q  Squeeze or Unsqueeze? S
  Copy to drive? sq
SQ/USQ  --> C:A       .TXT to sq Scanning...\b\b\b\b\b\b\b\b\b\b\bAnalyzing...\b\b\b\b\b\b\b\b\b\b\b\b\b(A.TQT)         117% reduction
SQ/USQ  --> C:NUMBERS .TXT to sq Scanning...\b\b\b\b\b\b\b\b\b\b\bAnalyzing...\b\b\b\b\b\b\b\b\b\b\b\b\b(NUMBERS.TQT)   57% reduction
SQ/USQ  --> C:TINY    .TXT to sq Scanning...\b\b\b\b\b\b\b\b\b\b\bAnalyzing...\b\b\b\b\b\b\b\b\b\b\b\b\b               

   1. C:A       .TXT      2K :#L  New drive/mask? sq

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\SQ
Drive C:????????.???   10K in 5 files. 10220K free.

   1.  <.       \e[7m.\e[0m   >        : W  Tag what? *.*

Tagging --> C: A       .TQT     Tagged files =       2K (      1K).
Tagging --> C: NUMBERS .TQT     Tagged files =       8K (      7K).
Tagging --> C: TINY    .TXT     Tagged files =      10K (      8K).

   1.  <.       \e[7m.\e[0m   >        : Q  Squeeze or Unsqueeze? U
  Copy to drive? ..\\back
SQ/USQ  --> C:A       .TQT to ..\\back(A.TXT)
SQ/USQ  --> C:NUMBERS .TQT to ..\\back(NUMBERS.TXT)
SQ/USQ  --> C:TINY    .TXT to ..\\back

   1.  <.       \e[7m.\e[0m   >        : L  New drive/mask? ..\\back

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\BACK
Drive C:????????.???   18K in 5 files. 10206K free.

   1.  <.       \e[7m.\e[0m   >        : X
% check
cmp back/a.txt a.txt
cmp back/numbers.txt numbers.txt
cmp back/tiny.txt tiny.txt
cmp sq/tiny.txt tiny.txt
test "$(date -u -r back/numbers.txt '+%Y-%m-%d %H:%M')" = "1999-12-31 23:58"
test "$(ls sq | sort | tr '\n' ' ')" = "a.tqt numbers.tqt tiny.txt "
