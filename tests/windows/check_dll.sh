#!/usr/bin/env bash
# check_dll.sh OBJDUMP DLL BANK: reads the DLL's tables as a Windows loader would and fails unless
#   - the export table names exactly main and VSTPluginMain,
#   - every imported DLL is a system DLL (libgcc, libstdc++ and winpthread are linked in),
#   - the resources hold type "VST_BANK", id 200, as long as the compiled bank file BANK.
set -euo pipefail
objdump=$1 dll=$2 bank=$3

tables=$("$objdump" -p "$dll")
status=0
fail() { echo "check_dll: $dll: $*" >&2; status=1; }

exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next} on && NF == 0 {on = 0}
               on {print $NF}' <<<"$tables" | LC_ALL=C sort | tr '\n' ' ')
echo "exports: $exports"
[[ $exports == "VSTPluginMain main " ]] || fail "exports '$exports', expected 'VSTPluginMain main'"

system_dlls=" kernel32.dll user32.dll gdi32.dll msvcrt.dll advapi32.dll shell32.dll ole32.dll
              oleaut32.dll comdlg32.dll comctl32.dll msimg32.dll winmm.dll uxtheme.dll "
imports=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$tables" | tr '\n' ' ')
echo "imports: $imports"
for dll_name in $imports; do
    [[ $system_dlls == *" $dll_name "* ]] || fail "imports $dll_name, which is not a system DLL"
done

# The resource directory: a type entry named VST_BANK, below it the id 0xc8 (200), below that a
# language entry and the leaf with the data's size.
bank_entry=$(awk '/Entry: name: .*: VST_BANK,/ {on = 1; next}
                  on && /Entry: (name|ID):/ && !id {id = $0; next}
                  on && /Leaf:/ {print id "|" $0; exit}' <<<"$tables")
echo "VST_BANK: $bank_entry"
[[ $bank_entry == *"ID: 0x0000c8,"* ]] || fail "no VST_BANK resource with id 200"
size_hex=$(sed -n 's/.*Size: \(0x[0-9a-f]*\),.*/\1/p' <<<"$bank_entry")
expected=$(stat -c %s "$bank")
if [[ -z $size_hex ]] || (( size_hex != expected )); then
    fail "VST_BANK 200 holds ${size_hex:-no data}, the bank file $expected bytes"
fi
exit $status
