/*
 * Plays loaded sounds through mixer buffers, either streamed through a ring of two halves or
 * copied whole. open claims a source by name and fills the buffer, play starts it, and regular
 * update calls top up the ring, advance the fades and set the volume. The streamed path keeps the
 * cursor, the awaited half and the end flag in step, so rewind resets them together before it
 * refills. Listener calls may release the handle in mid-operation, which is why operations hold a
 * Busy counter that puts off the deletion.
 */
#include "engine/audio/SoundHandleDX.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SimpleSoundDX.h"
#include "engine/audio/SoundDataSource.h"
#include "engine/io/MemoryTracker.h"
#include "engine/audio/SoundDevice.h"

namespace engine {

namespace {

constexpr uint32_t kStreamingFlags
    = os::kCapsGetCurrentPosition2 | os::kCapsCtrlPositionNotify | os::kCapsCtrlVolume | os::kCapsCtrlPan;
constexpr uint32_t kSoftwareFlags = os::kCapsCtrlFrequency | os::kCapsLocSoftware;
constexpr uint32_t kStaticFlags = kStreamingFlags | os::kCapsCtrlFrequency;

float clampRange(float v, float low, float high)
{
    // NaN compares false everywhere and lands on the low end.
    if (!(v > low))
        return low;
    return v < high ? v : high;
}

} // namespace

int32_t volumeToMillibels(float volume)
{
    // Zero, negative and NaN volumes all leave here, which keeps them away from the logarithm.
    if (!(volume > 0.0f))
        return os::kVolumeMin;
    // A volume of 0.5 gives 2000 * -0.6931, truncated to -1386; volumes above 1 come out positive
    // and are cut to 0 below.
    const double millibels = std::trunc(2000.0 * std::log(static_cast<double>(volume)));
    if (millibels < os::kVolumeMin)
        return os::kVolumeMin;
    return millibels > 0.0 ? 0 : static_cast<int32_t>(millibels);
}

SoundHandleDX::Busy::~Busy()
{
    // The outermost scope to close carries out a pending release. The handle may be gone
    // afterwards, so nothing may touch a member once the last Busy has ended.
    if (--m_handle.m_busy == 0 && m_handle.m_releaseRequested)
        m_handle.destroy();
}

SoundHandleDX::SoundHandleDX(SimpleSoundDX* system)
    : m_system(system)
{
}

void SoundHandleDX::notifyStopped()
{
    if (m_listener)
        m_listener->stopped(this);
}

void SoundHandleDX::notifyLooped()
{
    if (m_listener)
        m_listener->looped(this);
}

std::unique_ptr<os::SoundBuffer> SoundHandleDX::createBuffer(
    uint32_t flags, uint32_t size, const os::WaveFormat& format)
{
    if (!m_system || !m_system->device())
        return nullptr;
    os::BufferDesc desc;
    desc.size = os::kBufferDescSize;
    desc.flags = flags;
    desc.bufferBytes = size;
    desc.format = &format;
    return m_system->device()->createSoundBuffer(desc);
}

SoundDataSource* SoundHandleDX::claimSource(const std::string& name)
{
    if (m_buffer || !m_system)
        return nullptr;
    SoundDataSource* source = m_system->findSource(name);
    if (!source)
        return nullptr;
    source->rewind();
    if (source->addHandle(this) < 0)
        return nullptr;
    return source;
}

bool SoundHandleDX::open(const std::string& name, bool software)
{
    SoundDataSource* source = claimSource(name);
    if (!source)
        return false;
    const os::WaveFormat format = source->getFormat();
    // Two seconds of sound: at 176400 bytes per second the ring is 352800 bytes and each half
    // 176400. The 64-bit product cannot wrap before it is compared with the limit.
    const uint64_t size = uint64_t(format.avgBytesPerSec) * 2;
    if (size <= os::kBufferSizeMax)
        m_buffer = createBuffer(kStreamingFlags | (software ? kSoftwareFlags : 0), uint32_t(size), format);
    if (!m_buffer) {
        source->removeHandle(this);
        return false;
    }
    m_source = source;
    MemoryTracker::setAllocationSite(__FILE__, __LINE__);
    m_name = name;
    m_bufferSize = static_cast<uint32_t>(size);
    m_halfSize = m_bufferSize / 2;
    m_sampleRate = format.samplesPerSec;
    m_readPosition = 0;
    m_bytesPlayed = 0;
    m_lastCursor = 0;
    fillBuffer(0, m_bufferSize);
    // Both halves are full now, so the next refill waits until the cursor enters the second half.
    m_pendingHalf = m_halfSize;
    return true;
}

void SoundHandleDX::startFadeIn()
{
    if (m_fadeInTime > 0.0f) {
        m_fadeTimer = m_fadeInTime;
        m_fadeState = FadingIn;
        // Both play versions call this before starting the buffer, so a fade-in begins from
        // silence and not with a burst at the old volume.
        applyVolume(0.0f);
    } else {
        m_fadeState = Steady;
        applyVolume(m_volume);
    }
}

bool SoundHandleDX::play()
{
    Busy busy(*this);
    if (m_ended)
        stop();
    // A handle that is still fading out counts as playing: the call succeeds and the fade goes on.
    if (m_playing)
        return true;
    if (!m_buffer)
        return false;
    startFadeIn();
    // The ring turns endlessly whatever the loop flag says; looping of the sound itself is settled
    // in fillBuffer when the source meets its end.
    m_buffer->play(os::kPlayLooping);
    m_playing = true;
    return true;
}

void SoundHandleDX::pause()
{
    // The ring position and counters stay as they are, and the listener is not told.
    if (m_buffer)
        m_buffer->stop();
    m_playing = false;
}

void SoundHandleDX::stop()
{
    Busy busy(*this);
    // With a fade-out time set, stop only starts the fade: isPlaying stays true, and updateFade
    // does the real stop once the volume reaches zero.
    if (m_fadeOutTime > 0.0f) {
        // A fade already under way keeps running: restarting it on every call would never let it end.
        if (m_fadeState != FadingOut) {
            m_fadeState = FadingOut;
            m_fadeTimer = m_fadeOutTime;
        }
        return;
    }
    if (!m_buffer)
        return;
    m_buffer->stop();
    // Cleared before rewind, which would otherwise notify the listener as well and report the same
    // stop twice.
    m_playing = false;
    rewind();
    notifyStopped();
}

void SoundHandleDX::rewind()
{
    Busy busy(*this);
    if (m_playing) {
        if (m_buffer)
            m_buffer->stop();
        m_playing = false;
        notifyStopped();
    }
    if (m_buffer)
        m_buffer->setCurrentPosition(0);
    if (m_source)
        m_source->rewind();
    m_readPosition = 0;
    m_pendingHalf = 0;
    m_ended = false;
    m_bytesPlayed = 0;
    m_lastCursor = 0;
    // Must come last: it needs the source at its start and m_ended cleared, or it would write
    // silence. Only the first half is filled; with m_pendingHalf at 0, the next updateData fills
    // the second.
    fillBuffer(0, m_halfSize);
}

void SoundHandleDX::release()
{
    if (m_busy > 0) {
        m_releaseRequested = true;
        return;
    }
    destroy();
}

void SoundHandleDX::destroy()
{
    // Leaves the system's list and then the source's before the delete, so neither keeps a pointer
    // to a dead handle. A static handle has no m_source here, having left its source in open.
    if (m_system)
        m_system->removeHandle(this);
    if (m_buffer) {
        m_buffer->stop();
        m_buffer.reset();
    }
    if (m_source) {
        m_source->removeHandle(this);
        m_source = nullptr;
    }
    delete this;
}

void SoundHandleDX::detachFromSystem()
{
    if (m_buffer)
        m_buffer->stop();
    m_playing = false;
    if (m_source) {
        m_source->removeHandle(this);
        m_source = nullptr;
    }
    // From here on applyVolume uses the bare volume and destroy skips the system. The handle
    // itself lives on until its owner releases it.
    m_system = nullptr;
}

void SoundHandleDX::setFrequency(float pitch)
{
    if (pitch < 0.0f || std::isnan(pitch))
        return;
    m_pitch = pitch;
    if (!m_buffer)
        return;
    // The pitch multiplies the sound's own rate: 0.5 on 44100 Hz asks for 22050. A pitch of 0 ends
    // up at the lowest frequency allowed.
    const double hz = std::trunc(static_cast<double>(pitch) * m_sampleRate);
    const double clamped = std::clamp(hz, double(os::kFrequencyMin), double(os::kFrequencyMax));
    m_buffer->setFrequency(static_cast<uint32_t>(clamped));
}

void SoundHandleDX::setPan(float pan)
{
    m_pan = clampRange(pan, -1.0f, 1.0f);
    // The sign is turned round: a pan of 0.25 goes to the buffer as -2500.
    if (m_buffer)
        m_buffer->setPan(static_cast<int32_t>(m_pan * -10000.0f));
}

void SoundHandleDX::setVolume(float volume)
{
    // Only stored; the buffer hears of it at the next updateFade or when play starts the sound.
    m_volume = clampRange(volume, 0.0f, 1.0f);
}

void SoundHandleDX::setFadeInTime(float seconds)
{
    m_fadeInTime = seconds > 0.0f ? seconds : 0.0f;
}

void SoundHandleDX::setFadeOutTime(float seconds)
{
    m_fadeOutTime = seconds > 0.0f ? seconds : 0.0f;
}

void SoundHandleDX::update(int32_t elapsedMs)
{
    if (!m_buffer || !m_playing)
        return;
    Busy busy(*this);
    // Goes first because it advances m_bytesPlayed, which updateFade compares with the start of
    // the fade-out.
    updateData();
    updateFade(elapsedMs);
    refreshStatus();
}

void SoundHandleDX::applyVolume(float volume)
{
    float v = volume;
    // A volume of 0.5 in a group at 0.8 under a master of 0.5 gives 0.2, or -3218 for the buffer.
    // Since updateFade ends here on each update, group and master changes reach playing sounds
    // without further calls.
    if (m_system)
        v *= m_system->getGroupVolume(m_group) * m_system->getMasterVolume();
    if (m_buffer)
        m_buffer->setVolume(volumeToMillibels(v));
}

void SoundHandleDX::zeroBuffer(uint32_t offset, uint32_t length)
{
    if (!m_buffer)
        return;
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0;
    uint32_t secondBytes = 0;
    if (!m_buffer->lock(offset, length, &first, &firstBytes, &second, &secondBytes))
        return;
    // The locked range may run past the end of the ring, in which case the second region holds the
    // part that wrapped to the start.
    std::fill_n(static_cast<uint8_t*>(first), firstBytes, uint8_t(0));
    if (second)
        std::fill_n(static_cast<uint8_t*>(second), secondBytes, uint8_t(0));
    m_buffer->unlock(first, firstBytes, second, secondBytes);
}

void SoundHandleDX::fillBuffer(uint32_t offset, uint32_t length)
{
    if (!m_buffer)
        return;
    if (m_ended || !m_source) {
        zeroBuffer(offset, length);
        return;
    }
    void* regions[2] = { nullptr, nullptr };
    uint32_t sizes[2] = { 0, 0 };
    if (!m_buffer->lock(offset, length, &regions[0], &sizes[0], &regions[1], &sizes[1]))
        return;
    bool looped = false;
    for (int i = 0; i < 2 && regions[i]; ++i) {
        if (m_ended) {
            std::fill_n(static_cast<uint8_t*>(regions[i]), sizes[i], uint8_t(0));
            continue;
        }
        const bool end = m_source->getBytes(sizes[i], regions[i], m_loop, m_readPosition);
        // A looping sound ends only when its source is exhausted. m_endOffset records where this
        // fill began, not the exact end, and updateData uses it to tell which half has to play out
        // before stopping.
        if (end && (!m_loop || m_source->isExhausted())) {
            m_ended = true;
            m_endOffset = offset;
        } else if (end) {
            looped = true;
        }
    }
    m_buffer->unlock(regions[0], sizes[0], regions[1], sizes[1]);
    // Called after the unlock and as the last step, because the listener may release the handle.
    if (looped && !m_ended)
        notifyLooped();
}

void SoundHandleDX::updateData()
{
    if (!m_buffer)
        return;
    Busy busy(*this);
    uint32_t cursor = 0;
    m_buffer->getCurrentPosition(&cursor, nullptr);
    // An unmoved cursor is no progress (a paused or starved buffer), not a whole turn of the ring.
    if (cursor > m_lastCursor)
        m_bytesPlayed += cursor - m_lastCursor;
    else if (cursor < m_lastCursor)
        m_bytesPlayed += m_bufferSize - m_lastCursor + cursor;
    const uint32_t sourceSize = m_source ? m_source->getSize() : 0;
    if (sourceSize != 0 && m_bytesPlayed > sourceSize)
        m_bytesPlayed -= sourceSize;
    m_lastCursor = cursor;

    // m_pendingHalf is the half the cursor has to enter next; once it is there, the other half has
    // been played and can be overwritten.
    if (m_pendingHalf == 0 && cursor < m_halfSize) {
        // The half holding the end has now played out. The fill writes silence over it, so nothing
        // old is heard if stop has a fade to run first.
        if (m_ended && m_endOffset == m_halfSize) {
            fillBuffer(m_halfSize, m_halfSize);
            stop();
        } else {
            fillBuffer(m_halfSize, m_halfSize);
            m_pendingHalf = m_halfSize;
        }
    } else if (m_pendingHalf == m_halfSize && cursor > m_halfSize) {
        if (m_ended && m_endOffset == 0) {
            fillBuffer(0, m_halfSize);
            stop();
        } else {
            fillBuffer(0, m_halfSize);
            m_pendingHalf = 0;
        }
    }
}

void SoundHandleDX::updateFade(int32_t elapsedMs)
{
    const float t = static_cast<float>(elapsedMs) * 0.001f;
    float result = m_volume;
    switch (m_fadeState) {
    case FadingIn:
        m_fadeTimer -= t;
        if (m_fadeTimer < 0.0f) {
            m_fadeTimer = 0.0f;
            m_fadeState = Steady;
        }
        if (m_fadeInTime > 0.0f)
            result = (m_fadeInTime - m_fadeTimer) / m_fadeInTime * m_volume;
        break;
    case Steady: {
        const int64_t start = getFadeOutStart();
        // Only streamed, non-looping sounds fade out by themselves. A sound shorter than its fade
        // has a negative start and plays on at full volume. The level begins to fall at the next
        // update.
        if (m_fadeOutTime > 0.0f && !m_loop && !isStatic() && start >= 0 && int64_t(m_bytesPlayed) >= start) {
            m_fadeTimer = m_fadeOutTime;
            m_fadeState = FadingOut;
        }
        break;
    }
    case FadingOut:
        m_fadeTimer = std::max(0.0f, m_fadeTimer - t);
        // A fade-out time set to 0 during the fade ends it at once.
        result = m_fadeOutTime > 0.0f ? m_fadeTimer / m_fadeOutTime * m_volume : 0.0f;
        break;
    }
    applyVolume(result);
    // A handle volume of 0 also meets this test, so its fade-out ends at the first update.
    if (m_fadeState == FadingOut && result <= 0.0f && m_playing) {
        Busy busy(*this);
        if (m_buffer)
            m_buffer->stop();
        m_playing = false;
        notifyStopped();
        rewind();
    }
}

int64_t SoundHandleDX::getFadeOutStart() const
{
    if (!m_source)
        return -1;
    const auto fadeBytes
        = static_cast<int64_t>(m_fadeOutTime * static_cast<float>(m_source->getFormat().avgBytesPerSec));
    // Ten seconds at 176400 bytes per second with a two-second fade give 1764000 - 352800 =
    // 1411200.
    return int64_t(m_source->getSize()) - fadeBytes;
}

// ---------------------------------------------------------------------------------------------------------

bool StaticSoundHandleDX::open(const std::string& name, bool software)
{
    SoundDataSource* source = claimSource(name);
    if (!source)
        return false;
    const os::WaveFormat format = source->getFormat();
    m_buffer = createBuffer(kStaticFlags | (software ? os::kCapsLocSoftware : 0), source->getSize(), format);
    if (!m_buffer) {
        source->removeHandle(this);
        return false;
    }
    m_avgBytesPerSec = format.avgBytesPerSec;
    m_sampleRate = format.samplesPerSec;
    MemoryTracker::setAllocationSite(__FILE__, __LINE__);
    m_name = name;
    m_bufferSize = m_buffer->sizeBytes();
    void* first = nullptr;
    uint32_t firstBytes = 0;
    void* second = nullptr;
    uint32_t secondBytes = 0;
    if (m_buffer->lock(0, m_bufferSize, &first, &firstBytes, &second, &secondBytes)) {
        uint32_t position = 0;
        source->getBytes(firstBytes, first, false, position);
        // The lock starts at 0 and covers the whole buffer, so nothing wraps and the first region
        // takes the entire sound.
        m_buffer->unlock(first, firstBytes, second, secondBytes);
    }
    m_pendingHalf = 0;
    // The samples are copied, so the handle leaves the source, which can then be released while
    // this handle still plays.
    source->removeHandle(this);
    return true;
}

bool StaticSoundHandleDX::play()
{
    if (m_playing)
        return true;
    if (!m_buffer)
        return false;
    startFadeIn();
    // Taken from the buffer so that resuming after a pause is not mistaken for a wrap in
    // updateData.
    m_buffer->getCurrentPosition(&m_lastCursor, nullptr);
    // The buffer learns the loop flag only here; setLoop on a playing handle reaches it at the
    // next play.
    m_buffer->play(m_loop ? os::kPlayLooping : 0);
    m_playing = true;
    return true;
}

void StaticSoundHandleDX::rewind()
{
    Busy busy(*this);
    if (m_playing) {
        if (m_buffer)
            m_buffer->stop();
        m_playing = false;
        notifyStopped();
    }
    m_bytesPlayed = 0;
    m_readPosition = 0;
    m_lastCursor = 0;
    // No refill is needed, as the samples stay in the buffer.
    if (m_buffer)
        m_buffer->setCurrentPosition(0);
}

void StaticSoundHandleDX::updateData()
{
    if (!m_buffer)
        return;
    Busy busy(*this);
    uint32_t cursor = 0;
    m_buffer->getCurrentPosition(&cursor, nullptr);
    // A cursor that moved backwards has wrapped, say from 90000 to 500. Several wraps between two
    // updates count as one.
    if (cursor < m_lastCursor && m_loop)
        notifyLooped();
    m_lastCursor = cursor;
}

void StaticSoundHandleDX::refreshStatus()
{
    if (m_buffer)
        m_playing = (m_buffer->getStatus() & os::kStatusPlaying) != 0;
}

int64_t StaticSoundHandleDX::getFadeOutStart() const
{
    // Works from the stored size and byte rate because the source was let go in open.
    return int64_t(m_bufferSize) - static_cast<int64_t>(m_fadeOutTime * static_cast<float>(m_avgBytesPerSec));
}

} // namespace engine
