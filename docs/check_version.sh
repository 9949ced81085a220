#!/usr/bin/env bash
# The version is the project's (CMakeLists.txt) everywhere it is shown: the
# public header, the library, the tool's --version, the Python package
# (setup.py and kestrel.__version__), pkg-config, the reference's Doxyfile
# and the manual's conf.py where there is one.
# Usage: check_version.sh VERSION SOURCE BUILD KESTREL_TOOL
set -euo pipefail
version=$1
source=$2
build=$3
tool=$4
failed=0
check() {
    if [ "$2" != "$version" ]; then
        echo "$1 says '$2', the project $version" >&2
        failed=1
    fi
}
check "CMakeLists.txt" "$(sed -n 's/^project(Kestrel VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")"
check "<kestrel/Version.h>" "$(sed -n 's/^#define KESTREL_VERSION_STRING "\(.*\)"/\1/p' "$build/include/kestrel/Version.h")"
check "kestrel --version" "$("$tool" --version | sed -n 's/^kestrel \([^ ]*\) .*/\1/p')"
check "the library (kestrel --version)" "$("$tool" --version | sed -n 's/.*(Kestrel library \(.*\))$/\1/p')"
check "kestrel.pc" "$(sed -n 's/^Version: //p' "$build/kestrel.pc")"
check "Doxyfile" "$(sed -n 's/^PROJECT_NUMBER *= *//p' "$build/docs/Doxyfile")"
python=/usr/bin/python3
[ -x "$python" ] || python=python3
check "setup.py" "$(cd "$source" && "$python" setup.py --version 2>/dev/null | tail -n 1)"
if [ -d "$build/python/kestrel" ]; then
    check "kestrel.__version__" "$(PYTHONPATH="$build/python" "$python" -c 'import kestrel; print(kestrel.__version__)')"
fi
# conf.py takes the version from the module it documents.
if [ -d "$build/python/kestrel" ] && [ -f "$source/docs/manual/conf.py" ]; then
    check "docs/manual/conf.py" "$(cd "$source/docs/manual" && PYTHONPATH="$build/python" "$python" -c '
import runpy
conf = runpy.run_path("conf.py")
print(conf.get("release") or conf.get("version"))')"
fi
exit "$failed"
