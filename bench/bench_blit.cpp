// The blitters against pixman on the same pixels, in one process: opaque copy, alpha blend, additive and
// multiply, scaled nearest and bilinear at 2x, rotated 30 degrees; 64x64 sprites and full 640x480 frames;
// and the opaque copy against memcpy. Our additive and multiply modes blend a tinted source over the
// target, so their peer is pixman's OVER of the same pictures (straight-alpha data premultiplied once
// outside the timed loop); pixman's ADD (a saturating add) and MULTIPLY (the separable blend mode) are
// other operations and are timed beside them without a ratio. Each comparison ends with a line
// "ratio NAME OURS_OVER_PEER" (our speed over the peer's: above 1 means we are faster), from the medians
// when the runs are repeated, on processor time.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/core/Ref.h"
#include "engine/graphics/BlitAvx2.h"
#include "engine/graphics/BlitSsse3.h"
#include "engine/graphics/Blitters.h"
#include "engine/graphics/MemoryBitmap.h"

using namespace engine;

namespace {

constexpr float kThirtyDegrees = 0.52359878f;

struct Pixels {
    int32_t width, height;
    Ref<MemoryBitmap> bitmap;
    std::vector<uint32_t> premultiplied;
    pixman_image_t* image = nullptr;
    pixman_image_t* premultipliedImage = nullptr;

    Pixels(int32_t w, int32_t h, bool translucent, uint32_t seed) : width(w), height(h), bitmap(new MemoryBitmap)
    {
        bitmap->allocate(w, h);
        uint32_t x = seed;
        for (int32_t i = 0; i < w * h; ++i) {
            x = x * 1664525u + 1013904223u;
            uint32_t alpha = 255;
            if (translucent) {
                const uint32_t pick = (x >> 8) & 3;
                alpha = pick == 0 ? 0 : pick == 1 ? 255 : (x >> 24);
            }
            bitmap->pixels()[i] = (alpha << 24) | (x & 0x00FFFFFFu);
        }
        premultiplied.resize(size_t(w) * h);
        for (int32_t i = 0; i < w * h; ++i) {
            const uint32_t p = bitmap->pixels()[i], a = p >> 24;
            auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
            premultiplied[i] = (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
        }
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bitmap->pixels(), w * 4);
        premultipliedImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, premultiplied.data(), w * 4);
    }
    ~Pixels()
    {
        pixman_image_unref(image);
        pixman_image_unref(premultipliedImage);
    }
};

struct Setup {
    Pixels sprite{64, 64, true, 1};
    Pixels opaqueSprite{64, 64, false, 2};
    Pixels frame{640, 480, true, 3};
    Pixels opaqueFrame{640, 480, false, 4};
    Pixels halfFrame{320, 240, false, 5};
    Pixels target{640, 480, false, 6};
};

Setup& setup()
{
    static Setup s;
    return s;
}

// Where the 64x64 sprites land in the frame: a grid that covers it, as a game scene would.
template <typename Draw>
void spritePositions(Draw&& draw)
{
    for (int32_t y = 0; y + 64 <= 480; y += 80)
        for (int32_t x = 0; x + 64 <= 640; x += 80)
            draw(x, y);
}

int64_t spriteCount()
{
    int64_t n = 0;
    spritePositions([&](int32_t, int32_t) { ++n; });
    return n;
}

const Rect kFrameClip(0, 0, 640, 480);

enum class Op { Copy, Blend, Add, Multiply, PixmanOver, PixmanAdd, PixmanMultiply };

void ours(Op op, Pixels& source, float x, float y, float scale = 1.0f, float rotation = 0.0f, uint32_t filter = 0)
{
    Surface* target = setup().target.bitmap.get();
    const Rect rect(0, 0, source.width, source.height);
    switch (op) {
    case Op::Copy:
        blitOpaque(target, kFrameClip, source.bitmap.get(), rect, x, y, scale, scale, rotation, filter, {}, nullptr);
        break;
    case Op::Blend:
        blitAlphaBlend(target, kFrameClip, source.bitmap.get(), rect, x, y, scale, scale, rotation, filter, {255},
                       nullptr);
        break;
    case Op::Add:
        blitAdditive(target, kFrameClip, source.bitmap.get(), rect, x, y, scale, scale, rotation, filter,
                     TintParams::fromColor(Color(0, 0, 0), 1.0f), nullptr);
        break;
    case Op::Multiply:
        blitMultiply(target, kFrameClip, source.bitmap.get(), rect, x, y, scale, scale, rotation, filter,
                     TintParams::fromColor(Color(1, 1, 1), 1.0f), nullptr);
        break;
    default:
        break;
    }
}

pixman_op_t pixmanOp(Op op)
{
    switch (op) {
    case Op::Copy: return PIXMAN_OP_SRC;
    case Op::PixmanAdd: return PIXMAN_OP_ADD;
    case Op::PixmanMultiply: return PIXMAN_OP_MULTIPLY;
    default: return PIXMAN_OP_OVER;
    }
    return PIXMAN_OP_SRC;
}

