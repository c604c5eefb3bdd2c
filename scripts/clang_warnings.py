#!/usr/bin/env python3
"""The commands of scripts/clang_warnings.sh, and its store of files known to pass.

  clang_warnings.py plan BUILD_DIR ROOT SCRATCH LAUNCHER SYNTAX_ONLY STORE [FILE...]
      writes BUILD_DIR/clang_warnings.commands (the files to check) and
      BUILD_DIR/clang_warnings.pch.commands (the precompiled headers they need), one line a
      check: the folder to run in, the file, the file that marks a pass, then the command.
      Prints the number of files and how many of them passed before, as the store knows.
  clang_warnings.py record SCRATCH STORE
      stores the files and headers checked that passed, then drops the store's oldest entries.

A file's key is its command (scratch paths left out, the checkout's folder as a placeholder),
the compiler, and, for one that reads a precompiled header, that header's key: its own command
and the contents of the files it read. An entry under the key lists the files the check read
(clang's dependency output) with a hash of each; the file is known to pass while every one of
them still hashes the same. STORE empty: no store, every file is checked.
"""
import hashlib, json, os, re, shlex, shutil, subprocess, sys, time, zlib

# Entries kept in the store (one a file and build), oldest dropped first; results kept an entry.
MAX_ENTRIES = 20000
RESULTS_PER_ENTRY = 4
ROOT_MARK = "@ROOT@"


def quote_line(words):
    return " ".join(shlex.quote(a) for a in words)


def digest(*parts):
    h = hashlib.blake2b(digest_size=20)
    for p in parts:
        h.update(p.encode("utf-8", "surrogateescape") if isinstance(p, str) else p)
        h.update(b"\0")
    return h.hexdigest()


class Contents:
    """Each file's hash, read once a run."""

    def __init__(self):
        self.hashes = {}

    def __call__(self, path):
        h = self.hashes.get(path, False)
        if h is False:
            try:
                with open(path, "rb") as f:
                    h = hashlib.blake2b(f.read(), digest_size=16).hexdigest()
            except OSError:
                h = None
            self.hashes[path] = h
        return h


def compiler_identity(name):
    path = shutil.which(name)
    if not path:
        return name
    real = os.path.realpath(path)
    st = os.stat(real)
    try:
        version = subprocess.run([path, "--version"], capture_output=True, text=True, timeout=60).stdout
    except (OSError, subprocess.SubprocessError):
        version = ""
    return "|".join([real, str(st.st_size), str(st.st_mtime_ns), version])


