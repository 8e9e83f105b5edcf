# A copy into a directory keeps the source's host name, also when the list
# shows an alias; a name typed for the copy is created in lower case.
% setup
mkdir sub
printf 'report\n' > 'Annual Report.docx'
printf 'mixed\n' > MixedCase.Txt
% keys
Csub\r\rCsub\\Other.TXT\rX
% screen

TOLVANE 3 - Version 1.020  09/13/87

Current directory is C:\\
Drive C:????????.???   4K in 3 files. 10239K free.

   1. C:ANNUAL~1.DOC      2K : C  Copy to (filespec)? sub

   1. C:ANNUAL~1.DOC      2K : \r
   2. C:MIXEDC~1.TXT      2K : C  Copy to (filespec)? sub\\Other.TXT

   2. C:MIXEDC~1.TXT      2K : X
% check
cmp 'Annual Report.docx' 'sub/Annual Report.docx'
cmp MixedCase.Txt sub/other.txt
test "$(ls sub | sort | tr '\n' '|')" = "Annual Report.docx|other.txt|"
