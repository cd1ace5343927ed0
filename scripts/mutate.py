#!/usr/bin/env python3
"""Breaks a rule on purpose and sees whether its test notices.

Each case of the list (scripts/mutations.txt) names one source file, a text that occurs in it exactly once,
the text to put in its place, and the test program that should notice. For each case the script makes the
change, rebuilds that one program in the test tree, runs it whole, and puts the file back as it was. A failing
run means the change was caught, and where the case names the rule's own test, that test must be among the
failures ("elsewhere" when only others failed); a passing run means it survived. A case whose text does not
occur exactly once is refused and nothing is changed.

The test tree (build/test) must be configured and built whole first, as `./test.sh -N` does (it builds every
program and lists the tests without running them): some tests start the tree's other programs.

Run by hand from anywhere in the worktree, not in CI:
    scripts/mutate.py                    every case of the list
    scripts/mutate.py continue-floor     the cases named
    scripts/mutate.py --list             the names and what each breaks
Before the cases, each program is run once unchanged: a program that fails already proves nothing.
"""

import argparse
import os
import pathlib
import signal
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
FIELDS = ("program", "file", "from", "to", "rule")
OPTIONAL = ("test",)


def unescape(text):
    # "\n" is a line break and "\\" a backslash, so that a change may span lines.
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text) and text[i + 1] in "n\\":
            out.append("\n" if text[i + 1] == "n" else "\\")
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def read_cases(path):
    """Blocks of "key: value" lines, each opened by a "[name]" line; "#" starts a comment line."""
    cases, current = [], None
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        stripped = line.strip()
        if not stripped or stripped.startswith("#"):
            continue
        if stripped.startswith("[") and stripped.endswith("]"):
            current = {"name": stripped[1:-1], "line": number}
            cases.append(current)
            continue
        key, sep, value = line.partition(":")
        key = key.strip()
        if current is None or not sep or key not in FIELDS + OPTIONAL:
            sys.exit(f"{path}:{number}: expected [name] or one of {', '.join(FIELDS + OPTIONAL)}")
        current[key] = unescape(value[1:] if value.startswith(" ") else value)
    for case in cases:
        missing = [key for key in FIELDS if key not in case]
        if missing:
            sys.exit(f"{path}:{case['line']}: [{case['name']}] lacks {', '.join(missing)}")
    return cases


def write_uninterrupted(path, text):
    previous = signal.signal(signal.SIGINT, signal.SIG_IGN)
    try:
        path.write_bytes(text.encode("utf-8"))
    finally:
        signal.signal(signal.SIGINT, previous)


def build(build_dir, program, log):
    jobs = os.environ.get("OTTUM_JOBS", "2")
    command = ["cmake", "--build", str(build_dir), "--target", program, "-j", jobs]
    return subprocess.run(command, stdout=log, stderr=subprocess.STDOUT).returncode == 0


def run(build_dir, program, log, timeout):
    env = dict(os.environ)
    env.update({
        "SDL_VIDEODRIVER": "dummy",
        "SDL_AUDIODRIVER": "dummy",
        "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=0:strict_string_checks=1",
        "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
        "XDG_STATE_HOME": str(build_dir / "state"),
    })
    try:
        done = subprocess.run([str(build_dir / "bin" / program), "--gtest_brief=1"], cwd=build_dir, env=env,
                              stdout=log, stderr=subprocess.STDOUT, timeout=timeout)
        return done.returncode == 0
    except subprocess.TimeoutExpired:
        log.write(f"\n-- timed out after {timeout} s\n".encode())
        return False


def failed_tests(log_path):
    names = []
    for line in log_path.read_text(encoding="utf-8", errors="replace").splitlines():
        if line.startswith("[  FAILED  ]"):
            words = line[len("[  FAILED  ]"):].split()
            name = words[0].rstrip(",") if words else ""
            if name and not name[0].isdigit() and name not in names:
                names.append(name)
        elif "ERROR: AddressSanitizer" in line or "runtime error:" in line:
            names.append("(sanitizer: " + line.strip()[:80] + ")")
    return names


