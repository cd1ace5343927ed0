/*
 * Keeps the loaded sounds by name and the list of live handles that play them, on top of one sound
 * device. Loading opens a source and stores it under its name; createHandle() looks the source up,
 * opens a handle on it and lists the handle, so that stopAll() and updateAll() reach it. A source
 * can be unloaded only while its handle count is zero. Handles may leave the list in the middle of
 * a walk over it, so removeHandle() corrects the walks in progress. init() has to succeed before
 * the system is used, which createSimpleSoundDX() sees to.
 */
#include "engine/audio/SimpleSoundDX.h"

#include <algorithm>

#include "engine/audio/FileStream.h"
#include "engine/audio/SoundHandleDX.h"
#include "engine/audio/WaveBufferSource.h"
#include "engine/io/MemoryTracker.h"
#include "engine/audio/SoundDevice.h"

namespace engine {

SimpleSoundDX::SimpleSoundDX(WindowHandle window, std::unique_ptr<os::SoundDevice> device)
    : m_device(std::move(device))
    , m_window(window)
{
}

SimpleSoundDX::~SimpleSoundDX()
{
    if (getSoundSystem() == this)
        setSoundSystem(nullptr);
    if (m_device)
        m_device->close();
    // Handles can outlive the system, so they are detached, not destroyed, and this happens before
    // the sources are deleted. The loop is not a registered walk, so detaching must not take a
    // handle out of m_handles.
    for (SoundHandleDX* handle : m_handles)
        handle->detachFromSystem();
    m_handles.clear();
    for (auto& [name, source] : m_sounds)
        delete source;
    m_sounds.clear();
    m_primary.reset();
}

bool SimpleSoundDX::init()
{
    App* app = getApp();
    // A device given to the constructor is used as it is; otherwise one is created here.
    if (!m_device) {
        std::string error;
        m_device = os::SoundDevice::create(&error);
        if (!m_device) {
            if (app)
                app->logEngine("SimpleSoundDX::init - no sound device: %s\n", error.c_str());
            return false;
        }
    }
    if (!m_device->setCooperativeLevel(m_window, os::kCooperativePriority)) {
        if (app)
            app->logEngine("SimpleSoundDX::init - SetCooperativeLevel failed\n");
        return false;
    }
    os::BufferDesc desc;
    desc.size = os::kBufferDescSize;
    desc.flags = os::kCapsPrimaryBuffer;
    m_primary = m_device->createSoundBuffer(desc);
    if (!m_primary) {
        if (app)
            app->logEngine("SimpleSoundDX::init - CreateSoundBuffer for the primary buffer failed\n");
        return false;
    }
    os::WaveFormat format;
    format.formatTag = os::kFormatPcm;
    format.channels = 2;
    format.samplesPerSec = 44100;
    format.bitsPerSample = 16;
    // Two channels of 16 bits make 2 * 2 = 4 bytes a frame, and 44100 frames of 4 bytes make the
    // 176400 bytes a second below.
    format.blockAlign = 4;
    format.avgBytesPerSec = 176400;
    if (!m_primary->setFormat(format)) {
        if (app)
            app->logEngine("SimpleSoundDX::init - SetFormat failed\n");
        return false;
    }
    m_primary->play(os::kPlayLooping);
    m_masterVolume = 1.0f;
    return true;
}

bool SimpleSoundDX::isLoaded(const std::string& name)
{
    return m_sounds.count(name) != 0;
}

SoundDataSource* SimpleSoundDX::findSource(const std::string& name)
{
    auto it = m_sounds.find(name);
    return it == m_sounds.end() ? nullptr : it->second;
}

bool SimpleSoundDX::addSource(const std::string& name, std::unique_ptr<SoundDataSource> source)
{
    if (!source || isLoaded(name))
        return false;
    // From here the map owns the source through a raw pointer, which unload(), purgeUnused() or
    // the destructor gives up.
    m_sounds[name] = source.release();
    return true;
}

bool SimpleSoundDX::load(
    const std::string& name, std::unique_ptr<SoundDataSource> source, SoundStreamAdapter* stream)
{
    // A name already loaded counts as success: the new source is dropped and the stream is never
    // opened, whereas addSource() answers false for a duplicate.
    if (isLoaded(name))
        return true;
    if (!source->open(stream))
        return false;
    return addSource(name, std::move(source));
}

bool SimpleSoundDX::loadStatic(const std::string& name, SoundStreamAdapter* stream)
{
    MemoryTracker::setAllocationSite(__FILE__, __LINE__);
    return load(name, std::make_unique<WaveBufferSource>(), stream);
}

bool SimpleSoundDX::loadStreamed(const std::string& name, SoundStreamAdapter* stream)
{
    MemoryTracker::setAllocationSite(__FILE__, __LINE__);
    return load(name, std::make_unique<FileStream>(), stream);
}

int32_t SimpleSoundDX::getSoundCount()
{
    return static_cast<int32_t>(m_sounds.size());
}

void SimpleSoundDX::unload(const std::string& name)
{
    auto it = m_sounds.find(name);
    // A sound still in use stays loaded, and the caller is not told.
    if (it == m_sounds.end() || it->second->getHandleCount() != 0)
        return;
    SoundDataSource* source = it->second;
    m_sounds.erase(it);
    source->release();
}

void SimpleSoundDX::purgeUnused()
{
    for (auto it = m_sounds.begin(); it != m_sounds.end();) {
        if (it->second->getHandleCount() == 0) {
            it->second->release();
            it = m_sounds.erase(it);
        } else {
            ++it;
        }
    }
}

SoundHandle* SimpleSoundDX::createHandle(const std::string& name, bool software, int32_t group)
{
    SoundDataSource* source = findSource(name);
    if (!source)
        return nullptr;
    MemoryTracker::setAllocationSite(__FILE__, __LINE__);
    // The duration decides the handle's type, not whether the sound was loaded static or streamed;
    // a sound of exactly the limit gets the static handle.
    SoundHandleDX* handle = source->getDuration() > kStaticDurationLimit ? new SoundHandleDX(this)
                                                                         : new StaticSoundHandleDX(this);
    if (!handle->open(name, software)) {
        // The handle is not in m_handles yet; removeHandle() ignores one it does not find.
        handle->release();
        return nullptr;
    }
    m_handles.push_back(handle);
    handle->setGroup(group);
    return handle;
}

void SimpleSoundDX::removeHandle(SoundHandleDX* handle)
{
    auto it = std::find(m_handles.begin(), m_handles.end(), handle);
    if (it == m_handles.end())
        return;
    const auto removed = static_cast<size_t>(it - m_handles.begin());
    m_handles.erase(it);
    // More than one walk can be in progress, when an operation starts another. Example: a walk at
    // index 1 with end 3 loses handle 1, so end becomes 2 and index 0; the loop's increment brings
    // it back to 1, where the former handle 2 now sits. Losing handle 2 instead would lower only
    // the end.
    for (Walk* w : m_walks) {
        if (removed < w->end)
            --w->end;
        // The walk's next step then lands on the handle that moved into the freed place.
        if (removed <= w->index)
            --w->index;
    }
}

template <typename Operation> void SimpleSoundDX::forEachHandle(Operation operation)
{
    Walk walk;
    // The end is fixed at the start, so handles created during the walk are not visited. Indices
    // are used because adding or removing handles can invalidate iterators.
    walk.end = m_handles.size();
    m_walks.push_back(&walk);
    for (walk.index = 0; walk.index < walk.end; ++walk.index)
        operation(m_handles[walk.index]);
    // Walks nest, so the last entry is this one.
    m_walks.pop_back();
}

void SimpleSoundDX::setMasterVolume(float volume)
{
    m_masterVolume = clampUnit(volume);
}

void SimpleSoundDX::stopAll()
{
    forEachHandle([](SoundHandleDX* handle) { handle->stop(); });
}

void SimpleSoundDX::updateAll(int32_t elapsedMs)
{
    forEachHandle([elapsedMs](SoundHandleDX* handle) { handle->update(elapsedMs); });
}

SimpleSoundDX* createSimpleSoundDX(WindowHandle window)
{
    return createSimpleSoundDX(window, nullptr);
}

SimpleSoundDX* createSimpleSoundDX(WindowHandle window, std::unique_ptr<os::SoundDevice> device)
{
    MemoryTracker::setAllocationSite(__FILE__, __LINE__);
    auto* system = new SimpleSoundDX(window, std::move(device));
    if (!system->init()) {
        delete system;
        system = nullptr;
    }
    // After a failed init() this installs null, so no system is current then, not even an earlier
    // one.
    setSoundSystem(system);
    return system;
}

} // namespace engine