class Store:
    def __init__(self, folder, root):
        self.folder = folder
        self.root = root.rstrip("/") + "/"

    def portable(self, path):
        return ROOT_MARK + "/" + path[len(self.root):] if path.startswith(self.root) else path

    def local(self, path):
        return self.root + path[len(ROOT_MARK) + 1:] if path.startswith(ROOT_MARK + "/") else path

    def _path(self, key):
        return os.path.join(self.folder, key[:2], key)

    def results(self, key):
        """The dependency lists stored under key, newest first: [[(path, hash), ...], ...]."""
        if not self.folder:
            return []
        try:
            with open(self._path(key), "rb") as f:
                data = json.loads(zlib.decompress(f.read()))
            return [[(self.local(p), h) for p, h in r] for r in data]
        except (OSError, ValueError, zlib.error, TypeError):
            return []

    def match(self, key, contents):
        """The stored dependency list whose files all hash as they do now, or None."""
        for deps in self.results(key):
            if all(contents(p) == h for p, h in deps):
                if self.folder:
                    try:
                        os.utime(self._path(key))
                    except OSError:
                        pass
                return deps
        return None

    def add(self, key, deps):
        if not self.folder:
            return
        portable = [[self.portable(p), h] for p, h in deps]
        kept = [portable] + [[[self.portable(p), h] for p, h in r] for r in self.results(key)
                             if sorted(r) != sorted(deps)]
        path = self._path(key)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        temp = "%s.%d.tmp" % (path, os.getpid())
        with open(temp, "wb") as f:
            f.write(zlib.compress(json.dumps(kept[:RESULTS_PER_ENTRY]).encode()))
        os.replace(temp, path)

    def prune(self):
        if not self.folder or not os.path.isdir(self.folder):
            return
        entries = []
        for sub in os.scandir(self.folder):
            if sub.is_dir():
                for e in os.scandir(sub.path):
                    try:
                        entries.append((e.stat().st_mtime, e.path))
                    except OSError:
                        pass
        if len(entries) > MAX_ENTRIES:
            entries.sort()
            for _, path in entries[:len(entries) - MAX_ENTRIES * 4 // 5]:
                try:
                    os.remove(path)
                except OSError:
                    pass


def header_key(store, contents, hkey, deps):
    return digest(hkey, *sorted("%s %s" % (store.portable(p), contents(p)) for p, _ in deps))


def read_deps(path, cwd):
    """The files a make-style dependency file names (its target left out)."""
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        text = f.read().replace("\\\n", " ")
    words = [w.replace("\\ ", " ").replace("$$", "$") for w in re.split(r"(?<!\\)\s+", text) if w]
    for k, w in enumerate(words):
        if w.endswith(":"):
            words = words[k + 1:]
            break
    return [w if w.startswith("/") else os.path.join(cwd, w) for w in words]


def commands(compile_commands, root):
    """Our files of the build, with the options clang checks them with."""
    entries = json.load(open(compile_commands))
    ours = tuple(root + d + "/" for d in ("src", "tests", "bench", "fuzz"))
    files = []
    for e in entries:
        f = e["file"]
        if not f.startswith(ours):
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
    return files


def plan(build_dir, root, scratch, launcher, syntax_only, store_dir, only):
    root = root.rstrip("/") + "/"
    store = Store(store_dir, root)
    contents = Contents()
    portable = lambda words: [w.replace(root, ROOT_MARK + "/") for w in words]
    ids = {name: compiler_identity(name) for name in ("clang", "clang++")}
    start = time.time()
    files = commands(build_dir + "/compile_commands.json", root)

    # The build's precompiled headers are the GCC's: clang makes its own of each, once, with the
    # options its files share (a file may define more macros than its header was made with).
    users = {}
    for d, f, out, pch in files:
        if pch:
            users.setdefault(pch, []).append((d, [a for a in out if a != f]))
    headers = {}
    for k, (pch, its_users) in enumerate(sorted(users.items())):
        shared = set.intersection(*({a for a in out if a.startswith("-D")} for _, out in its_users))
        d, out = its_users[0]
        made = scratch + "/pch" + str(k) + ".pch"
        cmd = ["clang++", "-Xclang", "-fno-pch-timestamp", "-Wno-pragma-system-header-outside-header"] + \
              [a for a in out if not a.startswith("-D") or a in shared] + ["-x", "c++-header", pch]
        hkey = digest("header", ids["clang++"], *portable([d] + cmd))
        deps = store.match(hkey, contents)
        headers[pch] = {"made": made, "dir": d, "cmd": cmd, "hkey": hkey, "needed": False,
                        "key": header_key(store, contents, hkey, deps) if deps is not None else None,
                        "ok": scratch + "/pch" + str(k) + ".ok", "deps": scratch + "/pch" + str(k) + ".d"}

    # The headers are made as for the whole build, named files or not, so their keys are the same.
    only = {root + f for f in only}
    files = [(index, e) for index, e in enumerate(files) if not only or e[1] in only]
    tail = ["-fsyntax-only"] if syntax_only else ["-c"]
    checks, stored = [], 0
    for index, (d, f, out, pch) in files:
        compiler = "clang" if f.endswith(".c") else "clang++"
        cmd = [compiler, "-Werror"] + out + tail
        header = headers.get(pch)
        if not header or header["key"]:
            key = digest("file", ids[compiler], header["key"] if header else "", *portable([d] + cmd))
            if store.match(key, contents) is not None:
                stored += 1
                continue
        if header:
            header["needed"] = True
            cmd = ["-Xclang", "-fno-pch-timestamp", "-include-pch", header["made"]] + cmd[2:]
            cmd = [compiler, "-Werror"] + cmd
        if not syntax_only:
            cmd += ["-o", scratch + "/" + str(index) + ".o"]
        cmd += ["-MD", "-MF", scratch + "/" + str(index) + ".d"]
        checks.append({"dir": d, "file": f, "cmd": cmd, "pch": pch,
                       "ok": scratch + "/" + str(index) + ".ok", "deps": scratch + "/" + str(index) + ".d",
                       "compiler": compiler, "words": portable([d] + [compiler, "-Werror"] + out + tail)})

    # Not through the compiler cache: clang's header names the absolute path of what it was made
    # from, and a cached one from another checkout fails every file that reads it.
    with open(build_dir + "/clang_warnings.pch.commands", "w") as o:
        for pch, h in sorted(headers.items()):
            if h["needed"]:
                o.write(quote_line([h["dir"], pch, h["ok"]] + h["cmd"] + ["-o", h["made"], "-MD", "-MF", h["deps"]]) + "\n")
    # A parse alone goes to clang straight: the compiler cache would take its dependency output
    # for a result to cache and run the preprocessor first on every miss.
    if syntax_only:
        launcher = ""
    with open(build_dir + "/clang_warnings.commands", "w") as o:
        for c in checks:
            o.write(quote_line([c["dir"], c["file"], c["ok"]] + ([launcher] if launcher else []) + c["cmd"]) + "\n")
    with open(scratch + "/plan.json", "w") as o:
        json.dump({"root": root, "start": start, "ids": ids, "checks": checks,
                   "headers": {p: h for p, h in headers.items() if h["needed"]}}, o)
    print(len(files), stored)


def record(scratch, store_dir):
    p = json.load(open(scratch + "/plan.json"))
    store = Store(store_dir, p["root"])
    if not store_dir:
        return
    contents = Contents()

    # Files changed since the run began (or gone): a check that read one is not stored.
    recent = {}

    def passed(check, inherited=frozenset()):
        """The files a passing check read with their hashes; None when it failed or one of them
        changed since the run began."""
        if not os.path.exists(check["ok"]):
            return None
        try:
            deps = read_deps(check["deps"], check["dir"])
        except OSError:
            return None
        found = []
        for path in sorted(set(deps) - inherited):
            if path.startswith(scratch + "/"):
                continue
            if path not in recent:
                try:
                    recent[path] = os.stat(path).st_mtime >= p["start"]
                except OSError:
                    recent[path] = True
            if recent[path]:
                return None
            found.append((path, contents(path)))
        return found

    header_deps = {}
    for pch, h in p["headers"].items():
        deps = passed(h)
        if deps is not None:
            store.add(h["hkey"], deps)
            h["key"] = header_key(store, contents, h["hkey"], deps)
            header_deps[pch] = {path for path, _ in deps}
    for c in p["checks"]:
        if c["pch"] and c["pch"] not in header_deps:
            continue
        # What the header read is in its key already.
        deps = passed(c, header_deps.get(c["pch"], frozenset()))
        if deps is None:
            continue
        header = p["headers"].get(c["pch"])
        store.add(digest("file", p["ids"][c["compiler"]], header["key"] if header else "", *c["words"]), deps)
    store.prune()


if __name__ == "__main__":
    if sys.argv[1] == "plan":
        plan(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6] == "1", sys.argv[7], sys.argv[8:])
    elif sys.argv[1] == "record":
        record(sys.argv[2], sys.argv[3])
    else:
        sys.exit("usage: clang_warnings.py plan|record ...")
