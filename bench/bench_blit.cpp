// The blitters against pixman on the same pixels, in one process: opaque copy, alpha blend, additive and
// multiply, scaled nearest and bilinear at 2x, rotated 30 degrees; 64x64 sprites and full 640x480 frames;
// and the opaque copy against memcpy. Our additive and multiply modes blend a tinted source over the
// target, so their peer is pixman's OVER of the same pictures (straight-alpha data premultiplied once
// outside the timed loop); with a coloured tint and an alpha below full the peer does the same work in two
// passes: the tint applied to a scratch copy of the source (a saturating ADD of the solid colour for
// additive, SRC through the colour as a component-alpha mask for multiply), then OVER through a solid mask
// of the alpha. The shadow row is additive with the tint (-1, -1, -1), which turns a picture into its
// black silhouette (the text shadows), against pixman's OVER of solid black through the picture as the
// mask. pixman's ADD (a saturating add) and MULTIPLY (the separable blend mode) are other operations and
// are timed beside them without a ratio.
//
// Every comparison runs at each level of vector rows the engine dispatches to on this processor: the best
// (no suffix), then SSSE3 without AVX2 ("_ssse3") and SSE2 alone ("_sse2"); pixman keeps its own best.
// Each ends with a line "ratio NAME OURS_OVER_PEER" (our speed over the peer's: above 1 means we are
// faster), on processor time. Two separate runs of one row differ by more than ours and the peer's do
// on a shared machine, so each row alternates ours and the peer in one loop, each draw timed on its own;
// both times are reported, and the ratio is the median of the timed runs when they are repeated. The
// rotated rows count the pixels each side walks (ours the quad's spans, pixman its bounding box) and
// compare the time per pixel walked. The tinted rows also give the ratio against the peer's second pass
// alone ("_vs_second_pass"), as if its tinted copy came for free. The blended bilinear rows are the game's
// smoothed sprites: our alpha blend through the filtered samples against pixman's OVER with its bilinear
// filter.

#include <benchmark/benchmark.h>
#include <pixman.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/core/Ref.h"
#include "engine/graphics/BlitLevel.h"
#include "engine/graphics/Blitters.h"
#include "engine/graphics/MemoryBitmap.h"

using namespace engine;

namespace {

constexpr float kThirtyDegrees = 0.52359878f;

struct Pixels {
    int32_t width, height;
    Ref<MemoryBitmap> bitmap;
    std::vector<uint32_t> premultiplied, scratch;
    pixman_image_t* image = nullptr;
    pixman_image_t* premultipliedImage = nullptr;
    pixman_image_t* scratchImage = nullptr;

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
        scratch = premultiplied;
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bitmap->pixels(), w * 4);
        premultipliedImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, premultiplied.data(), w * 4);
        scratchImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, scratch.data(), w * 4);
    }
    ~Pixels()
    {
        pixman_image_unref(image);
        pixman_image_unref(premultipliedImage);
        pixman_image_unref(scratchImage);
    }
};

// The tints of the honest tint rows, as our render state gives them and as pixman's solid pictures.
const Color kAddTint(0.8f, 0.35f, 0.1f);
const Color kMultiplyTint(0.9f, 0.6f, 0.3f);
constexpr float kTintAlpha = 0.75f;

pixman_image_t* solid(uint16_t r, uint16_t g, uint16_t b, uint16_t a, bool componentAlpha = false)
{
    const pixman_color_t colour{r, g, b, a};
    pixman_image_t* image = pixman_image_create_solid_fill(&colour);
    pixman_image_set_component_alpha(image, componentAlpha);
    return image;
}

uint16_t wide(float channel)
{
    return static_cast<uint16_t>(std::clamp(channel, 0.0f, 1.0f) * 65535.0f);
}

struct Setup {
    Pixels sprite{64, 64, true, 1};
    Pixels opaqueSprite{64, 64, false, 2};
    Pixels frame{640, 480, true, 3};
    Pixels opaqueFrame{640, 480, false, 4};
    Pixels halfFrame{320, 240, false, 5};
    Pixels translucentHalfFrame{320, 240, true, 7};
    Pixels target{640, 480, false, 6};
    pixman_image_t* addTint = solid(wide(kAddTint.r), wide(kAddTint.g), wide(kAddTint.b), 0);
    pixman_image_t* multiplyTint = solid(wide(kMultiplyTint.r), wide(kMultiplyTint.g), wide(kMultiplyTint.b), 0xFFFF,
                                         true);
    pixman_image_t* alphaMask = solid(0, 0, 0, wide(kTintAlpha));
    pixman_image_t* black = solid(0, 0, 0, 0xFFFF);

