/*
 * Mixes playing sound buffers into interleaved 16-bit stereo, resampling by linear interpolation.
 * The main thread gets buffers from the mixer's factory, fills them through lock and unlock, and
 * sets position, volume, pan and frequency. Under the same mutex, render has the buffers add their
 * frames to a float accumulator, then limits and converts the sums. Positions and steps are 32.32
 * fixed-point frames; gains and steps are worked out when a setting changes, so rendering only
 * reads them. A buffer shares ownership of its mixer, while the mixer lists buffers by raw pointer
 * until their destructors remove them.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/audio/MixerKernels.h"

namespace os {

namespace {

constexpr uint64_t kOne = uint64_t(1) << 32;
constexpr float kFractionScale = 1.0f / 4294967296.0f;
constexpr uint32_t kRenderChunk = 2048;

// How many of count positions from position on, step apart, lie below limit (which position is below).
uint32_t positionsBelow(uint64_t limit, uint64_t position, uint64_t step, uint32_t count)
{
    if (count == 0)
        return 0;
    // Callers pass a position below the limit; otherwise this unsigned difference would wrap to a
    // huge room.
    const uint64_t room = limit - position;
    // The common case, every position below the limit, needs no division.
    if (room > uint64_t(count - 1) * step)
        return count;
    // Division rounded up: with room 5 and step 2 the positions 0, 2 and 4 fit, and (5 + 2 - 1) /
    // 2 gives 3. The step must not be 0.
    return static_cast<uint32_t>((room + step - 1) / step);
}

bool isPlayableFormat(const WaveFormat& f)
{
    // The derived fields must agree with the basic ones: 44100 Hz stereo needs blockAlign 4 and
    // 176400 bytes per second. An accepted blockAlign is thus 2 or 4, and later code divides by it
    // unchecked.
    return f.formatTag == kFormatPcm && (f.channels == 1 || f.channels == 2) && f.bitsPerSample == 16
        && f.samplesPerSec >= kFrequencyMin && f.samplesPerSec <= kFrequencyMax
        && f.blockAlign == f.channels * 2 && f.avgBytesPerSec == f.samplesPerSec * f.blockAlign;
}

} // namespace

float gainFromMillibels(int32_t millibels)
{
    // The formula would still give 0.00001 at -10000; a true 0 lets mixInto recognise a silent
    // buffer and skip its samples.
    if (millibels <= kVolumeMin)
        return 0.0f;
    if (millibels >= 0)
        return 1.0f;
    // For example, -2000 gives 10^-1 = 0.1.
    return std::pow(10.0f, static_cast<float>(millibels) / 2000.0f);
}

// ---------------------------------------------------------------------------------------------------------

SoundBuffer::SoundBuffer(std::shared_ptr<Mixer> mixer, const BufferDesc& desc)
    : m_mixer(std::move(mixer))
    , m_flags(desc.flags)
{
    if (isPrimary())
        return;
    m_format = *desc.format;
    m_sizeBytes = desc.bufferBytes;
    // A trailing partial frame is left out of playback: 10 bytes of 16-bit stereo make 2 frames.
    m_frameCount = m_sizeBytes / m_format.blockAlign;
    // An odd byte count rounds up to a whole sample. The padding lets the vector loops load whole
    // windows that reach past the last frame.
    m_samples.assign((m_sizeBytes + 1) / 2 + kernels::kPaddingSamples, 0);
    // Decided once, at creation. If it stays empty, mixPair hands the kernels a null pointer and
    // they read the 16-bit samples.
    if (m_format.channels == 2 && kernels::keepsFloatSamples())
        m_floats.assign(m_samples.size(), 0.0f);
    updateStep();
}

void SoundBuffer::updateFloats(uint32_t offset, uint32_t bytes)
{
    if (m_floats.empty() || bytes == 0)
        return;
    // Every sample a written byte belongs to.
    const uint32_t end = (offset + bytes + 1) / 2;
    // Bytes 3 and 4 belong to samples 1 and 2: offset 3 with 2 bytes runs from 3 / 2 = 1 up to,
    // but not including, 6 / 2 = 3.
    for (uint32_t i = offset / 2; i < end; ++i)
        m_floats[i] = m_samples[i];
}

SoundBuffer::~SoundBuffer()
{
    // Detaching waits for the mixer's lock, so a render in progress finishes with this buffer
    // before its samples are freed. The mixer itself outlives this call because m_mixer is
    // released afterwards.
    if (!isPrimary())
        m_mixer->detach(this);
}

bool SoundBuffer::lock(
    uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second, uint32_t* secondBytes)
{
    if (isPrimary() || m_locked || !first || !firstBytes)
        return false;
    if (bytes == 0)
        bytes = m_sizeBytes;
    if (offset >= m_sizeBytes || bytes > m_sizeBytes)
        return false;
    // In a 100-byte buffer, locking 50 bytes at offset 80 gives a head of 20 bytes and a tail of
    // 30 at the buffer's start.
    const uint32_t head = std::min(bytes, m_sizeBytes - offset);
    const uint32_t tail = bytes - head;
    if (tail != 0 && (!second || !secondBytes))
        return false;
    // Only this thread writes the samples, so reading them here races with nothing.
    const auto* data = reinterpret_cast<const uint8_t*>(m_samples.data());
    // The staging copy starts with the current contents, so bytes the caller leaves alone are
    // written back unchanged. Rendering goes on from m_samples meanwhile.
    m_staging.resize(bytes);
    std::memcpy(m_staging.data(), data + offset, head);
    if (tail != 0)
        std::memcpy(m_staging.data() + head, data, tail);
    m_lockOffset = offset;
    m_locked = true;
    *first = m_staging.data();
    *firstBytes = head;
    if (second)
        *second = tail != 0 ? m_staging.data() + head : nullptr;
    if (secondBytes)
        *secondBytes = tail;
    return true;
}

bool SoundBuffer::unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes)
{
    if (!m_locked)
        return false;
    // Cleared before the arguments are checked: a call with wrong pointers or sizes fails,
    // discards the staged bytes and still ends the lock.
    m_locked = false;
    // Rebuilds the split that lock made from the staged size and offset. The caller may commit
    // fewer bytes than it locked, but only from the start of each region.
    const uint32_t head = std::min<uint32_t>(m_staging.size(), m_sizeBytes - m_lockOffset);
    const uint32_t tail = static_cast<uint32_t>(m_staging.size()) - head;
    if (first != m_staging.data() || firstBytes > head
        || (secondBytes != 0 && (second != m_staging.data() + head || secondBytes > tail)))
        return false;
    auto* data = reinterpret_cast<uint8_t*>(m_samples.data());
    // Held over both regions and their float copies, so a render sees either all of the old data
    // or all of the new.
    std::lock_guard<std::mutex> guard(m_mixer->m_mutex);
    std::memcpy(data + m_lockOffset, m_staging.data(), firstBytes);
    updateFloats(m_lockOffset, firstBytes);
    if (secondBytes != 0) {
        std::memcpy(data, m_staging.data() + head, secondBytes);
        updateFloats(0, secondBytes);
    }
    return true;
}

bool SoundBuffer::play(uint32_t flags)
{
    if (isPrimary())
        return true;
    std::lock_guard<std::mutex> guard(m_mixer->m_mutex);
    // The position stays as it is, so playing after a stop resumes where the sound left off.
    m_playing = m_frameCount != 0;
    m_looping = (flags & kPlayLooping) != 0;
    return true;
}

bool SoundBuffer::stop()
{
    if (isPrimary())
        return true;
    std::lock_guard<std::mutex> guard(m_mixer->m_mutex);
    m_playing = false;
    return true;
}

bool SoundBuffer::setCurrentPosition(uint32_t position)
{
    if (isPrimary() || position >= m_sizeBytes)
        return false;
    std::lock_guard<std::mutex> guard(m_mixer->m_mutex);
    // Rounds down to a whole frame and clears the fraction: byte 10 with a blockAlign of 4 becomes
    // frame 2.
    m_position = static_cast<uint64_t>(position / m_format.blockAlign) << 32;
    return true;
}

bool SoundBuffer::getCurrentPosition(uint32_t* play, uint32_t* write) const
{
    if (isPrimary())
        return false;
    uint32_t cursor = 0;
    bool playing = false;
    {
        // One lock for both values, so the cursor and the playing state come from the same moment.
        std::lock_guard<std::mutex> guard(m_mixer->m_mutex);
        cursor = static_cast<uint32_t>(m_position >> 32) * m_format.blockAlign;
        playing = m_playing;
    }
    if (play)
        *play = cursor;
    if (write) {
        uint32_t ahead = 0;
        if (playing) {
            // One 64th of a second, cut to whole frames: 22050 Hz mono has 44100 bytes per second,
            // giving 689 and then 688. A stopped buffer reports both cursors at the same place.
            ahead = m_format.avgBytesPerSec / 64;
            ahead -= ahead % m_format.blockAlign;
        }
        *write = static_cast<uint32_t>((uint64_t(cursor) + ahead) % m_sizeBytes);
    }
    return true;
}

uint32_t SoundBuffer::getStatus() const
{
    if (isPrimary())
        return kStatusPlaying | kStatusLooping;
    std::lock_guard<std::mutex> guard(m_mixer->m_mutex);
    if (!m_playing)
        return 0;
    return kStatusPlaying | (m_looping ? kStatusLooping : 0);
}

bool SoundBuffer::setVolume(int32_t millibels)
{
    if (!(m_flags & kCapsCtrlVolume) || millibels < kVolumeMin || millibels > kVolumeMax)
        return false;
    std::lock_guard<std::mutex> guard(m_mixer->m_mutex);
    m_volume = millibels;
    updateGains();
    return true;
}

int32_t SoundBuffer::getVolume() const
{
    std::lock_guard<std::mutex> guard(m_mixer->m_mutex);
    return m_volume;
}

bool SoundBuffer::setPan(int32_t pan)
{
    if (!(m_flags & kCapsCtrlPan) || pan < kPanLeft || pan > kPanRight)
        return false;
    std::lock_guard<std::mutex> guard(m_mixer->m_mutex);
    m_pan = pan;
    updateGains();
    return true;
}

int32_t SoundBuffer::getPan() const
{
    std::lock_guard<std::mutex> guard(m_mixer->m_mutex);
    return m_pan;
}

bool SoundBuffer::setFrequency(uint32_t frequency)
{
    if (!(m_flags & kCapsCtrlFrequency) || isPrimary())
        return false;
    if (frequency != kFrequencyOriginal && (frequency < kFrequencyMin || frequency > kFrequencyMax))
        return false;
    std::lock_guard<std::mutex> guard(m_mixer->m_mutex);
    m_frequency = frequency;
    updateStep();
    return true;
}

uint32_t SoundBuffer::getFrequency() const
{
    std::lock_guard<std::mutex> guard(m_mixer->m_mutex);
    return m_frequency == kFrequencyOriginal ? m_format.samplesPerSec : m_frequency;
}

bool SoundBuffer::setFormat(const WaveFormat& format)
{
    // The format is only stored; the mixer's output rate does not follow it.
    if (!isPrimary() || !isPlayableFormat(format))
        return false;
    m_format = format;
    return true;
}

void SoundBuffer::updateGains()
{
    // Volume and pan multiply: volume -2000 with pan 2000 gives 0.1 * 0.1 = 0.01 on the left and
    // 0.1 on the right.
    const float gain = gainFromMillibels(m_volume);
    // A positive pan moves the sound right by attenuating the left channel, and the other way round.
    m_gainLeft = gain * (m_pan > 0 ? gainFromMillibels(-m_pan) : 1.0f);
    m_gainRight = gain * (m_pan < 0 ? gainFromMillibels(m_pan) : 1.0f);
}

void SoundBuffer::updateStep()
{
    const uint32_t rate = m_frequency == kFrequencyOriginal ? m_format.samplesPerSec : m_frequency;
    // A 22050 Hz sound in a 44100 Hz mix steps half a frame, 0x80000000. positionsBelow divides by
    // this value, so it is kept above 0.
    m_step = std::max<uint64_t>(1, (uint64_t(rate) << 32) / m_mixer->outputRate());
}

// Splits the request into runs that end at the buffer's end, so mixRun never has to wrap a
// position. A one-shot sound that ends stops and goes back to the start, leaving the rest of the
// accumulator as it was.
void SoundBuffer::mixInto(float* accumulator, uint32_t frames)
{
    if (!m_playing || m_frameCount == 0)
        return;
    const uint64_t step = m_step;
    const uint64_t end = uint64_t(m_frameCount) << 32;
    uint32_t done = 0;
    while (done < frames) {
        if (m_position >= end) {
            if (!m_looping) {
                m_playing = false;
                m_position = 0;
                return;
            }
            // The remainder keeps the overshoot, so the loop stays in time: in 100 frames,
            // position 100.5 becomes 0.5. It also covers a step longer than the whole buffer.
            m_position %= end;
        }
        // At least 1 here, since the position is below the end and frames remain, so the loop
        // always advances.
        const uint32_t count = positionsBelow(end, m_position, step, frames - done);
        // A silent buffer still moves its cursor, so it is at the right place when its volume
        // comes back.
        if (m_gainLeft != 0.0f || m_gainRight != 0.0f)
            mixRun(accumulator + 2 * done, count, m_position, step);
        else
            m_position += step * count;
        done += count;
    }
    // A sound that ends exactly with this request is stopped now; otherwise getStatus would report
    // it as playing until the next render.
    if (m_position >= end && !m_looping) {
        m_playing = false;
        m_position = 0;
    }
}

// Every position of the run lies inside the buffer; the last frame interpolates towards the start when
// looping and holds its value otherwise.
void SoundBuffer::mixRun(float* out, uint32_t frames, uint64_t& position, uint64_t step) const
{
    const int16_t* s = m_samples.data();
    const float gl = m_gainLeft;
    const float gr = m_gainRight;
    uint64_t pos = position;
    uint32_t i = 0;
    const bool stereo = m_format.channels == 2;

    // At the original rate and on a whole frame every fraction is 0, so the samples need no
    // interpolation.
    if (step == kOne && (pos & 0xFFFFFFFFu) == 0) {
        auto idx = static_cast<uint32_t>(pos >> 32);
        if (stereo) {
            for (; i < frames; ++i, ++idx) {
                out[2 * i] += s[2 * idx] * gl;
                out[2 * i + 1] += s[2 * idx + 1] * gr;
            }
        } else {
            for (; i < frames; ++i, ++idx) {
                const float v = s[idx];
                out[2 * i] += v * gl;
                out[2 * i + 1] += v * gr;
            }
        }
        position = pos + step * frames;
        return;
    }

    // Interpolation reads the frame after the position, so the last frame is left to the loop at
    // the bottom. With a single frame this is 0 and that loop does everything.
    const uint64_t safeEnd = uint64_t(m_frameCount - 1) << 32;
    if (pos < safeEnd) {
        const uint32_t safe = positionsBelow(safeEnd, pos, step, frames);
        // The kernel mixes whole groups only, advances pos and returns the frames done, perhaps 0.
        // The scalar loops finish the rest: of 29 safe frames, groups of 4 cover 28.
        i = stereo ? kernels::mixStereo(s, out, safe, pos, step, gl, gr)
                   : kernels::mixMono(s, out, safe, pos, step, gl, gr);
        if (stereo) {
            for (; i < safe; ++i, pos += step) {
                const auto idx = static_cast<uint32_t>(pos >> 32);
                const float f = static_cast<float>(static_cast<uint32_t>(pos)) * kFractionScale;
                const float l0 = s[2 * idx], l1 = s[2 * idx + 2];
                const float r0 = s[2 * idx + 1], r1 = s[2 * idx + 3];
                out[2 * i] += (l0 + (l1 - l0) * f) * gl;
                out[2 * i + 1] += (r0 + (r1 - r0) * f) * gr;
            }
        } else {
            for (; i < safe; ++i, pos += step) {
                const auto idx = static_cast<uint32_t>(pos >> 32);
                const float f = static_cast<float>(static_cast<uint32_t>(pos)) * kFractionScale;
                const float a = s[idx], b = s[idx + 1];
                const float v = a + (b - a) * f;
                out[2 * i] += v * gl;
                out[2 * i + 1] += v * gr;
            }
        }
    }
    // The remaining positions all lie within the last frame, so both indices are fixed. With a
    // last sample of 1000, a first of 0 and a fraction of 0.25, looping gives 750 and a one-shot
    // 1000.
    const uint32_t last = m_frameCount - 1;
    const uint32_t next = m_looping ? 0 : last;
    for (; i < frames; ++i, pos += step) {
        const float f = static_cast<float>(static_cast<uint32_t>(pos)) * kFractionScale;
        if (stereo) {
            const float l0 = s[2 * last], l1 = s[2 * next];
            const float r0 = s[2 * last + 1], r1 = s[2 * next + 1];
            out[2 * i] += (l0 + (l1 - l0) * f) * gl;
            out[2 * i + 1] += (r0 + (r1 - r0) * f) * gr;
        } else {
            const float a = s[last], b = s[next];
            const float v = a + (b - a) * f;
            out[2 * i] += v * gl;
            out[2 * i + 1] += v * gr;
        }
    }
    position = pos;
}

// A heard stereo voice, for as long as each position and the frame after it lie inside the buffer: the
// loop needs neither the wrap nor the end.
uint32_t SoundBuffer::pairableFrames(uint32_t frames) const
{
    if (!m_playing || m_format.channels != 2 || (m_gainLeft == 0.0f && m_gainRight == 0.0f)
        || m_frameCount < 2)
        return 0;
    const uint64_t safeEnd = uint64_t(m_frameCount - 1) << 32;
    if (m_position >= safeEnd)
        return 0;
    return positionsBelow(safeEnd, m_position, m_step, frames);
}

uint32_t SoundBuffer::mixPair(SoundBuffer& first, SoundBuffer& second, float* accumulator, uint32_t frames)
{
    // Limited by the voice with less room. A result of 0 leaves both buffers untouched for the
    // caller to mix singly.
    const uint32_t both = std::min(first.pairableFrames(frames), second.pairableFrames(frames));
    if (both == 0)
        return 0;
    kernels::PairedVoice a { first.m_samples.data(), first.m_position, first.m_step, first.m_gainLeft,
        first.m_gainRight, first.m_floats.empty() ? nullptr : first.m_floats.data() };
    kernels::PairedVoice b { second.m_samples.data(), second.m_position, second.m_step, second.m_gainLeft,
        second.m_gainRight, second.m_floats.empty() ? nullptr : second.m_floats.data() };
    const uint32_t done = kernels::mixStereoPair(a, b, accumulator, both);
    // A position may now lie past its buffer's end; the mixInto call that follows in render wraps
    // or stops it.
    first.m_position = a.position;
    second.m_position = b.position;
    return done;
}

// ---------------------------------------------------------------------------------------------------------

std::shared_ptr<Mixer> Mixer::create(uint32_t outputRate)
{
    // The constructor is private, which rules out make_shared. Shared ownership is required, as
    // createBuffer calls shared_from_this.
    return std::shared_ptr<Mixer>(new Mixer(outputRate));
}

// The clamp keeps the rate above 0 for the division in updateStep. The accumulator comes from
// aligned operator new[], so it must be released through AlignedDelete.
Mixer::Mixer(uint32_t outputRate)
    : m_outputRate(std::clamp(outputRate, kFrequencyMin, kFrequencyMax))
    , m_accumulator(static_cast<float*>(::operator new[](
          sizeof(float) * kRenderChunk * kOutputChannels, std::align_val_t(kAccumulatorAlignment))))
    , m_limiter(m_outputRate)
{
}

std::unique_ptr<SoundBuffer> Mixer::createBuffer(const BufferDesc& desc)
{
    if (desc.size != kBufferDescSize)
        return nullptr;
    const bool primary = (desc.flags & kCapsPrimaryBuffer) != 0;
    if (primary) {
        if (desc.bufferBytes != 0 || desc.format)
            return nullptr;
    } else {
        // Requiring at least one blockAlign guarantees a frame to play, which the wrap in mixInto
        // depends on.
        if (!desc.format || !isPlayableFormat(*desc.format) || desc.bufferBytes < kBufferSizeMin
            || desc.bufferBytes > kBufferSizeMax || desc.bufferBytes < desc.format->blockAlign)
            return nullptr;
    }
    std::unique_ptr<SoundBuffer> buffer;
    try {
        buffer.reset(new SoundBuffer(shared_from_this(), desc));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Attached only once fully built, because a render may pick it up at once. The caller owns the
    // buffer; a primary one is not listed and so is not mixed.
    if (!primary)
        attach(buffer.get());
    return buffer;
}

void Mixer::attach(SoundBuffer* buffer)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_buffers.push_back(buffer);
}

void Mixer::detach(SoundBuffer* buffer)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Keeps the others in order, which matters because float sums round differently when voices
    // are added in another order.
    m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
}

void Mixer::render(int16_t* output, uint32_t frames)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    float* accumulator = m_accumulator.get();
    const bool pairs = kernels::mixesPairs();
    uint32_t done = 0;
    while (done < frames) {
        // The accumulator holds one chunk, so 5000 frames are mixed as 2048, 2048 and 904.
        const uint32_t count = std::min(kRenderChunk, frames - done);
        std::fill_n(accumulator, count * kOutputChannels, 0.0f);
        for (size_t i = 0; i < m_buffers.size(); ++i) {
            SoundBuffer* buffer = m_buffers[i];
            // Neighbours go together where they can; each sum still gets the voices' values in their order.
            if (pairs && i + 1 < m_buffers.size()) {
                SoundBuffer* next = m_buffers[i + 1];
                const uint32_t paired = SoundBuffer::mixPair(*buffer, *next, accumulator, count);
                if (paired != 0) {
                    // Called even when no frames are left: its final check stops a one-shot sound
                    // that the pair loop carried past its end.
                    buffer->mixInto(accumulator + size_t(paired) * kOutputChannels, count - paired);
                    next->mixInto(accumulator + size_t(paired) * kOutputChannels, count - paired);
                    // Skips the neighbour just mixed. When pairing fails, only this buffer is
                    // mixed below and the neighbour may pair with the one after it.
                    ++i;
                    continue;
                }
            }
            buffer->mixInto(accumulator, count);
        }
        // Runs on the complete sum, after every voice has been added and before the conversion to
        // 16 bits.
        m_limiter.process(accumulator, count);
        int16_t* out = output + size_t(done) * kOutputChannels;
        kernels::toSamples(accumulator, out, count * kOutputChannels);
        done += count;
    }
    m_framesRendered += frames;
}

float Mixer::limiterGain() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_limiter.gain();
}

uint64_t Mixer::framesRendered() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_framesRendered;
}

size_t Mixer::bufferCount() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_buffers.size();
}

} // namespace os
