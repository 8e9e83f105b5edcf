# A squeezed member whose data stops without its end symbol (the arc peer
# writes such members with an odd length) extracts to exactly its bytes,
# with no extra fill symbols and no CRC warning.
% needs
arc
% setup
python3 -c "import random;random.seed(7);s=''.join(random.choice('eeeeeeeeeettttaaaooinshr') for _ in range(300));open('squeeze.txt','w').write('\n'.join(s[i:i+50] for i in range(0,300,50))+'\n')"
touch -d '2020-05-05 05:05:00' squeeze.txt
arc a t.arc squeeze.txt >/dev/null
mv squeeze.txt "$ROOT/squeeze.orig"
mkdir out
% keys
J2\rZCout\rZX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   2K in 2 files. 10239K free.

   1.  <OUT     \e[7m.\e[0m   >        : J  Number to jump to (or +rel) ? 2

   2. C:T       .ARC      2K : Z
Directory for T.ARC
Name            Length   Stowage    SF  Size now  Date       Time     CRC
============  ========  ========  ====  ========  =========  ======  ====
squeeze.txt        306  Squeezed   41%       181   5 May 20   5:05a  4440
        ====  ========            ====  ========
Total      1       306             41%       181  


T.ARC:   1. C:SQUEEZE .TXT      2K : C  Copy to (filespec)? out

T.ARC:   1. C:SQUEEZE .TXT      2K : Z


   2. C:T       .ARC      2K : X
% check
cmp out/squeeze.txt "$ROOT/squeeze.orig"
