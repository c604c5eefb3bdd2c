#!/usr/bin/env python3
"""The commands of scripts/release_warnings.sh: our tests and benchmarks compiled by GCC as a
Release build compiles them, for the warnings only its optimiser gives.

  release_warnings.py plan BUILD_DIR ROOT SCRATCH STORE OPTIMISE [FILE...]
      writes BUILD_DIR/release_warnings.commands, one line a check (the folder to run in, the
      file, the file that marks a pass, then the command), and SCRATCH/plan.json for
      `clang_warnings.py record`. OPTIMISE is the Release build's flags ("-O3 -DNDEBUG").
      Prints the number of files and how many of them passed before, as the store knows.

Each file of tests/ and bench/ in the build's compile commands is compiled with the build's
flags less debug information, sanitizers, assertions and the precompiled header (whose flags
are the Debug build's), plus OPTIMISE and -Werror, to assembly thrown away. The store of files
known to pass is clang_warnings.py's (its keys name the compiler and the whole command).
"""
import json, os, shlex, shutil, sys, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import clang_warnings  # noqa: E402
from clang_warnings import ROOT_MARK, Contents, Store, compiler_identity, digest, quote_line  # noqa: E402


def commands(compile_commands, root, optimise):
    """Our tests and benchmarks, with the build's options less debug information, sanitizers,
    assertions and the precompiled header (clang_warnings.commands), and the Release build's
    optimisation."""
    ours = tuple(root + d + "/" for d in ("tests", "bench"))
    compilers = {kind: shutil.which(kind) or kind for kind in ("cc", "c++")}
    # Assertions go with the Release flags, which hold -DNDEBUG.
    return [(d, f, compilers["cc" if f.endswith(".c") else "c++"],
             [a for a in out if not a.startswith("-O") and a != "-DNDEBUG"] + optimise)
            for d, f, out, _ in clang_warnings.commands(compile_commands, root) if f.startswith(ours)]


def plan(build_dir, root, scratch, store_dir, optimise, only):
    root = root.rstrip("/") + "/"
    store = Store(store_dir, root)
    contents = Contents()
    portable = lambda words: [w.replace(root, ROOT_MARK + "/") for w in words]
    start = time.time()
    files = commands(build_dir + "/compile_commands.json", root, shlex.split(optimise))
    only = {root + f for f in only}
    files = [(i, e) for i, e in enumerate(files) if not only or e[1] in only]
    ids, checks, stored = {}, [], 0
    for index, (d, f, compiler, out) in files:
        if compiler not in ids:
            ids[compiler] = compiler_identity(compiler)
        words = [compiler, "-Werror"] + out + ["-S"]
        # The key `clang_warnings.py record` stores a pass under (no precompiled header).
        key = digest("file", ids[compiler], "", *portable([d] + words))
        if store.match(key, contents) is not None:
            stored += 1
            continue
        cmd = words + ["-o", "/dev/null", "-MD", "-MF", scratch + "/" + str(index) + ".d"]
        checks.append({"dir": d, "file": f, "cmd": cmd, "pch": None, "ok": scratch + "/" + str(index) + ".ok",
                       "deps": scratch + "/" + str(index) + ".d", "compiler": compiler,
                       "words": portable([d] + words)})
    with open(build_dir + "/release_warnings.commands", "w") as o:
        for c in checks:
            o.write(quote_line([c["dir"], c["file"], c["ok"]] + c["cmd"]) + "\n")
    # `clang_warnings.py record` stores the passes.
    with open(scratch + "/plan.json", "w") as o:
        json.dump({"root": root, "start": start, "ids": ids, "checks": checks, "headers": {}}, o)
    print(len(files), stored)


if __name__ == "__main__":
    if len(sys.argv) >= 7 and sys.argv[1] == "plan":
        plan(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6], sys.argv[7:])
    else:
        sys.exit("usage: release_warnings.py plan BUILD_DIR ROOT SCRATCH STORE OPTIMISE [FILE...]")
