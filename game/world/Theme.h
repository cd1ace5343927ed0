#pragma once
// A named set of resources read from a theme file (images, particle-effect definitions, sounds, music
// tracks and fonts), each looked up by a short name. A theme with a parent falls back to it for every name
// it lacks, so a world theme lists only what differs from the base theme.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {
class Bitmap;
class Font;
class MusicTrack;
class ParticleSystem;
class ParticleSystemDef;
class SoundHandle;
class SoundRegistry;
} // namespace engine

namespace game {

class Theme : public virtual engine::Object {
public:
    // Lookups and sound plays climb at most this many parents, so a chain that loops back ends.
    static constexpr int32_t kMaxParentDepth = 16;

    Theme();
    ~Theme() override;
    Theme(const Theme&) = delete;
    Theme& operator=(const Theme&) = delete;

    virtual void clear();
    virtual void addImage(const std::string& name, const std::string& path, int32_t pivotMode);
    virtual void addParticleEffect(const std::string& name, const std::string& path);
    virtual bool addSound(const std::string& name, const std::string& path, int32_t count, float volume,
        float pitch, int32_t category);
    virtual void addMusic(
        const std::string& name, const std::string& path, float fadeInTime, float fadeOutTime, float volume);
    virtual bool addFont(const std::string& name, const std::string& path);

    // Throws engine::Exception "Error parsing theme\n" when the file does not parse; entries read before
    // the error stay.
    void load(const std::string& path);

    void setParent(Theme* parent);
    Theme* getParent() const { return m_parent.get(); }
    const std::string& getBasePath() const { return m_basePath; }
    void setBasePath(const std::string& basePath) { m_basePath = basePath; }

    engine::Bitmap* getImage(const std::string& name) const;
    engine::ParticleSystemDef* getParticleEffectDef(const std::string& name) const;
    // The particles the pools of every effect these themes give (with their parents) would hold, each once.
    static size_t effectParticles(std::initializer_list<const Theme*> themes);
    engine::Font* getFont(const std::string& name) const;
    // A free handle of the named sound pool, or none.
    engine::SoundHandle* getSound(const std::string& name) const;
    // The track becomes the last music of the theme that holds it.
    engine::MusicTrack* getMusic(const std::string& name);
    // A new particle system (no holder yet) built from the named definition; none when the name is
    // missing or the definition does not build.
    engine::ParticleSystem* createParticleEffect(const std::string& name) const;
    void playSound(const std::string& name, float volume, float pitch);
    // A track of the first theme in the chain that has music, never the one it gave last time when it has
    // two or more; none without music.
    engine::MusicTrack* pickRandomMusic();

private:
    std::map<std::string, engine::Ref<engine::Bitmap>> m_images;
    std::map<std::string, engine::Ref<engine::ParticleSystemDef>> m_particleEffects;
    std::map<std::string, engine::Ref<engine::Font>> m_fonts;
    std::string m_basePath;
    engine::Ref<engine::SoundRegistry> m_sounds;
    engine::Ref<Theme> m_parent;
    std::map<std::string, engine::Ref<engine::MusicTrack>> m_music;
    engine::MusicTrack* m_lastMusic = nullptr;
};

} // namespace game
