#pragma once
// The plain monster kinds: SimpleZoog starts with its type's first movement set and honours the paused
// flag; ArmorZoog wears armour that a zap cannot break (it laughs instead); CloakZoog is a cloaked figure;
// FireZoog has horns, its own blobs and trail, and melts out of ice almost at once.

#include "engine/ui/Image.h"
#include "engine/ui/Selector.h"
#include "game/creatures/GenericZoog.h"

namespace game {

class SimpleZoog : public GenericZoog {
public:
    explicit SimpleZoog(Level* owner);

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void buildStates() override;
};

// The armoured and the cloaked kinds: one picture per direction and no eyes.
class FigureZoog : public SimpleZoog {
public:
    using SimpleZoog::SimpleZoog;

    void attachGameView(GameScreen* screen) override;
    void detachGameView() override;
    void setDirection(Direction direction) override;
    engine::Selector* getPicture() const { return m_picture.get(); }

protected:
    // The pictures North, East, South and West.
    virtual const char* pictureName(Direction direction) const = 0;
    // Whether the picture is the monster's overlay, which flies off when it is zapped or bombed.
    virtual bool pictureFliesOff() const { return true; }

private:
    engine::Ref<engine::Selector> m_picture;
};

class ArmorZoog : public FigureZoog {
public:
    static constexpr float kLaughInterval = 2.0f;

    explicit ArmorZoog(Level* owner);

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void update(engine::FrameEvent& frame) override;
    // The zap bounces off with a laugh, at most every two seconds; the state stays.
    void zap() override;
    float getLaughTimer() const { return m_laughTimer; }

protected:
    const char* pictureName(Direction direction) const override;

private:
    float m_laughTimer = 10.0f;
};

class CloakZoog : public FigureZoog {
public:
    using FigureZoog::FigureZoog;

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }

protected:
    const char* pictureName(Direction direction) const override;
};

class FireZoog : public SimpleZoog {
public:
    explicit FireZoog(Level* owner);

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void attachGameView(GameScreen* screen) override;
    void detachGameView() override;
    void setDirection(Direction direction) override;
    void resetVisuals() override;
    void resetVisualsForward() override { }
    void onUnfreeze() override;
    engine::Selector* getHorns() const { return m_horns.get(); }
    engine::Image* getNorthHorns() const { return m_northHorns.get(); }

protected:
    void addBehindBlobs() override;
    void addBeforeBlobs() override;

private:
    engine::Ref<engine::Selector> m_horns;
    engine::Ref<engine::Image> m_northHorns;
};

} // namespace game
