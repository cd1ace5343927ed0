#pragma once
// Helpers of the device and pickup tests: their room, a hero standing in its move state on a cell, a device
// placed and started in a room level, a played room with its hero, and the element a grid object writes into
// a level file.

#include <cctype>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/io/XmlWriter.h"
#include "support/PlayEventsRecorder.h"
#include "support/PlayRoom.h"
#include "support/RecordingGame.h"
#include "support/UiTestApp.h"

namespace test {

// Two rows of four cells, the hero's in the top left.
inline const std::vector<std::string> kDeviceRoom = {
    "+-+-+-+-+",
    "|H . . .|",
    "+ + + + +",
    "|. . . .|",
    "+-+-+-+-+",
};

// The hero of a room level, which its recorder reads.
inline game::HeroWimbit* standingHero(RoomLevel& room, const engine::Point& cell)
{
    engine::Ref<game::HeroWimbit> hero = new game::HeroWimbit(&room);
    room.addObject(hero.get());
    room.events.hero = hero.get();
    hero->spawn(&room.events, cell);
    hero->setState(hero->getMoveState());
    return hero.get();
}

template <typename T> T* placeDevice(game::Level& level, const engine::Point& cell)
{
    engine::Ref<T> device = new T(&level);
    level.addObject(device.get());
    device->setCell(cell);
    device->setLevel(&level);
    return device.get();
}

// A played room (the device room unless given) with the hero standing on its 'H' cell.
struct DeviceRoom {
    explicit DeviceRoom(const std::vector<std::string>& rows = kDeviceRoom)
        : room(new PlayRoom(rows))
    {
        room->bringInHero(room->cellOf('H'));
    }

    PlayRoom& play() { return *room; }
    game::HeroWimbit* hero() { return room->hero(); }

    void step(game::GridObject& object, float dt)
    {
        engine::FrameEvent frame;
        frame.elapsed = dt;
        object.update(frame);
    }

    UiTestApp app;
    RecordingGame game;
    engine::Ref<PlayRoom> room;
};

class DeviceRoomTest : public ::testing::Test, public DeviceRoom {
protected:
    explicit DeviceRoomTest(const std::vector<std::string>& rows = kDeviceRoom)
        : DeviceRoom(rows)
    {
    }
};

inline std::string writtenXml(game::GridObject& object)
{
    const std::string path = ::testing::TempDir() + "device.xml";
    {
        engine::XmlWriter writer(path);
        object.writeXml(writer);
        writer.close();
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

} // namespace test
