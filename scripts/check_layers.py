#!/usr/bin/env python3
"""Checks that every project include in src/ points down the layers (docs/architecture.md).

Each folder has a tier; a file may include headers of its own tier or of a lower one. Prints
each include that runs up and exits 1 when there is one."""
import os
import re
import sys

# Lowest first. Folders of one tier may include each other.
TIERS = [
    ["model", "platform"],
    ["analysis", "extract", "files", "tuning", "voice/engine", "voice/files",
     "tools/generators", "tools/timing", "tools/equation", "video/core"],
    ["app", "audiosend"],
    ["ui"],
    ["hosting", "online", "voice/capture"],
    ["instruments"],
    ["processor"],
    ["tools"],
    ["voice"],
    ["video"],
    ["pianoroll"],
    ["editor"],
    ["builds"],
]

# The processor creates its editor: the framework's pattern.
ALLOWED = {("processor/core/TonquillAudioProcessor.cpp", "editor/core/TonquillAudioProcessorEditor.h")}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def tier_of(path):
    best, best_len = None, -1
    for level, folders in enumerate(TIERS):
        for folder in folders:
            if (path == folder or path.startswith(folder + "/")) and len(folder) > best_len:
                best, best_len = level, len(folder)
    return best


def main():
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    src = os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else src)
    faults = []
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(root, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            own = tier_of(rel)
            if own is None:
                faults.append(f"{rel}: folder has no layer")
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                if not os.path.exists(os.path.join(src, target)):
                    continue  # a sibling include or a generated file
                theirs = tier_of(target)
                if theirs is not None and theirs > own and (rel, target) not in ALLOWED:
                    faults.append(f"{rel}: includes {target}, a higher layer")
    for line in sorted(faults):
        print(line)
    print(f"layers: {len(faults)} include(s) running up" if faults else "layers: every include points down")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
