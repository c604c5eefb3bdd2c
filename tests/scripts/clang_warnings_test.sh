#!/usr/bin/env bash
# Runs scripts/clang_warnings.sh on a scratch tree of its own: two files, a header one of them
# includes, and a precompiled header both read. A clang++ on the PATH in front of the real one
# notes what each run checks; the store lives in the scratch compiler cache's folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/tq_clang_warnings.XXXXXX")"
trap "" EXIT
real_clang="$(command -v clang++)"

mkdir -p "$work/bin"
cat >"$work/bin/clang++" <<SHIM
#!/usr/bin/env bash
for a in "\$@"; do case "\$a" in *.cpp|*.hxx) basename "\$a" >>"$work/calls";; esac; done
exec "$real_clang" "\$@"
SHIM
chmod +x "$work/bin/clang++"
export PATH="$work/bin:$PATH" CCACHE_DIR="$work/ccache" TQ_CLANG_SYNTAX_ONLY=1 TQ_JOBS=2

# make_tree ROOT: the sources and a build folder whose compile commands name them.
make_tree() {
  local root="$1"
  mkdir -p "$root/scripts" "$root/src" "$root/build/pch"
  cp "$here/../../scripts/clang_warnings.sh" "$here/../../scripts/clang_warnings.py" \
     "$here/../../scripts/jobs.sh" "$here/../../scripts/warning_checks.sh" "$root/scripts/"
  printf '#pragma once\ninline int twice(int x) { return 2 * x; }\n' >"$root/src/h.h"
  printf '#pragma once\ninline int shared() { return 1; }\n' >"$root/src/p.h"
  printf '#include <vector>\n#include "p.h"\n' >"$root/build/pch/cmake_pch.hxx"
  printf '#include "h.h"\nint a() { return twice(shared()); }\n' >"$root/src/a.cpp"
  printf 'int b() { return shared(); }\n' >"$root/src/b.cpp"
  write_commands "$root"
}
# write_commands ROOT [A_FLAG]: A_FLAG is one more option for a.cpp.
write_commands() {
  local root="$1" extra="${2:-}" f entries=()
  for f in a b; do
    local flags="-DTQ_FIXTURE=1 -I$root/src -Wall -Wextra -std=c++17"
    [[ "$f" == a && -n "$extra" ]] && flags+=" $extra"
    entries+=("{\"directory\": \"$root/build\", \"file\": \"$root/src/$f.cpp\",
      \"command\": \"/usr/bin/c++ $flags -g -include $root/build/pch/cmake_pch.hxx -o $f.o -c $root/src/$f.cpp\"}")
  done
  (IFS=,; echo "[${entries[*]}]") >"$root/build/compile_commands.json"
}

rc=0
# check ROOT: runs the script, its output in out.txt, what clang++ was given in calls (sorted).
check() {
  : >"$work/calls"
  rc=0
  bash "$1/scripts/clang_warnings.sh" build "${@:2}" >"$work/out.txt" 2>&1 || rc=$?
  sort -o "$work/calls" "$work/calls"
}
fail() { echo "FAILED: $*"; echo "--- output:"; cat "$work/out.txt"; echo "--- checked:"; cat "$work/calls"; exit 1; }
expect() {
  local what="$1" want_rc="$2" want_calls="$3" want_line="$4"
  [[ "$rc" -eq "$want_rc" ]] || fail "$what: exit status $rc, not $want_rc"
  [[ "$(tr '\n' ' ' <"$work/calls")" == "$want_calls" ]] || fail "$what: checked '$(tr '\n' ' ' <"$work/calls")', not '$want_calls'"
  grep -qxF "$want_line" "$work/out.txt" || fail "$what: no line '$want_line'"
}

tree="$work/tree"
make_tree "$tree"
check "$tree"
expect "first run" 0 "a.cpp b.cpp cmake_pch.hxx " "clang-warnings: 2 files checked, no warning (0 of them known from the store)"
[[ -d "$work/ccache/tq-clang-check" ]] || fail "no store in the compiler cache's folder"

check "$tree"
expect "second run" 0 "" "clang-warnings: 2 files checked, no warning (2 of them known from the store)"

# A new time with the same contents changes nothing.
touch "$tree/src/h.h" "$tree/src/a.cpp"
check "$tree"
expect "touched" 0 "" "clang-warnings: 2 files checked, no warning (2 of them known from the store)"

echo 'inline int thrice(int x) { return 3 * x; }' >>"$tree/src/h.h"
check "$tree"
expect "header changed" 0 "a.cpp cmake_pch.hxx " "clang-warnings: 2 files checked, no warning (1 of them known from the store)"

echo 'inline int more() { return 2; }' >>"$tree/src/p.h"
check "$tree"
expect "precompiled header's input changed" 0 "a.cpp b.cpp cmake_pch.hxx " \
  "clang-warnings: 2 files checked, no warning (0 of them known from the store)"

# A warning fails the run, is printed, and is found again the next time.
printf 'int b() { int unused = 0; return shared(); }\n' >"$tree/src/b.cpp"
for run in first second; do
  check "$tree"
  expect "warning, $run run" 1 "b.cpp cmake_pch.hxx " "clang-warnings: 1 of 2 files have warnings (all in build/clang_warnings.log)"
  grep -q "unused variable 'unused'" "$work/out.txt" || fail "warning, $run run: the warning is not printed"
done
printf 'int b() { return shared() + 1; }\n' >"$tree/src/b.cpp"
check "$tree"
expect "warning fixed" 0 "b.cpp cmake_pch.hxx " "clang-warnings: 2 files checked, no warning (1 of them known from the store)"

# A changed option checks the file again.
write_commands "$tree" -DTQ_MORE=1
check "$tree"
expect "option added" 0 "a.cpp cmake_pch.hxx " "clang-warnings: 2 files checked, no warning (1 of them known from the store)"

# Only the files named.
printf 'int b() { return shared() + 2; }\n' >"$tree/src/b.cpp"
check "$tree" src/b.cpp
expect "one file named" 0 "b.cpp cmake_pch.hxx " "clang-warnings: 1 files checked, no warning (0 of them known from the store)"
check "$tree" src/a.cpp
expect "one file named, known" 0 "" "clang-warnings: 1 files checked, no warning (1 of them known from the store)"

# Another checkout of the same sources at another path finds them in the store.
clone="$work/clone"
cp -a "$tree" "$clone"
sed -i "s|$tree|$clone|g" "$clone/build/compile_commands.json"
check "$clone"
expect "a copy at another path" 0 "" "clang-warnings: 2 files checked, no warning (2 of them known from the store)"
echo "clang-warnings store: all checks passed"
