/*
 * The operations that stand for the play controller's work put a line in calls first; those that
 * move something then pass on to the room, and the rest answer a fixed or preset value. The object
 * lists are rebuilt from the room at each request, so a reference a getter returned earlier
 * changes its contents when that list is next filled.
 */
#include "support/PlayStateRecorder.h"

#include <algorithm>

namespace test {

PlayStateRecorder::PlayStateRecorder(PlayRoom& room)
    : m_room(room)
    , m_board(room, &room.screen())
{
}

const PlayStateRecorder::ListOf<game::Follower>& PlayStateRecorder::getSpecialFollowers() const
{
    m_specials.clear();
    for (const engine::Ref<game::Follower>& follower : fill(m_followers))
        if (follower->getKindRecord().kind == game::ObjectKind::SpecialFollower)
            m_specials.push_back(follower);
    return m_specials;
}

bool PlayStateRecorder::runPlayFrame(engine::FrameEvent& event)
{
    note("runPlayFrame");
    // This goes straight to the room and not through this class's own updateObjects, so a played
    // frame leaves the one line "runPlayFrame".
    m_room.updateObjects(event);
    m_room.meet();
    return levelComplete;
}

void PlayStateRecorder::updateObjects(engine::FrameEvent& event)
{
    note("updateObjects");
    m_room.updateObjects(event);
}

void PlayStateRecorder::updateFollowers(engine::FrameEvent& event)
{
    note("updateFollowers");
    for (const engine::Ref<game::Follower>& follower : fill(m_followers))
        follower->update(event);
}

void PlayStateRecorder::sweepDeadObjects()
{
    note("sweepDeadObjects");
    m_room.sweepDeadObjects();
}

game::GridObject* PlayStateRecorder::spawnFollower(game::GridObject*, float)
{
    note("spawnFollower");
    return nullptr;
}

game::GridObject* PlayStateRecorder::spawnSpecialFollower(game::GridObject*, float)
{
    note("spawnSpecialFollower");
    return nullptr;
}

game::GridObject* PlayStateRecorder::spawnMonster(game::GridObject* spawner)
{
    note("spawnMonster");
    return m_room.spawnMonster(spawner);
}

bool PlayStateRecorder::bringInHero()
{
    note("bringInHero");
    return false;
}

game::Medal PlayStateRecorder::rateLevel()
{
    note("rateLevel");
    return medal;
}

void PlayStateRecorder::shakeScreen(float seconds, float amplitude)
{
    // std::to_string writes six decimals, so shakeScreen(0.5f, 4.0f) is kept as "shake 0.500000
    // 4.000000", and count needs that exact text.
    note("shake " + std::to_string(seconds) + " " + std::to_string(amplitude));
}

int PlayStateRecorder::count(const std::string& call) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

} // namespace test
