# Stepping, wrapping both ways, the timestamp toggle and exit.
% setup
printf x > a.txt
head -c 3000 /dev/zero > b.dat
mkdir sub
touch -d '2026-12-22 13:05:00' a.txt b.dat sub
% keys
\r\r\rIBIX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   6K in 3 files. 10237K free.

   1. C:A       .TXT      2K : \r
   2. C:B       .DAT      4K : \r
   3.  <SUB     \e[7m.\e[0m   >        : \r

   1. C:A       .TXT      2K : I  Timestamps are On.
   1. C:A       .TXT      2K         1 .... 22 Dec 26   1:05p : B

   3.  <SUB     \e[7m.\e[0m   >                0 A... 22 Dec 26   1:05p : I
      Timestamps are Off.
   3.  <SUB     \e[7m.\e[0m   >        : X
