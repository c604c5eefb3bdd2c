#!/usr/bin/env bash
# Checks the project's own sources, tests and benchmarks for clang's warnings, as errors: every
# entry of a configured build's compile commands that is our code (src/, tests/, bench/, fuzz/)
# compiled once more by clang as a release build (assertions off, which leaves what only they
# used unused), without debug information or sanitizers, into a scratch folder and through the
# compiler cache (a second run with nothing changed costs seconds). The
# framework's modules and the system's headers come in as system headers and do not count.
# Clang's warnings come from its front end: with TQ_CLANG_SYNTAX_ONLY=1 each file is only parsed
# and checked (-fsyntax-only, no object), which finds the same warnings at a fraction of the cost.
# Usage: clang_warnings.sh BUILD_DIR [FILE...]   (only those files when given; TQ_JOBS caps the
# parallel compiles)
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"; shift
root="$(pwd)"
# A clang on the framework's headers takes up to 1 GiB: keep the jobs within the free memory.
source scripts/jobs.sh
jobs="$(jobs_within_memory 1)"
log="$dir/clang_warnings.log"

scratch="$(cd "$dir" && pwd)/clang_warnings"
rm -rf "$scratch" && mkdir -p "$scratch"
launcher="$(command -v ccache || true)"
export TQ_PCH_COMMANDS="$dir/clang_warnings.pch.commands"
python3 - "$dir/compile_commands.json" "$root" "$scratch" "$launcher" "${TQ_CLANG_SYNTAX_ONLY:-0}" "$@" >"$dir/clang_warnings.commands" <<'EOF'
import json, os, shlex, sys
entries = json.load(open(sys.argv[1]))
root = sys.argv[2].rstrip("/") + "/"
ours = tuple(root + d + "/" for d in ("src", "tests", "bench", "fuzz"))
scratch, launcher, index = sys.argv[3], sys.argv[4], 0
syntax_only = sys.argv[5] == "1"
only = {root + f for f in sys.argv[6:]}
line = lambda words: " ".join(shlex.quote(a) for a in words)
files = []
for e in entries:
    f = e["file"]
    if not f.startswith(ours) or (only and f not in only):
        continue
    args = shlex.split(e["command"]) if "command" in e else list(e["arguments"])
    out, skip, pch = [], False, None
    for a in args[1:]:
        if skip:
            if skip == "-include" and a.endswith("/cmake_pch.hxx"):
                pch = a
            elif skip == "-include":
                out += ["-include", a]
            skip = False
            continue
        if a in ("-o", "-c", "-include"):
            skip = a if a != "-c" else False
            continue
        if a in ("-g", "-DDEBUG=1", "-D_DEBUG=1", "-Winvalid-pch") or a.startswith(("-fsanitize", "-fno-sanitize")):
            continue
        out.append(a)
    out.insert(0, "-DNDEBUG")
    files.append((e["directory"], f, out, pch))

# The build's precompiled headers are the GCC's: clang makes its own of each, once, with the
# options its files share (a file may define more macros than its header was made with).
pchs = {}
for d, f, out, pch in files:
    if pch:
        pchs.setdefault(pch, []).append((d, [a for a in out if a != f]))
pch_lines = []
for k, (pch, users) in enumerate(sorted(pchs.items())):
    shared = set.intersection(*({a for a in out if a.startswith("-D")} for _, out in users))
    d, out = users[0]
    made = scratch + "/pch" + str(k) + ".pch"
    cmd = [a for a in out if not a.startswith("-D") or a in shared]
    # Not through the compiler cache: clang's header names the absolute path of what it was made
    # from, and a cached one from another checkout fails every file that reads it.
    pch_lines.append(line([d, pch] +
                          ["clang++", "-Xclang", "-fno-pch-timestamp", "-Wno-pragma-system-header-outside-header"] + cmd + ["-x", "c++-header", pch, "-o", made]))
    pchs[pch] = made
with open(os.environ["TQ_PCH_COMMANDS"], "w") as o:
    o.write("".join(l + "\n" for l in pch_lines))

for d, f, out, pch in files:
    compiler = "clang" if f.endswith(".c") else "clang++"
    obj = scratch + "/" + str(index) + ".o"
    index += 1
    if pch:
        out = ["-Xclang", "-fno-pch-timestamp", "-include-pch", pchs[pch]] + out
    # One line a file: the folder to run in, the file, then the command.
    tail = ["-fsyntax-only"] if syntax_only else ["-c", "-o", obj]
    cmd = ([launcher] if launcher else []) + [compiler, "-Werror"] + out + tail
    print(line([d, f] + cmd))
EOF

count="$(wc -l <"$dir/clang_warnings.commands")"
export CCACHE_SLOPPINESS=time_macros,pch_defines,include_file_mtime,include_file_ctime CCACHE_NOHASHDIR=true CCACHE_BASEDIR="$root"
: >"$log"
status=0
# Each check prints its warnings; a failing one also prints the file it checked.
# The precompiled headers first, then the files.
for commands in "$TQ_PCH_COMMANDS" "$dir/clang_warnings.commands"; do
  xargs -P "$jobs" -d '\n' -n 1 bash -c 'eval "set -- $1"; cd "$1"; f="$2"; shift 2; "$@" 2>&1 || echo "clang-warnings: FAILED $f"' _ \
    <"$commands" >>"$log" || status=1
done
if grep -q '^clang-warnings: FAILED' "$log"; then
  grep -E 'warning:|error:' "$log" | sort -u | head -200
  echo "clang-warnings: $(grep -c '^clang-warnings: FAILED' "$log") of $count files have warnings (all in $log)"
  exit 1
fi
rm -rf "$scratch"
echo "clang-warnings: $count files checked, no warning"
exit "$status"
