# 'E' deletes the tagged or the untagged files, with or without a question
# for each; entries marked processed ('#') count as untagged, directories
# are never selected, a read-only file is always asked about, and two
# selected entries in a row are both deleted.
% setup
for f in a b c e; do printf "$f" > $f.txt; done
head -c 5000 /dev/zero > c.txt
printf d > d.txt
chmod 444 d.txt
mkdir sub
% keys
Eq
ETa
ETq
 TT
ETn
   TYnone\r
EUy
yynY
EUnY
?
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   14K in 6 files. 10235K free.

   1. C:A       .TXT      2K : E
  Erase tagged or untagged files (T/U)? q
   1. C:A       .TXT      2K : E
  Erase tagged or untagged files (T/U)? T
  Do you wish to be prompted (Y/N/A)? a
   1. C:A       .TXT      2K : E
  Erase tagged or untagged files (T/U)? T
  Do you wish to be prompted (Y/N/A)? q
   1. C:A       .TXT      2K :  
   2. C:B       .TXT      2K : T  Tagged files =       2K (      1K).
   3. C:C       .TXT      6K : T  Tagged files =       8K (      6K).
   4. C:D       .\e[7mT\e[0mXT      2K : E
  Erase tagged or untagged files (T/U)? T
  Do you wish to be prompted (Y/N/A)? n
Deleting --> C:B       .TXT  
Deleting --> C:C       .TXT  

   4.  <SUB     \e[7m.\e[0m   >        :  

   1. C:A       .TXT      2K :  
   2. C:D       .\e[7mT\e[0mXT      2K :  
   3. C:E       .TXT      2K : T  Tagged files =       2K (      1K).
   4.  <SUB     \e[7m.\e[0m   >        : Y  Attributes to set (A,H,S,R or None)? none

Setting --> C: E       .TXT to none  

   4.  <SUB     \e[7m.\e[0m   >        : E
  Erase tagged or untagged files (T/U)? U
  Do you wish to be prompted (Y/N/A)? y
Deleting --> C:A       .TXT    Delete file? y
Deleting --> C:D       .TXT    Delete file? y\a  R/O. Delete? n
Deleting --> C:E       .TXT    Delete file? Y

   1. C:D       .\e[7mT\e[0mXT      2K : E
  Erase tagged or untagged files (T/U)? U
  Do you wish to be prompted (Y/N/A)? n
Deleting --> C:D       .TXT  \a  R/O. Delete? Y

   1.  <SUB     \e[7m.\e[0m   >        : ?
% skip 17 lines: the help screen, which core_help.t asserts

Current directory is C:\\
Drive C:????????.???   0K in 1 files. 10240K free.
  0  Tagged files =       0K (      0K).     63K used for memory buffer.

   1.  <SUB     \e[7m.\e[0m   >        : 
% check
test "$(ls)" = sub