def judge(own_test, failures, log_path):
    """Caught when the program fails, and by the rule's own test when the case names it."""
    if not own_test:
        return "caught", ", ".join(failures[:4]) or str(log_path)
    others = [name for name in failures if name != own_test]
    if own_test not in failures:
        return "elsewhere", f"not {own_test} but " + (", ".join(others[:4]) or str(log_path))
    return "caught", own_test + (f" and {len(others)} more" if others else "")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("names", nargs="*", help="cases to run (all when none)")
    parser.add_argument("--cases", default=str(ROOT / "scripts" / "mutations.txt"), help="the list of cases")
    parser.add_argument("--build", default=str(ROOT / "build" / "test"), help="the configured test tree")
    parser.add_argument("--list", action="store_true", help="print the cases and stop")
    parser.add_argument("--no-baseline", action="store_true", help="skip the unchanged runs")
    parser.add_argument("--timeout", type=int, default=1200, help="seconds a program may run")
    args = parser.parse_args()

    cases = read_cases(pathlib.Path(args.cases))
    if args.names:
        unknown = [name for name in args.names if name not in {case["name"] for case in cases}]
        if unknown:
            sys.exit("no such case: " + ", ".join(unknown))
        cases = [case for case in cases if case["name"] in args.names]
    if args.list:
        for case in cases:
            print(f"{case['name']:24} {case['program']:24} {case['rule']}")
        return 0

    build_dir = pathlib.Path(args.build).resolve()
    if not (build_dir / "CMakeCache.txt").exists():
        sys.exit(f"{build_dir} is not a configured test tree: configure and build it whole first with "
                 "./test.sh -N (or name another with --build)")
    logs = build_dir / "mutate"
    logs.mkdir(exist_ok=True)

    broken = set()
    if not args.no_baseline:
        for program in sorted({case["program"] for case in cases}):
            log_path = logs / f"baseline-{program}.log"
            with open(log_path, "wb") as log:
                ok = build(build_dir, program, log) and run(build_dir, program, log, args.timeout)
            print(f"baseline  {program}: {'passes' if ok else 'FAILS, its cases are skipped (' + str(log_path) + ')'}",
                  flush=True)
            if not ok:
                broken.add(program)

    results = []
    touched = set()
    for case in cases:
        name, program = case["name"], case["program"]
        source = ROOT / case["file"]
        if program in broken:
            results.append((name, "skipped", "the program fails unchanged"))
            continue
        try:
            original = source.read_bytes().decode("utf-8")
        except (OSError, UnicodeDecodeError) as error:
            results.append((name, "refused", str(error)))
            continue
        count = original.count(case["from"])
        if count != 1:
            results.append((name, "refused", f"the text occurs {count} times in {case['file']}"))
            print(f"refused   {name}: {results[-1][2]}", flush=True)
            continue
        log_path = logs / f"{name}.log"
        started = time.monotonic()
        touched.add(program)
        # Whatever happens once the file is changed, an interrupt included, it is put back.
        try:
            write_uninterrupted(source, original.replace(case["from"], case["to"]))
            with open(log_path, "wb") as log:
                if not build(build_dir, program, log):
                    outcome, detail = "no build", str(log_path)
                elif run(build_dir, program, log, args.timeout):
                    outcome, detail = "SURVIVED", str(log_path)
                else:
                    outcome, detail = judge(case.get("test"), failed_tests(log_path), log_path)
        except KeyboardInterrupt:
            outcome, detail = "interrupted", ""
        finally:
            write_uninterrupted(source, original)
        results.append((name, outcome, detail))
        print(f"{outcome:9} {name} ({time.monotonic() - started:.0f} s): {detail}", flush=True)
        if outcome == "interrupted":
            break

    # The programs are built again from the sources as they are, so that no broken binary stays behind.
    for program in sorted(touched):
        with open(logs / f"rebuild-{program}.log", "wb") as log:
            build(build_dir, program, log)

    print("\nsummary")
    for name, outcome, detail in results:
        print(f"  {outcome:9} {name:24} {detail}")
    counts = {}
    for _, outcome, _ in results:
        counts[outcome] = counts.get(outcome, 0) + 1
    print("  " + ", ".join(f"{n} {outcome}" for outcome, n in sorted(counts.items())))
    return 0 if set(counts) <= {"caught"} else 1


if __name__ == "__main__":
    sys.exit(main())