void peer(Op op, pixman_image_t* source, int32_t x, int32_t y, int32_t w, int32_t h)
{
    pixman_image_composite32(pixmanOp(op), source, nullptr, setup().target.image, 0, 0, 0, 0, x, y, w, h);
}

pixman_image_t* sourceFor(Op op, Pixels& p)
{
    return op == Op::Copy ? p.image : p.premultipliedImage;
}

void setTransform(pixman_image_t* image, const pixman_transform_t* transform, pixman_filter_t filter)
{
    pixman_image_set_transform(image, transform);
    pixman_image_set_filter(image, filter, nullptr, 0);
}

// Modes: sprites (a grid of 64x64 sprites over the frame) or one full 640x480 frame.
void BM_Ours(benchmark::State& state, Op op, bool sprites)
{
    Pixels& source = sprites ? (op == Op::Copy ? setup().opaqueSprite : setup().sprite)
                             : (op == Op::Copy ? setup().opaqueFrame : setup().frame);
    for (auto _ : state) {
        if (sprites)
            spritePositions([&](int32_t x, int32_t y) { ours(op, source, float(x), float(y)); });
        else
            ours(op, source, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (sprites ? spriteCount() * 4096 : 640 * 480));
}

void BM_Pixman(benchmark::State& state, Op op, bool sprites)
{
    Pixels& source = sprites ? (op == Op::Copy ? setup().opaqueSprite : setup().sprite)
                             : (op == Op::Copy ? setup().opaqueFrame : setup().frame);
    pixman_image_t* image = sourceFor(op, source);
    for (auto _ : state) {
        if (sprites)
            spritePositions([&](int32_t x, int32_t y) { peer(op, image, x, y, 64, 64); });
        else
            peer(op, image, 0, 0, 640, 480);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (sprites ? spriteCount() * 4096 : 640 * 480));
}

// Scaled 2x: sprites 32x32 of the sprite to 64x64 at the grid, or 320x240 to the full frame.
void BM_OursScaled(benchmark::State& state, bool bilinear, bool sprites)
{
    Pixels& source = sprites ? setup().opaqueSprite : setup().halfFrame;
    const Rect rect = sprites ? Rect(0, 0, 32, 32) : Rect(0, 0, 320, 240);
    for (auto _ : state) {
        auto draw = [&](int32_t x, int32_t y) {
            blitOpaque(setup().target.bitmap.get(), kFrameClip, source.bitmap.get(), rect, float(x), float(y), 2, 2, 0,
                       bilinear ? 15 : 0, {}, nullptr);
        };
        if (sprites)
            spritePositions(draw);
        else
            draw(0, 0);
        benchmark::ClobberMemory();
    }
}

void BM_PixmanScaled(benchmark::State& state, bool bilinear, bool sprites)
{
    Pixels& source = sprites ? setup().opaqueSprite : setup().halfFrame;
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    setTransform(source.image, &transform, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST);
    const int32_t size = sprites ? 64 : 0;
    for (auto _ : state) {
        if (sprites)
            spritePositions([&](int32_t x, int32_t y) {
                pixman_image_composite32(PIXMAN_OP_SRC, source.image, nullptr, setup().target.image, 0, 0, 0, 0, x, y,
                                         size, size);
            });
        else
            pixman_image_composite32(PIXMAN_OP_SRC, source.image, nullptr, setup().target.image, 0, 0, 0, 0, 0, 0, 640,
                                     480);
        benchmark::ClobberMemory();
    }
    setTransform(source.image, nullptr, PIXMAN_FILTER_NEAREST);
}

// Rotated 30 degrees about the picture's centre, nearest sampling.
void BM_OursRotated(benchmark::State& state, bool sprites)
{
    Pixels& source = sprites ? setup().opaqueSprite : setup().opaqueFrame;
    source.bitmap->setPivotMode(1);
    for (auto _ : state) {
        auto draw = [&](int32_t x, int32_t y) {
            blitOpaque(setup().target.bitmap.get(), kFrameClip, source.bitmap.get(),
                       Rect(0, 0, source.width, source.height), float(x + source.width / 2),
                       float(y + source.height / 2), 1, 1, kThirtyDegrees, 0, {}, nullptr);
        };
        if (sprites)
            spritePositions(draw);
        else
            draw(0, 0);
        benchmark::ClobberMemory();
    }
    source.bitmap->setPivotMode(0);
}

void BM_PixmanRotated(benchmark::State& state, bool sprites)
{
    Pixels& source = sprites ? setup().opaqueSprite : setup().opaqueFrame;
    // Destination to source: move the centre to the origin, turn back, move to the picture's centre.
    const double c = std::cos(kThirtyDegrees), s = std::sin(kThirtyDegrees);
    pixman_f_transform_t f;
    pixman_f_transform_init_identity(&f);
    pixman_f_transform_translate(&f, nullptr, -(source.width / 2.0), -(source.height / 2.0));
    pixman_f_transform_rotate(&f, nullptr, c, -s);
    pixman_f_transform_translate(&f, nullptr, source.width / 2.0, source.height / 2.0);
    pixman_transform_t transform;
    pixman_transform_from_pixman_f_transform(&transform, &f);
    setTransform(source.image, &transform, PIXMAN_FILTER_NEAREST);
    // The rotated sprite's bounding box is about 88x88; pixman draws its box, ours its quad.
    const int32_t box = sprites ? 88 : 0;
    for (auto _ : state) {
        if (sprites)
            spritePositions([&](int32_t x, int32_t y) {
                pixman_image_composite32(PIXMAN_OP_OVER, source.image, nullptr, setup().target.image, -12, -12, 0, 0,
                                         x - 12 < 0 ? 0 : x - 12, y - 12 < 0 ? 0 : y - 12, box, box);
            });
        else
            pixman_image_composite32(PIXMAN_OP_OVER, source.image, nullptr, setup().target.image, 0, 0, 0, 0, 0, 0, 640,
                                     480);
        benchmark::ClobberMemory();
    }
    setTransform(source.image, nullptr, PIXMAN_FILTER_NEAREST);
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint32_t>& target = setup().target.premultiplied;
    const uint32_t* source = setup().opaqueFrame.bitmap->pixels();
    for (auto _ : state) {
        std::memcpy(target.data(), source, 640 * 480 * 4);
        benchmark::ClobberMemory();
    }
}

void BM_OursCopyFrame(benchmark::State& state)
{
    BM_Ours(state, Op::Copy, false);
}

struct Comparison {
    std::string name, ours, peer;
};

std::vector<Comparison>& comparisons()
{
    static std::vector<Comparison> list;
    return list;
}

template <typename Ours, typename Peer>
void compare(const std::string& name, Ours&& oursRun, Peer&& peerRun)
{
    benchmark::RegisterBenchmark(("ours/" + name).c_str(), oursRun)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("peer/" + name).c_str(), peerRun)->Unit(benchmark::kMicrosecond);
    comparisons().push_back({name, "ours/" + name, "peer/" + name});
}

} // namespace

