#!/usr/bin/env bash
# Checks that the C++ sources of the tree follow .clang-format; lists the
# files that clang-format would change.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
while IFS= read -r file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "$file: not formatted (clang-format -i $file)"
    status=1
  fi
done < <(find include src tools tests bench fuzz python/src examples -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
exit $status
