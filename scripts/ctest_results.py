#!/usr/bin/env python3
"""The outcome of every gtest test of a ctest run, for scripts/ctest_runs.sh.

Usage: ctest_results.py BUILD_DIR LOG RESULTS [AGAIN_LOG AGAIN_RESULTS]

A ctest entry of a test program runs one test suite (cmake/TonquillTestSuites.cmake); the
program's list in BUILD_DIR/gtest-entries/ names the tests each entry holds, and the entry's
gtest XML report in RESULTS says how each went. An entry whose process ended without a report
(a crash, a timeout) counts the tests its output shows passed as passed and every other test it
holds as failed; one that failed after all its tests passed (a leak found at exit) counts once
more, as failed, under its own name. Any other entry counts as one test of its own name.

With the rerun's log and reports, an entry that ran again takes its outcomes from the rerun.

Prints one line a test, "passed NAME" or "failed NAME" (the final outcome), and "first NAME"
for each test that failed on the first run.
"""
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

STATUS = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (\S+) \.*\s*(.*?)\s+[0-9.]+ sec\s*$")
END = re.compile(r"^\s*\d+% tests passed|^The following tests")
GTEST_LINE = re.compile(r"^\[ +(OK|FAILED|SKIPPED) +\] (\S+) \(")


def read_entries(build):
    entries = {}
    for path in glob.glob(os.path.join(build, "gtest-entries", "*.txt")):
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                parts = line.rstrip("\n").split("\t")
                if len(parts) == 3:
                    entries.setdefault(parts[0], (parts[1], []))[1].append(parts[2])
    return entries


def read_log(log):
    """Each entry's status text and the output ctest printed after it, in the log's order."""
    runs, current = {}, None
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            m = STATUS.match(line)
            if m:
                current = m.group(1)
                runs[current] = (m.group(2), [])
            elif END.match(line):
                current = None
            elif current is not None:
                runs[current][1].append(line)
    return runs


def report_outcomes(path):
    outcomes = {}
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError):
        return None
    for case in root.iter("testcase"):
        name = case.get("classname", "") + "." + case.get("name", "")
        failed = case.find("failure") is not None or case.find("error") is not None
        outcomes[name] = "failed" if failed else "passed"
    return outcomes


def outcomes_of(log, results, entries):
    """Each entry of the log: its tests' outcomes."""
    by_entry = {}
    for entry, (status, output) in read_log(log).items():
        result = by_entry[entry] = {}
        ok = status.startswith("Passed") or "Skipped" in status
        if entry not in entries:
            result[entry] = "passed" if ok else "failed"
            continue
        file_name, tests = entries[entry]
        reported = report_outcomes(os.path.join(results, file_name + ".xml"))
        if reported is None:
            reported = {}
            for line in output:
                m = GTEST_LINE.match(line.strip())
                if m:
                    reported[m.group(2)] = "failed" if m.group(1) == "FAILED" else "passed"
            if ok:
                reported = {t: reported.get(t, "passed") for t in tests}
        for t in tests:
            result[t] = reported.get(t, "failed")
        if not ok and all(result[t] == "passed" for t in tests):
            result[entry + " (the process failed after its tests passed)"] = "failed"
    return by_entry


def main():
    build, log, results = sys.argv[1:4]
    entries = read_entries(build)
    first = outcomes_of(log, results, entries)
    final = dict(first)
    if len(sys.argv) >= 6:
        final.update(outcomes_of(sys.argv[4], sys.argv[5], entries))
    # In the entries' order of names, not the order in which parallel entries ended.
    for entry in sorted(final):
        for name, outcome in final[entry].items():
            print(f"{outcome} {name}")
    for entry in sorted(first):
        for name, outcome in first[entry].items():
            if outcome == "failed":
                print(f"first {name}")


if __name__ == "__main__":
    main()
