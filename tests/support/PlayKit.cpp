#include "support/PlayKit.h"

#include "game/play/PlayState.h"
#include "game/world/PlayerSpawner.h"
#include "support/PlayEventsRecorder.h"

namespace test {

PlayKit::PlayKit(const std::vector<std::string>& maze, ControllerMaker make)
    : m_rows(maze)
{
    m_screen = new game::GameScreen();
    m_controller = make ? make(m_screen.get()) : new game::PlayController(m_screen.get());
    drawMaze(*m_controller->getMaze(), maze);
}

PlayKit::~PlayKit()
{
    m_controller->clearObjects();
    m_controller->detachHudParts();
}

void PlayKit::run(float seconds, float dt)
{
    engine::FrameEvent frame;
    frame.elapsed = dt;
    const int frames = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i)
        frameOnce(frame);
}

void PlayKit::frameOnce(engine::FrameEvent& frame)
{
    m_controller->update(frame);
    m_screen->update(frame);
}

const char* PlayKit::stateName()
{
    game::PlayState* state = m_controller->flow().current();
    return state ? state->getName() : "none";
}

engine::Point PlayKit::cellOf(char mark) const { return markedCell(m_rows, mark); }

engine::Vec2 PlayKit::centreOf(char mark) const
{
    return m_controller->getMaze()->cellToPixel(cellOf(mark));
}

game::HeroWimbit* PlayKit::standingHero(char mark)
{
    m_controller->spawnHero();
    game::HeroWimbit* hero = m_controller->getHero();
    hero->spawn(m_controller.get(), cellOf(mark));
    hero->setState(hero->getMoveState());
    return hero;
}

void PlayKit::addPlayerSpawner(const engine::Point& cell)
{
    engine::Ref<game::PlayerSpawner> spawner = new game::PlayerSpawner(m_controller.get());
    m_controller->addObject(spawner.get());
    spawner->setCell(cell);
}

} // namespace test
