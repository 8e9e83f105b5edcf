# Zooming into an archive made by the arc peer: the listing, the members
# as entries (with timestamps), and 'Z' bringing the directory back with its
# tags and totals; 'D', 'E', 'L', 'Q' and 'Y' do nothing while zoomed.
% needs
arc
% setup
seq 1 2000 > numbers.txt
printf 'hello world\n' > hello.txt
head -c 3000 /dev/zero > zeros.dat
printf 'abcdefghijklmnopqrstuvwxyz0123456789' > stored.bin
touch -d '1994-07-01 14:30:00' numbers.txt hello.txt zeros.dat stored.bin
arc a data.arc numbers.txt hello.txt zeros.dat stored.bin >/dev/null
touch -d '1994-07-02 09:00:00' data.arc
rm numbers.txt zeros.dat stored.bin
% keys
T\rZ\rTIDELQY\rIZ?X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   6K in 2 files. 10236K free.

   1. C:DATA    .ARC      4K : T  Tagged files =       4K (      4K).
   2. C:HELLO   .TXT      2K : \r

   1. C:DATA    .ARC      4K :*Z
Directory for DATA.ARC
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
hello.txt           12     --       0%        12   1 Jul 94   2:30p  9778
numbers.txt       8893  Squeezed   58%      3812   1 Jul 94   2:30p  bb31
stored.bin          36     --       0%        36   1 Jul 94   2:30p  2d54
zeros.dat         3000  Crunched  100%        17   1 Jul 94   2:30p  0000
        ====  ========            ====  ========
Total      4     11941             68%      3877  


DATA.ARC:   1. C:HELLO   .TXT      2K : \r
DATA.ARC:   2. C:NUMBERS .TXT     10K : T  Tagged files =      10K (      9K).
DATA.ARC:   3. C:STORED  .BIN      2K : I  Timestamps are On.
DATA.ARC:   3. C:STORED  .BIN      2K        36 C=2   1 Jul 94   2:30p : D
    
DATA.ARC:   3. C:STORED  .BIN      2K        36 C=2   1 Jul 94   2:30p : E
    
DATA.ARC:   3. C:STORED  .BIN      2K        36 C=2   1 Jul 94   2:30p : L
    
DATA.ARC:   3. C:STORED  .BIN      2K        36 C=2   1 Jul 94   2:30p : Q
    
DATA.ARC:   3. C:STORED  .BIN      2K        36 C=2   1 Jul 94   2:30p : Y
    
DATA.ARC:   3. C:STORED  .BIN      2K        36 C=2   1 Jul 94   2:30p : \r
DATA.ARC:   4. C:ZEROS   .DAT      4K      3000 C=8   1 Jul 94   2:30p : I
      Timestamps are Off.
DATA.ARC:   4. C:ZEROS   .DAT      4K : Z


   1. C:DATA    .ARC      4K :*?
% skip 17 lines: the help screen, which core_help.t asserts

Current directory is C:\\
Drive C:????????.???   6K in 2 files. 10236K free.
  1  Tagged files =       4K (      4K).     63K used for memory buffer.

   1. C:DATA    .ARC      4K :*X
