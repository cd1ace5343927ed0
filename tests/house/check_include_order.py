#!/usr/bin/env python3
"""Keeps the floors of the source tree in order: an include may point down, never up.

Floors, lowest first: engine/core, engine/os, engine/io, engine/graphics, engine/platform, engine/audio,
engine/ui, game/world, game/creatures, game/play, game/app. The app floor is rooms, lowest first: the flow
state's base and faces (state), profiles and progress (profile), the score tables (scores), the story (story),
the screens and maps between levels (between), the level editor (editor), and the flows with the Game on top
(flows). System headers of SDL, curl and POSIX belong to engine/os. Only the Game's own parts include the Game: every
flow state is given its faces, and the program and the embedding library need only its factory.
"""
import os
import re
import sys

FLOORS = ["engine/core", "engine/os", "engine/io", "engine/graphics", "engine/platform", "engine/audio",
          "engine/ui", "game/world", "game/creatures", "game/play"]
APP_ROOMS = ["state", "profile", "scores", "story", "between", "editor", "flows"]
FLOORS += [f"game/app/{room}" for room in APP_ROOMS]
RANK = {floor: i for i, floor in enumerate(FLOORS)}
GAME_HEADER = "game/app/flows/Game.h"
GAME_PARTS = {"game/app/flows/Game.cpp", "game/app/flows/EditorGame.cpp", "game/app/flows/LoadingSteps.cpp"}
SYSTEM_ONLY_IN_OS = re.compile(
    r"^(SDL|SDL2/|curl/|sys/|unistd\.h|pthread\.h|fcntl\.h|dlfcn\.h|signal\.h|execinfo\.h|ucontext\.h|"
    r"dirent\.h|poll\.h|netinet/|arpa/|netdb\.h|termios\.h|spawn\.h|link\.h)")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def floor_of(path):
    parts = path.replace(os.sep, "/").split("/")
    if parts[:2] == ["game", "app"]:
        return "/".join(parts[:3]) if len(parts) >= 4 else "game/app"
    return "/".join(parts[:2]) if len(parts) >= 2 else ""


def check(root):
    problems = []
    for top in ("engine", "game"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                mine = floor_of(relative)
                if mine == "game/app":
                    problems.append(f"{relative} sits on the app floor outside its rooms")
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        included = match.group(1)
                        if included == GAME_HEADER and relative not in GAME_PARTS:
                            problems.append(f"{relative}:{number}: includes the Game, which only its own parts do")
                        if mine not in RANK:
                            continue
                        target = floor_of(included)
                        where = f"{relative}:{number}: {included}"
                        if target in RANK and RANK[target] > RANK[mine]:
                            problems.append(f"{where} points up from {mine} to {target}")
                        if mine != "engine/os" and SYSTEM_ONLY_IN_OS.match(included):
                            problems.append(f"{where} is a system header that only engine/os may include")
    return problems


# The creatures' and the world's tests play without a controller, a game or an app: neither they nor the
# test support they include reach above the creatures.
TESTS_BELOW_PLAY = ("tests/game/world/", "tests/game/creatures/")
HIGHEST_FOR_TESTS_BELOW_PLAY = "game/creatures"


def reach_of(root, relative, seen):
    """The highest floor a test file reaches through its own includes and those of the test support."""
    if relative in seen:
        return -1
    seen.add(relative)
    highest = -1
    try:
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as source:
            lines = source.readlines()
    except OSError:
        return -1
    for line in lines:
        match = INCLUDE.match(line)
        if not match:
            continue
        included = match.group(1)
        if included.startswith("support/"):
            highest = max(highest, reach_of(root, "tests/" + included, seen))
        target = floor_of(included)
        if target in RANK:
            highest = max(highest, RANK[target])
        elif target == "game/app":
            highest = max(highest, len(FLOORS))
    return highest


def check_tests(root):
    problems = []
    for prefix in TESTS_BELOW_PLAY:
        for folder, _, files in os.walk(os.path.join(root, prefix)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                relative = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                if reach_of(root, relative, set()) > RANK[HIGHEST_FOR_TESTS_BELOW_PLAY]:
                    problems.append(f"{relative} reaches above {HIGHEST_FOR_TESTS_BELOW_PLAY} (a controller, the game "
                                    "or the app), directly or through the test support it includes")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    problems = check(os.path.abspath(root)) + check_tests(os.path.abspath(root))
    for problem in problems:
        print(problem)
    print(f"include order: {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
