# The search waits after a screenful: before the 23rd match on the first
# screen (the "Searching" line counts), then after every 24 more. Any key
# goes on; Ctrl-X or Ctrl-C at the pause ends the search without a
# message or totals, and the next search runs normally.
% setup
mkdir many
for i in $(seq -w 1 50); do printf x > many/m$i.txt; done
% keys
F\\many\\*.*\r
 \x18
F\\many\\*.*\r
\x03
F\\many\\m5*.txt\r
X
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   0K in 1 files. 10239K free.

   1.  <MANY    \e[7m.\e[0m   >        : F  Find what? \\many\\*.*

Searching for "\\many\\*.*". Press ^S to pause, ^X to abort.
Found --> \\many\\M01.TXT
Found --> \\many\\M02.TXT
Found --> \\many\\M03.TXT
Found --> \\many\\M04.TXT
Found --> \\many\\M05.TXT
Found --> \\many\\M06.TXT
Found --> \\many\\M07.TXT
Found --> \\many\\M08.TXT
Found --> \\many\\M09.TXT
Found --> \\many\\M10.TXT
Found --> \\many\\M11.TXT
Found --> \\many\\M12.TXT
Found --> \\many\\M13.TXT
Found --> \\many\\M14.TXT
Found --> \\many\\M15.TXT
Found --> \\many\\M16.TXT
Found --> \\many\\M17.TXT
Found --> \\many\\M18.TXT
Found --> \\many\\M19.TXT
Found --> \\many\\M20.TXT
Found --> \\many\\M21.TXT
Found --> \\many\\M22.TXT
Press any key to continue search, ^X to abort.
Found --> \\many\\M23.TXT
Found --> \\many\\M24.TXT
Found --> \\many\\M25.TXT
Found --> \\many\\M26.TXT
Found --> \\many\\M27.TXT
Found --> \\many\\M28.TXT
Found --> \\many\\M29.TXT
Found --> \\many\\M30.TXT
Found --> \\many\\M31.TXT
Found --> \\many\\M32.TXT
Found --> \\many\\M33.TXT
Found --> \\many\\M34.TXT
Found --> \\many\\M35.TXT
Found --> \\many\\M36.TXT
Found --> \\many\\M37.TXT
Found --> \\many\\M38.TXT
Found --> \\many\\M39.TXT
Found --> \\many\\M40.TXT
Found --> \\many\\M41.TXT
Found --> \\many\\M42.TXT
Found --> \\many\\M43.TXT
Found --> \\many\\M44.TXT
Found --> \\many\\M45.TXT
Found --> \\many\\M46.TXT
Press any key to continue search, ^X to abort.
   1.  <MANY    \e[7m.\e[0m   >        : F  Find what? \\many\\*.*

Searching for "\\many\\*.*". Press ^S to pause, ^X to abort.
Found --> \\many\\M01.TXT
Found --> \\many\\M02.TXT
Found --> \\many\\M03.TXT
Found --> \\many\\M04.TXT
Found --> \\many\\M05.TXT
Found --> \\many\\M06.TXT
Found --> \\many\\M07.TXT
Found --> \\many\\M08.TXT
Found --> \\many\\M09.TXT
Found --> \\many\\M10.TXT
Found --> \\many\\M11.TXT
Found --> \\many\\M12.TXT
Found --> \\many\\M13.TXT
Found --> \\many\\M14.TXT
Found --> \\many\\M15.TXT
Found --> \\many\\M16.TXT
Found --> \\many\\M17.TXT
Found --> \\many\\M18.TXT
Found --> \\many\\M19.TXT
Found --> \\many\\M20.TXT
Found --> \\many\\M21.TXT
Found --> \\many\\M22.TXT
Press any key to continue search, ^X to abort.
   1.  <MANY    \e[7m.\e[0m   >        : F  Find what? \\many\\m5*.txt

Searching for "\\many\\m5*.txt". Press ^S to pause, ^X to abort.
Found --> \\many\\M50.TXT

0 directories searched, 50 files searched, 1 files found.

   1.  <MANY    \e[7m.\e[0m   >        : X
