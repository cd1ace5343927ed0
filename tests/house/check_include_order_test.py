#!/usr/bin/env python3
"""The include check on a small tree of its own: which world files may include a creature header."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_include_order import check  # noqa: E402

CREATURE = '#include "game/creatures/HeroWimbit.h"\n'
CASES = [
    ("game/world/PlayController.cpp", True),
    ("game/world/PlayControllerDevices.cpp", True),
    ("game/world/PlayStates.cpp", True),
    ("game/world/LevelStartStates.cpp", True),
    ("game/world/RetroController.cpp", True),
    ("game/world/AutoSort.cpp", False),
    ("game/world/DevicePlayStates.cpp", False),
    ("game/world/PlayController.h", False),
    ("game/world/extra/PlayController.cpp", False),
    ("engine/ui/PlayController.cpp", False),
]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        for path, allowed in CASES:
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as source:
                source.write(CREATURE)
        flagged = {problem.split(":", 1)[0] for problem in check(root)}
    for path, allowed in CASES:
        if (path in flagged) == allowed:
            failures.append(f"{path}: {'flagged' if allowed else 'passed'}, expected the opposite")
    for failure in failures:
        print(failure)
    print(f"include order self-test: {len(CASES) - len(failures)}/{len(CASES)} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