    ~Setup()
    {
        pixman_image_unref(addTint);
        pixman_image_unref(multiplyTint);
        pixman_image_unref(alphaMask);
        pixman_image_unref(black);
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// The vector rows of one level, chosen for a benchmark's run.
struct Level {
    const char* suffix;
    BlitLevel level;
};

constexpr const char* kLevelNames[] = {"sse2", "ssse3", "avx2"};

std::vector<Level> levels()
{
    const BlitLevel best = supportedBlitLevel();
    std::vector<Level> list{{"", best}};
    if (best > BlitLevel::Ssse3)
        list.push_back({"_ssse3", BlitLevel::Ssse3});
    if (best > BlitLevel::Sse2)
        list.push_back({"_sse2", BlitLevel::Sse2});
    return list;
}

class UseLevel {
public:
    explicit UseLevel(const Level& level) { setBlitLevelLimit(level.level); }
    ~UseLevel() { setBlitLevelLimit(BlitLevel::Avx2); }
};

// Where the 64x64 sprites land in the frame: a grid that covers it, as a game scene would.
template <typename Draw>
void spritePositions(Draw&& draw)
{
    for (int32_t y = 0; y + 64 <= 480; y += 80)
        for (int32_t x = 0; x + 64 <= 640; x += 80)
            draw(x, y);
}

const Rect kFrameClip(0, 0, 640, 480);

enum class Op { Copy, Blend, Add, Multiply, TintedAdd, TintedMultiply, Shadow, PixmanOver, PixmanAdd, PixmanMultiply };

void ours(Op op, Pixels& source, float x, float y)
{
    Surface* target = setup().target.bitmap.get();
    const Rect rect(0, 0, source.width, source.height);
    Surface* picture = source.bitmap.get();
    switch (op) {
    case Op::Copy: blitOpaque(target, kFrameClip, picture, rect, x, y, 1, 1, 0, 0, {}, nullptr); break;
    case Op::Blend: blitAlphaBlend(target, kFrameClip, picture, rect, x, y, 1, 1, 0, 0, {255}, nullptr); break;
    case Op::Add:
        blitAdditive(target, kFrameClip, picture, rect, x, y, 1, 1, 0, 0, TintParams::fromColor(Color(0, 0, 0), 1.0f),
                     nullptr);
        break;
    case Op::Multiply:
        blitMultiply(target, kFrameClip, picture, rect, x, y, 1, 1, 0, 0, TintParams::fromColor(Color(1, 1, 1), 1.0f),
                     nullptr);
        break;
    case Op::TintedAdd:
        blitAdditive(target, kFrameClip, picture, rect, x, y, 1, 1, 0, 0, TintParams::fromColor(kAddTint, kTintAlpha),
                     nullptr);
        break;
    case Op::TintedMultiply:
        blitMultiply(target, kFrameClip, picture, rect, x, y, 1, 1, 0, 0,
                     TintParams::fromColor(kMultiplyTint, kTintAlpha), nullptr);
        break;
    case Op::Shadow:
        blitAdditive(target, kFrameClip, picture, rect, x, y, 1, 1, 0, 0, TintParams::fromColor(Color(-1, -1, -1), 1.0f),
                     nullptr);
        break;
    default: break;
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

// The tinted rows' peer works in two passes: the tint onto the scratch copy, then the blend of that copy.
bool twoPasses(Op op)
{
    return op == Op::TintedAdd || op == Op::TintedMultiply;
}

void peerFirstPass(Op op, Pixels& source, int32_t w, int32_t h)
{
    Setup& s = setup();
    if (op == Op::TintedAdd)
        pixman_image_composite32(PIXMAN_OP_ADD, s.addTint, nullptr, source.scratchImage, 0, 0, 0, 0, 0, 0, w, h);
    else
        pixman_image_composite32(PIXMAN_OP_SRC, source.premultipliedImage, s.multiplyTint, source.scratchImage, 0, 0, 0,
                                 0, 0, 0, w, h);
}

void peerSecondPass(Pixels& source, int32_t x, int32_t y, int32_t w, int32_t h)
{
    pixman_image_composite32(PIXMAN_OP_OVER, source.scratchImage, setup().alphaMask, setup().target.image, 0, 0, 0, 0, x,
                             y, w, h);
}

void peer(Op op, Pixels& source, int32_t x, int32_t y, int32_t w, int32_t h)
{
    Setup& s = setup();
    switch (op) {
    case Op::TintedAdd:
    case Op::TintedMultiply:
        peerFirstPass(op, source, w, h);
        peerSecondPass(source, x, y, w, h);
        return;
    case Op::Shadow:
        pixman_image_composite32(PIXMAN_OP_OVER, s.black, source.image, s.target.image, 0, 0, 0, 0, x, y, w, h);
        return;
    default:
        pixman_image_composite32(pixmanOp(op), op == Op::Copy ? source.image : source.premultipliedImage, nullptr,
                                 s.target.image, 0, 0, 0, 0, x, y, w, h);
        return;
    }
}

Pixels& pictureFor(Op op, bool sprites)
{
    if (sprites)
        return op == Op::Copy ? setup().opaqueSprite : setup().sprite;
    return op == Op::Copy ? setup().opaqueFrame : setup().frame;
}

// One draw of a row: the sprite grid or one full frame.
void drawOurs(Op op, bool sprites)
{
    Pixels& source = pictureFor(op, sprites);
    if (sprites)
        spritePositions([&](int32_t x, int32_t y) { ours(op, source, float(x), float(y)); });
    else
        ours(op, source, 0, 0);
}

void drawPeer(Op op, bool sprites)
{
    Pixels& source = pictureFor(op, sprites);
    if (sprites)
        spritePositions([&](int32_t x, int32_t y) { peer(op, source, x, y, 64, 64); });
    else
        peer(op, source, 0, 0, 640, 480);
}

// The two passes of a tinted row's peer, each over the whole grid or frame.
void drawPeerFirstPass(Op op, bool sprites)
{
    Pixels& source = pictureFor(op, sprites);
    if (sprites)
        spritePositions([&](int32_t, int32_t) { peerFirstPass(op, source, 64, 64); });
    else
        peerFirstPass(op, source, 640, 480);
}

void drawPeerSecondPass(Op op, bool sprites)
{
    Pixels& source = pictureFor(op, sprites);
    if (sprites)
        spritePositions([&](int32_t x, int32_t y) { peerSecondPass(source, x, y, 64, 64); });
    else
        peerSecondPass(source, 0, 0, 640, 480);
}

// Scaled 2x: sprites 32x32 of the sprite to 64x64 at the grid, or 320x240 to the full frame; the
// translucent rows draw pictures with transparent and translucent pixels. The blended rows draw as the
// game draws its smoothed sprites (a picture with an alpha mask, smoothing on, full opacity): the alpha
// blend over the filtered samples.
Pixels& scaledSource(bool sprites, bool translucent)
{
    if (sprites)
        return translucent ? setup().sprite : setup().opaqueSprite;
    return translucent ? setup().translucentHalfFrame : setup().halfFrame;
}

void drawOursScaled(bool bilinear, bool sprites, bool translucent, bool blend)
{
    Pixels& source = scaledSource(sprites, translucent);
    const Rect rect = sprites ? Rect(0, 0, 32, 32) : Rect(0, 0, 320, 240);
    Surface* target = setup().target.bitmap.get();
    auto draw = [&](int32_t x, int32_t y) {
        if (blend)
            blitAlphaBlend(target, kFrameClip, source.bitmap.get(), rect, float(x), float(y), 2, 2, 0,
                           bilinear ? 15 : 0, {255}, nullptr);
        else
            blitOpaque(target, kFrameClip, source.bitmap.get(), rect, float(x), float(y), 2, 2, 0, bilinear ? 15 : 0,
                       {}, nullptr);
    };
    if (sprites)
        spritePositions(draw);
    else
        draw(0, 0);
}

// pixman samples the premultiplied picture where it is translucent; SRC keeps what it samples, OVER
// blends it onto the target.
class PixmanScaled {
public:
    PixmanScaled(bool bilinear, bool sprites, bool translucent, bool blend)
        : m_image(translucent ? scaledSource(sprites, true).premultipliedImage : scaledSource(sprites, false).image)
        , m_size(sprites ? 64 : 0)
        , m_op(blend ? PIXMAN_OP_OVER : PIXMAN_OP_SRC)
    {
        pixman_transform_t transform;
        pixman_transform_init_scale(&transform, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
        pixman_image_set_transform(m_image, &transform);
        pixman_image_set_filter(m_image, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    ~PixmanScaled()
    {
        pixman_image_set_transform(m_image, nullptr);
        pixman_image_set_filter(m_image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    void draw() const
    {
        pixman_image_t* target = setup().target.image;
        if (m_size)
            spritePositions([&](int32_t x, int32_t y) {
                pixman_image_composite32(m_op, m_image, nullptr, target, 0, 0, 0, 0, x, y, m_size, m_size);
            });
        else
            pixman_image_composite32(m_op, m_image, nullptr, target, 0, 0, 0, 0, 0, 0, 640, 480);
    }

private:
    pixman_image_t* m_image;
    int32_t m_size;
    pixman_op_t m_op;
};

// Rotated 30 degrees about the picture's centre, nearest sampling.
Pixels& rotatedSource(bool sprites)
{
    return sprites ? setup().opaqueSprite : setup().opaqueFrame;
}

void drawOursRotated(bool sprites)
{
    Pixels& source = rotatedSource(sprites);
    source.bitmap->setPivotMode(1);
    auto draw = [&](int32_t x, int32_t y) {
        blitOpaque(setup().target.bitmap.get(), kFrameClip, source.bitmap.get(), Rect(0, 0, source.width, source.height),
                   float(x + source.width / 2), float(y + source.height / 2), 1, 1, kThirtyDegrees, 0, {}, nullptr);
    };
    if (sprites)
        spritePositions(draw);
    else
        draw(0, 0);
    source.bitmap->setPivotMode(0);
}

class PixmanRotated {
public:
    explicit PixmanRotated(bool sprites) : m_source(rotatedSource(sprites)), m_sprites(sprites)
    {
        // Destination to source: move the centre to the origin, turn back, move to the picture's centre.
        const double c = std::cos(kThirtyDegrees), s = std::sin(kThirtyDegrees);
        pixman_f_transform_t f;
        pixman_f_transform_init_identity(&f);
        pixman_f_transform_translate(&f, nullptr, -(m_source.width / 2.0), -(m_source.height / 2.0));
        pixman_f_transform_rotate(&f, nullptr, c, -s);
        pixman_f_transform_translate(&f, nullptr, m_source.width / 2.0, m_source.height / 2.0);
        pixman_transform_t transform;
        pixman_transform_from_pixman_f_transform(&transform, &f);
        pixman_image_set_transform(m_source.image, &transform);
        pixman_image_set_filter(m_source.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    ~PixmanRotated()
    {
        pixman_image_set_transform(m_source.image, nullptr);
        pixman_image_set_filter(m_source.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    // The rotated sprite's bounding box is about 88x88: pixman composites the box, ours draws its quad.
    void draw() const
    {
        pixman_image_t* target = setup().target.image;
        if (m_sprites)
            spritePositions([&](int32_t x, int32_t y) {
                const Rect box = spriteBox(x, y);
                pixman_image_composite32(PIXMAN_OP_OVER, m_source.image, nullptr, target, -12, -12, 0, 0, box.left,
                                         box.top, box.width(), box.height());
            });
        else
            pixman_image_composite32(PIXMAN_OP_OVER, m_source.image, nullptr, target, 0, 0, 0, 0, 0, 0, 640, 480);
    }
    // The target pixels pixman walks: every pixel of each box it composites, drawn or not.
    int64_t pixelsWalked() const
    {
        if (!m_sprites)
            return 640 * 480;
        int64_t walked = 0;
        spritePositions([&](int32_t x, int32_t y) {
            const Rect box = spriteBox(x, y);
            walked += int64_t(box.width()) * box.height();
        });
        return walked;
    }

private:
    // The box at a sprite's place, within the frame.
    static Rect spriteBox(int32_t x, int32_t y)
    {
        Rect box(std::max(x - 12, 0), std::max(y - 12, 0), 0, 0);
        box.right = std::min(box.left + 88, 640);
        box.bottom = std::min(box.top + 88, 480);
        return box;
    }

    Pixels& m_source;
    bool m_sprites;
};

// The target pixels a draw changes: drawn over two different backgrounds, a pixel that keeps either one
// was not drawn.
int64_t pixelsDrawn(const std::function<void()>& draw)
{
    uint32_t* pixels = setup().target.bitmap->pixels();
    std::vector<uint32_t> first(640 * 480);
    int64_t drawn = 0;
    for (uint32_t background : {0x00000000u, 0xFFFFFFFFu}) {
        std::fill_n(pixels, 640 * 480, background);
        draw();
        for (int32_t i = 0; i < 640 * 480; ++i) {
            if (background == 0)
                first[i] = pixels[i] != background;
            else
                drawn += first[i] || pixels[i] != background;
        }
    }
    return drawn;
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// What a peer sets on shared pictures (a transform, a filter) for the length of its run.
using Scope = std::function<std::shared_ptr<void>()>;

// Runs of the interleaved rows: the iterations and the peer's time over ours, one entry per run.
struct InterleavedRun {
    int64_t iterations;
    double ratio;
};

std::map<std::string, std::vector<InterleavedRun>>& interleavedRuns()
{
    static std::map<std::string, std::vector<InterleavedRun>> runs;
    return runs;
}

// A peer's draw, in one pass or in two; with two, the second is also timed on its own.
struct PeerDraw {
    std::function<void()> run, secondPass;
};

void BM_Interleaved(benchmark::State& state, const std::string& name, const Level& level,
                    const std::function<void()>& oursRun, const PeerDraw& peer, double pixelRatio,
                    const Scope& peerScope)
{
    UseLevel use(level);
    const std::shared_ptr<void> held = peerScope ? peerScope() : nullptr;
    double oursSeconds = 0, peerSeconds = 0, secondSeconds = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        oursRun();
        benchmark::ClobberMemory();
        const double t1 = threadSeconds();
        peer.run();
        benchmark::ClobberMemory();
        const double t2 = threadSeconds();
        if (peer.secondPass) {
            peer.secondPass();
            benchmark::ClobberMemory();
        }
        const double t3 = threadSeconds();
        oursSeconds += t1 - t0;
        peerSeconds += t3 - t1;
        secondSeconds += t3 - t2;
    }
    const double n = double(state.iterations());
    state.counters["ours_us"] = oursSeconds / n * 1e6;
    state.counters["peer_us"] = peerSeconds / n * 1e6;
    if (peer.secondPass)
        state.counters["peer_second_us"] = secondSeconds / n * 1e6;
    if (oursSeconds <= 0)
        return;
    interleavedRuns()[name].push_back({state.iterations(), peerSeconds / oursSeconds * pixelRatio});
    if (peer.secondPass)
        interleavedRuns()[name + "_vs_second_pass"].push_back({state.iterations(), secondSeconds / oursSeconds});
}

// The median ratio of the runs with the most iterations: the timed runs, not the ones that found the count.
double interleavedRatio(const std::vector<InterleavedRun>& runs)
{
    int64_t most = 0;
    for (const InterleavedRun& r : runs)
        most = std::max(most, r.iterations);
    std::vector<double> ratios;
    for (const InterleavedRun& r : runs)
        if (r.iterations == most)
            ratios.push_back(r.ratio);
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// Ours and the peer alternate in one loop, each timed on its own, and both times are reported; the peer's
// scope is held for the whole run (it only touches pixman's pictures). pixelRatio is the pixels our draw
// walks over the peer's, where they differ, so that the ratio compares the time per pixel walked. A peer
// in two passes gets a second ratio, "NAME_vs_second_pass", against its second pass alone.
void compare(const std::string& name, const Level& level, std::function<void()> oursRun, PeerDraw peer,
             double pixelRatio = 1.0, Scope peerScope = {})
{
    const std::string full = name + level.suffix;
    benchmark::RegisterBenchmark(full.c_str(),
                                 [full, level, oursRun, peer, pixelRatio, peerScope](benchmark::State& s) {
                                     BM_Interleaved(s, full, level, oursRun, peer, pixelRatio, peerScope);
                                 })
        ->Unit(benchmark::kMicrosecond);
}

void registerLevel(const Level& level)
{
    struct Mode {
        const char* name;
        Op op;
    };
    const Mode modes[] = {{"opaque", Op::Copy},
                          {"alpha_blend", Op::Blend},
                          {"additive", Op::Add},
                          {"multiply", Op::Multiply},
                          {"additive_tinted", Op::TintedAdd},
                          {"multiply_tinted", Op::TintedMultiply},
                          {"additive_shadow", Op::Shadow}};
    for (const Mode& m : modes) {
        for (bool sprites : {true, false}) {
            const std::string name = std::string(m.name) + (sprites ? "_64x64" : "_640x480");
            const Op op = m.op,
                     peerOp = op == Op::Copy || op == Op::TintedAdd || op == Op::TintedMultiply || op == Op::Shadow
                                  ? op
                                  : Op::PixmanOver;
            auto oursRun = [op, sprites] { drawOurs(op, sprites); };
            PeerDraw peer{[peerOp, sprites] { drawPeer(peerOp, sprites); }, {}};
            if (twoPasses(peerOp))
                peer = {[peerOp, sprites] { drawPeerFirstPass(peerOp, sprites); },
                        [peerOp, sprites] { drawPeerSecondPass(peerOp, sprites); }};
            compare(name, level, oursRun, peer);
        }
    }
    struct Scaled {
        const char* name;
        bool bilinear, translucent, blend;
    };
    const Scaled scaledRows[] = {{"scaled_nearest_2x", false, false, false},
                                 {"scaled_bilinear_2x", true, false, false},
                                 {"scaled_bilinear_translucent_2x", true, true, false},
                                 {"scaled_bilinear_blend_2x", true, true, true}};
    for (const Scaled& c : scaledRows)
        for (bool sprites : {true, false}) {
            const bool bilinear = c.bilinear, translucent = c.translucent, blend = c.blend;
            auto pixman = std::make_shared<std::shared_ptr<PixmanScaled>>();
            compare(
                std::string(c.name) + (sprites ? "_64x64" : "_640x480"), level,
                [bilinear, sprites, translucent, blend] { drawOursScaled(bilinear, sprites, translucent, blend); },
                PeerDraw{[pixman] { (*pixman)->draw(); }, {}}, 1.0,
                [pixman, bilinear, sprites, translucent, blend] {
                    *pixman = std::make_shared<PixmanScaled>(bilinear, sprites, translucent, blend);
                    return std::shared_ptr<void>(nullptr, [pixman](void*) { pixman->reset(); });
                });
        }
    for (bool sprites : {true, false}) {
        auto oursRun = [sprites] { drawOursRotated(sprites); };
        auto pixman = std::make_shared<std::shared_ptr<PixmanRotated>>();
        auto peerRun = [pixman] { (*pixman)->draw(); };
        Scope scope = [pixman, sprites] {
            *pixman = std::make_shared<PixmanRotated>(sprites);
            return std::shared_ptr<void>(nullptr, [pixman](void*) { pixman->reset(); });
        };
        // Ours walks the quad's spans within the target and writes every pixel of them (the picture is
        // opaque); pixman walks every pixel of its box, most of the box's corners left as they were.
        const int64_t oursWalked = pixelsDrawn(oursRun);
        int64_t peerWalked = 0, peerDrawn = 0;
        {
            const std::shared_ptr<void> held = scope();
            peerWalked = (*pixman)->pixelsWalked();
            peerDrawn = pixelsDrawn(peerRun);
        }
        const std::string name = std::string("rotated_30deg") + (sprites ? "_64x64" : "_640x480");
        if (level.suffix[0] == 0)
            std::printf("%s pixels walked: ours %lld, peer %lld (peer drew %lld); the ratio is per pixel walked\n",
                        name.c_str(), static_cast<long long>(oursWalked), static_cast<long long>(peerWalked),
                        static_cast<long long>(peerDrawn));
        compare(name, level, oursRun, PeerDraw{peerRun, {}}, double(oursWalked) / double(peerWalked), scope);
    }
    compare("blit_opaque_vs_memcpy", level, [] { drawOurs(Op::Copy, false); },
            PeerDraw{[] {
                         std::memcpy(setup().target.premultiplied.data(), setup().opaqueFrame.bitmap->pixels(),
                                     640 * 480 * 4);
                     },
                     {}});
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<Level> all = levels();
    std::string rows = "blit rows";
    for (const Level& level : all)
        rows += std::string(" ") +
                (level.suffix[0] ? level.suffix + 1 : kLevelNames[int(supportedBlitLevel())]);
    bench::printHost(rows + " (the best first, unsuffixed); pixman at its own best");
    for (const Level& level : all)
        registerLevel(level);
    for (Op op : {Op::PixmanAdd, Op::PixmanMultiply})
        for (bool sprites : {true, false}) {
            const std::string name = std::string(op == Op::PixmanAdd ? "pixman_add" : "pixman_multiply") +
                                     (sprites ? "_64x64" : "_640x480");
            benchmark::RegisterBenchmark(name.c_str(), [op, sprites](benchmark::State& s) {
                for (auto _ : s) {
                    drawPeer(op, sprites);
                    benchmark::ClobberMemory();
                }
            })->Unit(benchmark::kMicrosecond);
        }

    // Ours and pixman both run on this one thread: processor time is their time, and on a shared
    // machine it is much steadier than the wall clock.
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
    bench::runBenchmarks(argc, argv, reporter);
    for (const auto& [name, runs] : interleavedRuns())
        bench::RatioReporter::printRatio(name.c_str(), interleavedRatio(runs));
    return 0;
}
