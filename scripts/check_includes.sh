#!/usr/bin/env bash
# Checks that the sources in the folders given are clients of the public
# headers only: a quoted include names a file beside the one that includes
# it, and an angle include is <kestrel/...>, a standard or a third-party
# header (none of the library's internal folders, which are not on these
# targets' include paths either).
#
#   scripts/check_includes.sh FOLDER...
set -euo pipefail
cd "$(dirname "$0")/.."
internal=$(find src -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | paste -sd'|')
status=0
for folder in "$@"; do
  while IFS= read -r file; do
    dir=$(dirname "$file")
    while IFS= read -r line; do
      name=${line#*[\"<]}
      name=${name%%[\">]*}
      if [[ $line == *'"'* ]]; then
        [[ $name != */* && -f $dir/$name ]] && continue
      elif [[ ! $name =~ ^($internal)/ ]]; then
        continue
      fi
      echo "$file: $line: not a public header"
      status=1
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file")
  done < <(find "$folder" -name '*.cpp' -o -name '*.h')
done
exit $status
