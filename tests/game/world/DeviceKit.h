#pragma once
// Helpers of the device and pickup tests: their room, a hero standing in its move state on a cell, a device
// placed and started in a room level or the play controller, and the element a grid object writes into a
// level file.

#include <cctype>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/io/XmlWriter.h"
#include "support/PlayEventsRecorder.h"
#include "support/PlayKit.h"

namespace test {

// Two rows of four cells, the hero's in the top left.
inline const std::vector<std::string> kDeviceRoom = {
    "+-+-+-+-+",
    "|H . . .|",
    "+ + + + +",
    "|. . . .|",
    "+-+-+-+-+",
};

inline game::HeroWimbit* standingHero(PlayKit& kit, const engine::Point& cell)
{
    kit.controller().spawnHero();
    game::HeroWimbit* hero = kit.controller().getHero();
    hero->spawn(&kit.controller(), cell);
    hero->setState(hero->getMoveState());
    return hero;
}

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

template <typename T> T* placeDevice(PlayKit& kit, const engine::Point& cell)
{
    return placeDevice<T>(kit.controller(), cell);
}

// A play kit on the room (the device room unless given) with the hero standing on its 'H' cell.
class DeviceRoomTest : public ::testing::Test {
protected:
    explicit DeviceRoomTest(const std::vector<std::string>& room = kDeviceRoom)
        : kit(room)
    {
        standingHero(kit, kit.cellOf('H'));
    }

    game::PlayController& play() { return kit.controller(); }
    game::HeroWimbit* hero() { return play().getHero(); }

    void step(game::GridObject& object, float dt)
    {
        engine::FrameEvent frame;
        frame.elapsed = dt;
        object.update(frame);
    }

    PlayKit kit;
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
