#pragma once
// A loaded sound: the PCM bytes that sound handles pull, decoded at load (WaveBufferSource) or while
// playing (FileStream), and the handles attached to it.

#include <cstdint>
#include <vector>

#include "engine/audio/Mixer.h"

namespace engine {

class SoundHandle;
class SoundStreamAdapter;

// The PCM format record, laid out as a WAVEFORMATEX.
using PcmFormat = os::WaveFormat;

// 16-bit PCM of that many channels at that rate.
PcmFormat makePcmFormat(int32_t channels, int32_t sampleRate);

class SoundDataSource {
public:
    SoundDataSource() = default;
    SoundDataSource(const SoundDataSource&) = delete;
    SoundDataSource& operator=(const SoundDataSource&) = delete;

    virtual bool open(SoundStreamAdapter* stream) = 0;
    // Fills count bytes at destination from the read position (which it advances); true when the end of
    // the sound was met.
    virtual bool getBytes(uint32_t count, void* destination, bool loop, uint32_t& readPosition) = 0;
    virtual void rewind() = 0;
    virtual bool close() = 0;
    virtual uint32_t getSize() const = 0;
    virtual const PcmFormat& getFormat() const = 0;
    virtual float getDuration() const;
    virtual bool isStreamed() const = 0;
    virtual ~SoundDataSource() = default;

    // The new handle count, or -1 when the source takes no further handle.
    virtual int32_t addHandle(SoundHandle* handle);
    virtual int32_t removeHandle(SoundHandle* handle);
    virtual int32_t getHandleCount() const;
    // Destroys the source (true) unless a handle is attached.
    virtual bool release();

    // True once the source has shown that it cannot deliver its sound at all, so that even a looping
    // reader must treat the end as final.
    virtual bool isExhausted() const { return false; }

protected:
    std::vector<SoundHandle*> m_handles;
};

} // namespace engine
