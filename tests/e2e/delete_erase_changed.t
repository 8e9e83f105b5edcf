# 'E' without questions takes each file with the name and attributes the
# list shows, and the files changed since the list was read are handled as
# they are now: one made read-only is asked about, one replaced by a
# directory or by a link to a directory is kept, an alias whose file was
# renamed away and whose text a new file now shows leaves that file alone,
# a file replaced by a link to a file goes as a link, and the rest go.
% setup
for f in a ro dir dlink flink z; do printf "$f" > $f.txt; done
printf draft > 'Some Draft.txt'
mkdir -p $ROOT/outside/d
printf outside > $ROOT/outside/f.txt
% env
COMSPEC=/bin/bash
% keys
!chmod 444 ro.txt; rm dir.txt dlink.txt flink.txt; mkdir dir.txt; ln -s $ROOT/outside/d dlink.txt; ln -s $ROOT/outside/f.txt flink.txt; mv 'Some Draft.txt' moved; printf other > somedr~1.txt; exit\n
EUnn
X
% check
test "$(cat ro.txt)" = ro
test -d dir.txt
test -L dlink.txt
test ! -e flink.txt
test "$(cat $ROOT/outside/f.txt)" = outside
test -d $ROOT/outside/d
test "$(cat somedr~1.txt)" = other
test "$(cat moved)" = draft
test ! -e a.txt
test ! -e z.txt
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   14K in 7 files. 10239K free.

   1. C:A       .TXT      2K : !
Type EXIT to return to tolvane.

   1. C:A       .TXT      2K : E
  Erase tagged or untagged files (T/U)? U
  Do you wish to be prompted (Y/N/A)? n
Deleting --> C:A       .TXT  
Deleting --> C:DIR     .TXT  \a
Can't erase DIR.TXT!

Deleting --> C:DLINK   .TXT  \a
Can't erase DLINK.TXT!

Deleting --> C:FLINK   .TXT  
Deleting --> C:RO      .TXT  \a  R/O. Delete? n
Deleting --> C:SOMEDR~1.TXT  \a
Can't erase SOMEDR~1.TXT!

Deleting --> C:Z       .TXT  

   1. C:DIR     .TXT      2K : X