int main(int argc, char** argv)
{
    // OTTUM_BLIT_ROWS=ssse3 times the rows of processors without AVX2, =sse2 those with SSE2 alone.
    const char* rows = std::getenv("OTTUM_BLIT_ROWS");
    if (rows && (std::strcmp(rows, "ssse3") == 0 || std::strcmp(rows, "sse2") == 0)) {
        setAvx2Enabled(false);
        setSsse3Enabled(std::strcmp(rows, "ssse3") == 0);
        std::printf("vector rows: %s\n", rows);
    }
    struct Mode {
        const char* name;
        Op op;
    };
    const Mode modes[] = {{"opaque", Op::Copy}, {"alpha_blend", Op::Blend}, {"additive", Op::Add},
                          {"multiply", Op::Multiply}};
    for (const Mode& m : modes) {
        for (bool sprites : {true, false}) {
            const std::string name = std::string(m.name) + (sprites ? "_64x64" : "_640x480");
            const Op op = m.op, peerOp = op == Op::Copy ? Op::Copy : Op::PixmanOver;
            compare(name, [op, sprites](benchmark::State& s) { BM_Ours(s, op, sprites); },
                    [peerOp, sprites](benchmark::State& s) { BM_Pixman(s, peerOp, sprites); });
        }
    }
    for (Op op : {Op::PixmanAdd, Op::PixmanMultiply})
        for (bool sprites : {true, false}) {
            const std::string name = std::string(op == Op::PixmanAdd ? "pixman_add" : "pixman_multiply") +
                                     (sprites ? "_64x64" : "_640x480");
            benchmark::RegisterBenchmark(name.c_str(), [op, sprites](benchmark::State& s) { BM_Pixman(s, op, sprites); })
                ->Unit(benchmark::kMicrosecond);
        }
    for (bool bilinear : {false, true})
        for (bool sprites : {true, false}) {
            const std::string name = std::string(bilinear ? "scaled_bilinear_2x" : "scaled_nearest_2x") +
                                     (sprites ? "_64x64" : "_640x480");
            compare(name, [bilinear, sprites](benchmark::State& s) { BM_OursScaled(s, bilinear, sprites); },
                    [bilinear, sprites](benchmark::State& s) { BM_PixmanScaled(s, bilinear, sprites); });
        }
    for (bool sprites : {true, false})
        compare(std::string("rotated_30deg") + (sprites ? "_64x64" : "_640x480"),
                [sprites](benchmark::State& s) { BM_OursRotated(s, sprites); },
                [sprites](benchmark::State& s) { BM_PixmanRotated(s, sprites); });
    compare("blit_opaque_vs_memcpy", BM_OursCopyFrame, BM_Memcpy);

    // Ours and pixman both run on this one thread: processor time is their time, and on a shared
    // machine it is much steadier than the wall clock.
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
    bench::runBenchmarks(argc, argv, reporter);
    for (const Comparison& c : comparisons())
        reporter.printComparison(c.name.c_str(), c.ours, c.peer);
    return 0;
}
