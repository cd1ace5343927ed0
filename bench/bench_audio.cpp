// The mixer against real time, one device callback of 1,024 frames at a time (the limiter on its bus in,
// and at work on the louder sums), and one streaming refill against a frame's budget.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/audio/SimpleSoundDX.h"
#include "engine/audio/SoundHandleDX.h"
#include "engine/audio/SoundStreamAdapter.h"
#include "engine/core/Random.h"
#include "engine/io/InputStream.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/MixerKernels.h"
#include "engine/audio/SoundDevice.h"
#include "tools/media/VorbisWriter.h"

namespace {

constexpr uint32_t kRate = 44100;
// The frames SDL's device asks for in one callback.
constexpr uint32_t kCallbackFrames = 1024;
// 1024 / 44100 is about 23.2 ms: the sound one callback delivers, and so the time a render may
// take.
constexpr double kCallbackSeconds = double(kCallbackFrames) / kRate;

// Sixteen-bit samples, two bytes each: stereo at 44100 gives a block of 4 bytes and 176400 bytes a
// second.
os::WaveFormat pcmFormat(uint32_t rate, int64_t channels)
{
    os::WaveFormat f;
    f.channels = static_cast<uint16_t>(channels);
    f.samplesPerSec = rate;
    f.blockAlign = static_cast<uint16_t>(2 * channels);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// One device callback's render, with 32 voices of the given channel count playing.
void mix32Voices(benchmark::State& state, int64_t channels, int32_t amplitude = 8000, int32_t quietest = -3000)
{
    // The fixed seed gives each run the same voices. Samples, pitch, volume and pan are drawn in
    // turn from one generator, so a draw added or moved changes everything after it.
    engine::seedRandom(7);
    std::shared_ptr<os::Mixer> mixer = os::Mixer::create(kRate);
    std::vector<std::unique_ptr<os::SoundBuffer>> voices;
    // Half a second of sound per voice, at random pitches from half to double speed.
    const os::WaveFormat format = pcmFormat(kRate, channels);
    for (int v = 0; v < 32; ++v) {
        os::BufferDesc desc;
        desc.flags = os::kCapsCtrlVolume | os::kCapsCtrlPan | os::kCapsCtrlFrequency;
        desc.bufferBytes = kRate * format.blockAlign / 2;
        desc.format = &format;
        auto buffer = mixer->createBuffer(desc);
        void* a = nullptr;
        void* b = nullptr;
        uint32_t na = 0;
        uint32_t nb = 0;
        buffer->lock(0, 0, &a, &na, &b, &nb);
        auto* samples = static_cast<int16_t*>(a);
        // The lock reports its length in bytes, hence na / 2 samples.
        for (uint32_t i = 0; i < na / 2; ++i)
            samples[i] = static_cast<int16_t>(engine::randomInt(-amplitude, amplitude));
        buffer->unlock(a, na, b, nb);
        buffer->setFrequency(static_cast<uint32_t>(kRate * engine::randomFloat(0.5f, 2.0f)));
        buffer->setVolume(engine::randomInt(quietest, 0));
        buffer->setPan(engine::randomInt(-5000, 5000));
        // At double speed a voice lasts a quarter of a second, about 11 callbacks. Without looping
        // the voices would run out and the later iterations would time a thinner mix.
        buffer->play(os::kPlayLooping);
        // The vector owns the buffers and keeps all 32 alive until the timed loop is over.
        voices.push_back(std::move(buffer));
    }
    // Two samples a frame: the output is stereo even when the voices are mono.
    std::vector<int16_t> out(kCallbackFrames * 2);
    int64_t limited = 0;
    for (auto _ : state) {
        mixer->render(out.data(), kCallbackFrames);
        benchmark::DoNotOptimize(out.data());
        limited += mixer->limiterGain() < 1.0f ? 1 : 0;
    }
    // A rate counter is divided by the elapsed time, so it reads as seconds of sound per second of
    // work: renders of 0.232 ms would show about 100.
    state.counters["audio_seconds"]
        = benchmark::Counter(double(state.iterations()) * kCallbackSeconds, benchmark::Counter::kIsRate);
    // The share of callbacks that end with the limiter holding the sum down.
    state.counters["limited"] = double(limited) / double(std::max<int64_t>(state.iterations(), 1));
}

void BM_Mix32Voices(benchmark::State& state)
{
    mix32Voices(state, state.range(0));
}
// The argument is the channel count and also ends the benchmark's name, as in "BM_Mix32Voices/2",
// by which main() looks up the result.
BENCHMARK(BM_Mix32Voices)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The stereo render of voices loud enough that the limiter holds nearly every callback down.
void BM_Mix32VoicesLoud(benchmark::State& state)
{
    mix32Voices(state, 2, 32767, -600);
}
BENCHMARK(BM_Mix32VoicesLoud)->Unit(benchmark::kMicrosecond);

// The stereo render with the mixer's loops limited to an instruction set, as on processors without the
// wider ones: 0 scalar, 1 SSE2, 2 AVX2.
void BM_Mix32VoicesLimited(benchmark::State& state)
{
    const auto limit = static_cast<os::kernels::Isa>(state.range(0));
    // Skipped instead of run at a lower level, which would report a figure under the wrong name; a
    // skipped run leaves no ratio line.
    if (os::kernels::supportedIsa() < limit) {
        state.SkipWithError("the processor lacks the instruction set");
        return;
    }
    os::kernels::setIsaLimit(limit);
    mix32Voices(state, 2);
    // The limit is global to the process, so it is lifted again for the benchmarks that run after
    // this one.
    os::kernels::setIsaLimit(os::kernels::Isa::Avx512);
}
BENCHMARK(BM_Mix32VoicesLimited)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Serves a byte vector to the sound loader as a seekable file. It holds a reference, not a copy,
// so the vector must outlive the stream.
class MemoryStream : public engine::SeekableInputStream, public engine::Object {
public:
    explicit MemoryStream(const std::vector<uint8_t>& data)
        : m_data(data)
    {
    }
    int32_t read(void* buffer, int32_t count) override
    {
        // A negative count reads nothing and a read near the end is cut short: with 10 bytes and
        // the position at 8, asking for 4 gives 2. The subtraction cannot wrap, since seek() keeps
        // the position within the size.
        const size_t n = std::min<size_t>(std::max(count, 0), m_data.size() - m_position);
        std::memcpy(buffer, m_data.data() + m_position, n);
        m_position += n;
        return static_cast<int32_t>(n);
    }
    bool close() override { return true; }
    bool seek(int32_t offset, int32_t origin) override
    {
        const int64_t base = origin == Start ? 0
            : origin == Current              ? int64_t(m_position)
                                             : int64_t(m_data.size());
        // Summed in 64 bits so a large offset cannot overflow. The end itself is a valid target; a
        // refused seek leaves the position where it was.
        const int64_t target = base + offset;
        if (target < 0 || target > int64_t(m_data.size()))
            return false;
        m_position = size_t(target);
        return true;
    }
    int64_t tell() override { return static_cast<int64_t>(m_position); }

private:
    const std::vector<uint8_t>& m_data;
    size_t m_position = 0;
};

// Twelve seconds of synthetic stereo music, encoded on the first call and kept for the whole run,
// so streams may refer to it and later calls cost nothing.
const std::vector<uint8_t>& musicOgg()
{
    static const std::vector<uint8_t> ogg = [] {
        const uint32_t frames = kRate * 12;
        std::vector<float> samples(frames * 2);
        engine::seedRandom(3);
        for (uint32_t i = 0; i < frames; ++i) {
            const float t = float(i) / kRate;
            // The three amplitudes add up to 0.47 and the noise adds at most 0.2, so the sum stays
            // below full scale.
            const float chord = 0.2f * std::sin(6.2831853f * 220.0f * t)
                + 0.15f * std::sin(6.2831853f * 277.2f * t)
                + 0.12f * std::sin(6.2831853f * 329.6f * t * (1.0f + 0.01f * std::sin(3.0f * t)));
            // A noise burst of 400 samples, about 9 ms, every 5512 samples, or eight times a
            // second. It enters the two channels with opposite signs, so they are not mere copies
            // of each other.
            const float hat = (i % 5512 < 400) ? engine::randomFloat(-0.2f, 0.2f) : 0.0f;
            samples[2 * i] = chord + hat;
            samples[2 * i + 1] = chord * 0.8f - hat;
        }
        media::VorbisSettings settings;
        settings.channels = 2;
        settings.rate = int32_t(kRate);
        settings.quality = 0.4f;
        settings.serial = 99;
        std::vector<uint8_t> bytes;
        std::string error;
        if (!media::encodeVorbis(samples, settings, bytes, error))
            std::fprintf(stderr, "bench_audio: %s\n", error.c_str());
        return bytes;
    }();
    return ogg;
}

// Times the refill of half a streaming buffer, called directly on the handle with an offline
// device. Encoding and loading the music happen before the timed loop.
void BM_OggStreamRefill(benchmark::State& state)
{
    engine::SimpleSoundDX system(nullptr, os::SoundDevice::createOffline());
    system.init();
    engine::Ref<MemoryStream> stream(new MemoryStream(musicOgg()));
    engine::Ref<engine::SoundStreamAdapter> adapter(new engine::SoundStreamAdapter(stream));
    if (!system.loadStreamed("music", adapter)) {
        state.SkipWithError("the music does not load");
        return;
    }
    auto* handle = static_cast<engine::SoundHandleDX*>(system.createHandle("music", false, 1));
    // The iterations can use up far more than twelve seconds of music; looping gives every refill
    // sound to decode.
    handle->setLoop(true);
    const uint32_t half = handle->buffer()->sizeBytes() / 2;
    uint32_t offset = 0;
    for (auto _ : state) {
        handle->fillBuffer(offset, half);
        // Switches between the two halves: 0 becomes half, and half becomes 0 again.
        offset ^= half;
    }
    // The handle is a plain pointer, so it is released by hand, while the sound system that made
    // it still exists.
    handle->release();
}
BENCHMARK(BM_OggStreamRefill)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const char* const isaNames[] = { "scalar", "sse2", "avx2", "avx512" };
    // The level is read before any benchmark sets a limit. It indexes the names above, so their
    // order must follow the Isa values.
    bench::printHost(std::string("mixer loops ") + isaNames[int(os::kernels::activeIsa())]
        + " (BM_Mix32VoicesLimited/N held to scalar, sse2, avx2)");
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
    bench::runBenchmarks(argc, argv, reporter);
    // 32 stereo voices for the named figure; mono voices, as most effects are, beside it. A render is one
    // callback: the sound it gives over the time it takes.
    reporter.printBudget("mix32_mono_vs_realtime", reporter.seconds("BM_Mix32Voices/1"), kCallbackSeconds, 1);
    reporter.printBudget("mix32_vs_realtime", reporter.seconds("BM_Mix32Voices/2"), kCallbackSeconds, 1);
    reporter.printBudget("mix32_loud_vs_realtime", reporter.seconds("BM_Mix32VoicesLoud"), kCallbackSeconds, 1);
    reporter.printBudget("mix32_scalar_vs_realtime", reporter.seconds("BM_Mix32VoicesLimited/0"), kCallbackSeconds, 1);
    reporter.printBudget("mix32_sse2_vs_realtime", reporter.seconds("BM_Mix32VoicesLimited/1"), kCallbackSeconds, 1);
    // Budget over time per render: 23.2 ms against 0.232 ms prints 100.0. A benchmark that was
    // skipped or filtered out on the command line prints no line.
    reporter.printBudget("mix32_avx2_vs_realtime", reporter.seconds("BM_Mix32VoicesLimited/2"), kCallbackSeconds, 1);
    reporter.printBudget("ogg_stream_refill_vs_frame", reporter.seconds("BM_OggStreamRefill"), 1.0 / 30.0, 2);
    return 0;
}
