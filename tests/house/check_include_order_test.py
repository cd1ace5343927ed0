#!/usr/bin/env python3
"""The include check on a small tree of its own: one case for each rule, each file with one include."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_include_order import check, check_tests  # noqa: E402

# (file, the header it includes, whether the check lets it pass)
CASES = [
    # Down the floors, and within a floor.
    ("game/app/flows/Game.cpp", "game/play/PlayController.h", True),
    ("game/play/PlayController.cpp", "game/creatures/HeroWimbit.h", True),
    ("game/creatures/HeroWimbit.cpp", "game/world/PlayEvents.h", True),
    ("game/world/AutoSort.cpp", "game/world/Level.h", True),
    ("engine/ui/Screen.cpp", "engine/core/Object.h", True),
    # Up the floors: the play floor sits above the creatures, and nothing below it sees it.
    ("game/world/AutoSort.cpp", "game/creatures/HeroWimbit.h", False),
    ("game/world/Level.cpp", "game/play/PlayController.h", False),
    ("game/creatures/HeroWimbit.cpp", "game/play/PlayController.h", False),
    ("game/play/PlayController.cpp", "game/app/flows/Game.h", False),
    ("engine/core/Object.cpp", "engine/os/Clock.h", False),
    # The app floor's rooms: down from the flows, never up to them, and no file outside a room.
    ("game/app/flows/Game.cpp", "game/app/editor/LevelEditor.h", True),
    ("game/app/editor/LevelEditor.cpp", "game/app/state/GameState.h", True),
    ("game/app/scores/HighScoreStore.cpp", "game/app/scores/ScoreToken.h", True),
    ("game/app/scores/HighScoreScreen.cpp", "game/app/flows/Game.h", False),
    ("game/app/profile/SaveGame.cpp", "game/app/story/StoryState.h", False),
    ("game/app/Loose.cpp", "game/world/Level.h", False),
    # The Game itself: its own parts include it; a state, a screen or the program does not.
    ("game/app/flows/EditorGame.cpp", "game/app/flows/Game.h", True),
    ("game/app/flows/MainMenuState.cpp", "game/app/flows/Game.h", False),
    ("game/app/editor/EditorState.cpp", "game/app/flows/Game.h", False),
    ("game/main/main.cpp", "game/app/flows/Game.h", False),
    ("game/main/main.cpp", "game/app/flows/GameFactory.h", True),
    # System headers belong to engine/os alone.
    ("engine/os/Clock.cpp", "SDL2/SDL.h", True),
    ("engine/os/Net.cpp", "sys/socket.h", True),
    ("engine/platform/Http.cpp", "curl/curl.h", False),
    ("game/play/PlayController.cpp", "unistd.h", False),
    # Standard headers and files outside the floors are not looked at.
    ("game/world/Maze.cpp", "vector", True),
    ("tools/levelgen/LevelPlan.cpp", "game/play/PlayController.h", True),
    # The creatures' and the world's tests reach no higher than the creatures, through the test support too.
    ("tests/game/world/AutoSortTest.cpp", "game/creatures/HeroWimbit.h", True),
    ("tests/game/creatures/HeroTest.cpp", "game/play/PlayController.h", False),
    ("tests/game/world/LevelTest.cpp", "game/app/flows/Game.h", False),
    ("tests/game/world/HomeTest.cpp", "support/Kit.h", False, {"tests/support/Kit.h": "game/play/PlayController.h"}),
    ("tests/game/world/HomeTest.cpp", "support/Room.h", True, {"tests/support/Room.h": "game/creatures/Monster.h"}),
    ("tests/game/play/PlayTest.cpp", "game/app/flows/Game.h", True),
]


def main():
    failures = []
    for path, included, allowed, *more in CASES:
        files = {path: included, **(more[0] if more else {})}
        with tempfile.TemporaryDirectory() as root:
            for name, header in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
                with open(os.path.join(root, name), "w", encoding="utf-8") as source:
                    source.write(f"#include <{header}>\n")
            flagged = bool(check(root) or check_tests(root))
        if flagged == allowed:
            failures.append(f"{path} including {included}: {'flagged' if allowed else 'passed'}, expected the opposite")
    for failure in failures:
        print(failure)
    print(f"include order self-test: {len(CASES) - len(failures)}/{len(CASES)} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
