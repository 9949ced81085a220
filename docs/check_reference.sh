#!/usr/bin/env bash
# Builds the C++ reference with the project's Doxyfile into OUTPUT and fails
# on any warning (WARN_AS_ERROR), printing them. With a header UNDOCUMENTED,
# builds from it alone and passes only when Doxygen refuses its undocumented
# member: the configuration keeps catching what the first run must not find.
# Every public class and free member must belong to a subject (check_groups.py).
# Usage: check_reference.sh DOXYFILE OUTPUT DOXYGEN [UNDOCUMENTED]
set -euo pipefail
doxyfile=$1
output=$2
doxygen=$3
undocumented=${4:-}
if [ -z "$doxygen" ] || [[ $doxygen == *NOTFOUND ]]; then
    echo "doxygen is not installed (scripts/setup.sh installs it)" >&2
    exit 1
fi
rm -rf "$output"
mkdir -p "$output"
status=0
{
    cat "$doxyfile"
    echo "OUTPUT_DIRECTORY = $output"
    echo "WARN_LOGFILE = $output/warnings.log"
    echo "GENERATE_XML = YES"
    if [ -n "$undocumented" ]; then
        echo "INPUT = $undocumented"
        echo "USE_MDFILE_AS_MAINPAGE ="
    fi
} | "$doxygen" - || status=$?
if [ -n "$undocumented" ]; then
    if [ "$status" -ne 0 ] && grep -q 'Undocumented.*is not documented' "$output/warnings.log"; then
        exit 0
    fi
    echo "doxygen took an undocumented member (status $status)" >&2
    cat "$output/warnings.log" >&2 || true
    exit 1
fi
if [ "$status" -ne 0 ] || [ -s "$output/warnings.log" ]; then
    cat "$output/warnings.log" >&2 || true
    exit 1
fi
python3 "$(dirname "$0")/check_groups.py" "$output/xml"
echo "reference: $output/html/index.html"
