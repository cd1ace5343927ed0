/*
 * Paints each picture by running its steps in order on a transparent bitmap, then saves the result
 * in the format its extension selects. A step's attributes are first laid over its named style,
 * then turned into a shape and a Style for the canvas, or into a direct canvas or context call.
 * Finished bitmaps stay in m_painted, where stamps and the contact sheet look them up by name, so
 * pictures must be painted in description order and the sheet made last. The generator holds only
 * a reference to the description, which must outlive it.
 */
#include "Generator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

#include "ImageWriter.h"
#include "Paint.h"
#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "engine/graphics/SoftRenderContext.h"

using engine::AttributeSet;
using engine::Color;
using engine::RectF;
using engine::Vec2;

namespace imagegen {

namespace {

constexpr float kPi = 3.14159265f;

// The length test comes first because the subtraction would wrap for a text shorter than the tail.
// The comparison is case-sensitive.
bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Commas and parentheses count as spaces, so "(8.5,26) 7" gives 8.5, 26 and 7. Reading ends at the
// first piece that is not a number, without an error, so callers check how many values they got.
// The count stops at 4096.
std::vector<float> numbers(const std::string& text)
{
    std::vector<float> out;
    std::string cleaned = text;
    for (char& c : cleaned)
        if (c == ',' || c == '(' || c == ')')
            c = ' ';
    std::istringstream in(cleaned);
    float v = 0.0f;
    while (out.size() < 4096 && in >> v)
        out.push_back(v);
    return out;
}

// The text gives a corner and a size, while RectF takes two corners: "2,3,10,5" becomes left 2,
// top 3, right 12, bottom 8.
RectF rectOf(const AttributeSet& a, const std::string& name)
{
    const std::vector<float> n = numbers(a.getString(name, ""));
    if (n.size() != 4)
        throw engine::Exception("\"" + name + "\" needs x,y,w,h");
    return RectF(n[0], n[1], n[0] + n[2], n[1] + n[3]);
}

// Positive angles turn the x axis toward the y axis: (10,0) about the origin by 90 degrees lands
// on (0,10).
Vec2 rotated(const Vec2& p, const Vec2& pivot, float degrees)
{
    const float r = degrees * kPi / 180.0f, c = std::cos(r), s = std::sin(r);
    const float x = p.x - pivot.x, y = p.y - pivot.y;
    return Vec2(pivot.x + x * c - y * s, pivot.y + x * s + y * c);
}

// A step's attributes over those of its named style.
AttributeSet merged(const Description& description, const AttributeSet& own)
{
    // The lookup goes one level deep: a "style" attribute inside a style is not followed.
    const std::string styleName = own.getString("style", "");
    if (styleName.empty())
        return own;
    const auto found = description.styles.find(styleName);
    if (found == description.styles.end())
        throw engine::Exception("unknown style " + styleName);
    // Starts from a copy of the style, so the shared definition stays unchanged, and the step's
    // own values overwrite it key by key.
    AttributeSet out = found->second;
    for (const auto& [key, value] : own)
        out.setString(key, value);
    return out;
}

// Builds the drawing style from merged attributes, with a default for whatever is absent. Lengths
// get an upper limit here, while light, gloss, alpha and texture go through as given.
Style styleOf(const Description& d, const AttributeSet& a)
{
    Style s;
    s.fill = d.color(a.getString("fill", "ffffff"));
    // Without a side colour the side is the fill darkened by 0.35, so it follows a changed fill.
    s.side = a.contains("side") ? d.color(a.getString("side", "")) : lighten(s.fill, -0.35f);
    // "none" is a keyword and not a colour, so it must be tested before color() sees it. "width"
    // is read only when there is an outline.
    const std::string outline = a.getString("outline", "none");
    if (outline != "none") {
        s.outline = d.color(outline);
        s.outlineWidth = bounded(a.getFloat("width", 2.0f), 0.0f, 32.0f);
    }
    s.light = a.getFloat("light", 0.15f);
    s.bevel = bounded(a.getFloat("bevel", 0.0f), 0.0f, 64.0f);
    s.gloss = a.getFloat("gloss", 0.0f);
    s.soft = bounded(a.getFloat("soft", 0.0f), 0.0f, 64.0f);
    s.alpha = a.getFloat("alpha", 1.0f);
    s.height = bounded(a.getFloat("height", 0.0f), 0.0f, 64.0f);
    s.texture = a.getFloat("texture", 0.0f);
    // The lower limit of 1 keeps the scale away from zero and negative values before it reaches
    // Noise.
    s.textureScale = bounded(a.getFloat("textureScale", 4.0f), 1.0f, 256.0f);
    if (a.contains("shadow")) {
        const std::vector<float> n = numbers(a.getString("shadow", ""));
        if (n.size() != 4)
            throw engine::Exception("\"shadow\" needs dx,dy,blur,alpha");
        s.shadow = true;
        s.shadowOffset = Vec2(n[0], n[1]);
        s.shadowBlur = bounded(n[2], 0.0f, 64.0f);
        s.shadowAlpha = n[3];
    }
    return s;
}

// Draws shapes on one bitmap for the length of one step. It refers to the description and the
// bitmap without owning them.
class Painter {
public:
    Painter(const Description& description, engine::MemoryBitmap& bitmap)
        : m_description(description)
        , m_canvas(bitmap)
    {
    }

    void shape(const Shape& shape, const Style& style)
    {
        const Noise* texture = nullptr;
        if (style.texture > 0.0f) {
            // Noise fields are shared by scale in sixteenths, so 4.0 and 4.02 both give key 64. A
            // scatter of thousands of textured shapes thus builds its noise once.
            const int32_t key = static_cast<int32_t>(std::lround(style.textureScale * 16.0f));
            auto found = m_textures.find(key);
            if (found == m_textures.end())
                found = m_textures
                            .emplace(key, std::make_unique<Noise>(m_canvas.width(), m_canvas.height(), style.textureScale, 3))
                            .first;
            texture = found->second.get();
        }
        m_canvas.drawShape(shape, style, texture);
    }

    // Shapes of a scatter are drawn again one picture width or height away when they cross an edge, so
    // that a tile made with `wrap` joins its neighbours.
    void wrapped(const Shape& probe, bool wrap, const std::function<void(float, float)>& draw)
    {
        // The original is drawn first and unconditionally; the probe only decides which of the
        // eight shifted copies are worth drawing.
        draw(0.0f, 0.0f);
        if (!wrap)
            return;
        const RectF b = probe.bounds();
        const float w = float(m_canvas.width()), h = float(m_canvas.height());
        const float margin = 8.0f;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dy)
                    continue;
                const float ox = float(dx) * w, oy = float(dy) * h;
                // Skips copies lying more than 8 pixels outside the picture. With a width of 64
                // and a probe from x 2 to 10, the copy to the right spans 66 to 74 and is drawn,
                // as 66 is below 72; the copy to the left ends at -54 and is skipped.
                if (b.right + ox < -margin || b.left + ox > w + margin || b.bottom + oy < -margin ||
                    b.top + oy > h + margin)
                    continue;
                draw(ox, oy);
            }
    }

    // Places count shapes at random points of the area. Each item takes its random values in a
    // fixed order, so adding, removing or reordering a draw changes every later item of the
    // picture for the same seed.
    void scatter(const AttributeSet& a)
    {
        const int32_t count = std::clamp(a.getInt("count", 10), 0, 5000);
        const RectF area = a.contains("rect") ? rectOf(a, "rect")
                                              : RectF(0.0f, 0.0f, float(m_canvas.width()), float(m_canvas.height()));
        const engine::FloatRange size = a.getFloatRange("size", engine::FloatRange(2.0f, 4.0f));
        const float aspect = a.getFloat("aspect", 1.0f);
        const std::string kind = a.getString("kind", "circle");
        const bool wrap = a.getBool("wrap", false);
        std::vector<Color> colors;
        // The list is split at spaces, so a colour text must not contain one. Without "colors" the
        // single "fill" is used. A colour listed twice holds two of the indexes drawn below.
        std::istringstream names(a.getString("colors", a.getString("fill", "ffffff")));
        std::string name;
        while (colors.size() < 64 && names >> name)
            colors.push_back(m_description.color(name));
        if (colors.empty())
            throw engine::Exception("a scatter needs a colour");
        Style style = styleOf(m_description, a);
        for (int32_t i = 0; i < count; ++i) {
            const float x = engine::randomFloat(area.left, area.right);
            const float y = engine::randomFloat(area.top, area.bottom);
            const float r = size.random();
            style.fill = colors[static_cast<size_t>(engine::randomInt(0, int32_t(colors.size()) - 1))];
            // The side was derived from the style's fill, so it has to be derived again for each
            // item's colour unless one was given.
            if (!a.contains("side"))
                style.side = lighten(style.fill, -0.35f);
            // Drawn for each kind, even those that do not use it, so that switching kind does not
            // shift the draws made here. It is taken outside the callback so that wrapped copies
            // match the original.
            const float lean = engine::randomFloat(-0.5f, 0.5f);
            // The probe is a circle of twice the item's radius, wider than a circle or flower
            // itself, to leave room for what is drawn around them.
            wrapped(EllipseShape(Vec2(x, y), Vec2(r * 2.0f, r * 2.0f)), wrap, [&](float ox, float oy) {
                const Vec2 c(x + ox, y + oy);
                if (kind == "ellipse") {
                    shape(EllipseShape(c, Vec2(r, r * aspect)), style);
                } else if (kind == "blade") {
                    // A triangle with a base r wide and its tip r * aspect above. With r 4, aspect
                    // 3 and lean 0.25 the base runs from 2 left to 2 right of the centre, and the
                    // tip sits 2 to the right and 12 up.
                    const float h = r * aspect;
                    shape(PolygonShape({Vec2(c.x - r * 0.5f, c.y), Vec2(c.x + r * lean * 2.0f, c.y - h),
                                        Vec2(c.x + r * 0.5f, c.y)}),
                          style);
                } else if (kind == "flower") {
                    // One shadow under the whole flower, so that no petal darkens its neighbour.
                    if (style.shadow) {
                        // Petals reach 0.68r + 0.6r = 1.28r from the centre, so a disc of 1.3r
                        // lies under the whole flower.
                        Style shade;
                        shade.fill = Color(0.0f, 0.0f, 0.0f, style.shadowAlpha);
                        shade.soft = std::max(0.5f, style.shadowBlur);
                        shape(EllipseShape(c + style.shadowOffset, Vec2(r * 1.3f, r * 1.3f)), shade);
                    }
                    Style petal = style;
                    petal.shadow = false;
                    for (int32_t k = 0; k < 5; ++k) {
                        // Five petals stand 72 degrees apart, and lean turns the whole flower by
                        // up to 30 degrees either way.
                        const float angle = (float(k) * 72.0f + lean * 60.0f) * kPi / 180.0f;
                        shape(EllipseShape(Vec2(c.x + std::cos(angle) * r * 0.68f, c.y + std::sin(angle) * r * 0.68f),
                                           Vec2(r * 0.6f, r * 0.6f)),
                              petal);
                    }
                    // Drawn after the petals so that it covers their inner ends, which stop 0.08r
                    // short of the centre. Its outline is held to 1 pixel because the disc is
                    // small.
                    Style heart = style;
                    heart.fill = m_description.color(a.getString("centre", "ffe866"));
                    heart.shadow = false;
                    heart.outlineWidth = std::min(heart.outlineWidth, 1.0f);
                    shape(EllipseShape(c, Vec2(r * 0.42f, r * 0.42f)), heart);
                } else {
                    // Any other kind, including a misspelt one, is drawn as a circle and ignores
                    // aspect.
                    shape(EllipseShape(c, Vec2(r, r)), style);
                }
            });
        }
    }

    Canvas& canvas() { return m_canvas; }

private:
    const Description& m_description;
    Canvas m_canvas;
    // Lives as long as the Painter, and runStep makes a new one for each step, so noise is shared
    // within a step but not between steps.
    std::map<int32_t, std::unique_ptr<Noise>> m_textures;
};

} // namespace

// Carries out one step on the bitmap. Problems are thrown without context, since paint adds the
// picture's name and the step's kind.
void Generator::runStep(const Picture& picture, const Step& step, engine::MemoryBitmap& bitmap)
{
    // Merging comes first, so a named style can supply attributes to every kind of step, not just
    // to shapes.
    const AttributeSet a = merged(m_description, step.attributes);
    const std::string& kind = step.kind;
    Painter painter(m_description, bitmap);
    Canvas& canvas = painter.canvas();
    const float w = float(picture.width), h = float(picture.height);
    if (kind == "fill") {
        engine::Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(&bitmap);
        context->setColor(m_description.color(a.getString("color", "000000")));
        context->fillRect(engine::Rect(0, 0, picture.width, picture.height));
    } else if (kind == "gradient") {
        // Without "color2" both ends have the same colour.
        canvas.gradient(m_description.color(a.getString("color", "000000")),
                        m_description.color(a.getString("color2", a.getString("color", "000000"))),
                        a.getFloat("diagonal", 0.0f));
    } else if (kind == "checker") {
        canvas.checker(a.getFloat("cell", 8.0f), a.getVec2("offset", Vec2(0.0f, 0.0f)),
                       m_description.color(a.getString("color", "000000")),
                       m_description.color(a.getString("color2", "ffffff")));
    } else if (kind == "noise") {
        const Noise noise(picture.width, picture.height, a.getFloat("scale", 4.0f), a.getInt("octaves", 3));
        canvas.noise(noise, a.getFloat("amount", 0.1f));
    } else if (kind == "vignette") {
        canvas.vignette(a.getFloat("amount", 0.3f), a.getFloat("reach", 40.0f));
    } else if (kind == "rect" || kind == "roundRect") {
        const RectF r = a.contains("rect") ? rectOf(a, "rect") : RectF(0.0f, 0.0f, w, h);
        // A "rect" is a round rectangle of radius 0, and any radius attribute on it is ignored.
        painter.shape(RoundRectShape(r, kind == "rect" ? 0.0f : a.getFloat("radius", 4.0f)), styleOf(m_description, a));
    } else if (kind == "ellipse" || kind == "circle") {
        const Vec2 centre = a.getVec2("center", Vec2(w * 0.5f, h * 0.5f));
        const float radius = a.getFloat("radius", 4.0f);
        // A circle reads "radius" alone; an ellipse prefers "radii" and falls back to "radius" for
        // both axes.
        const Vec2 radii = kind == "circle" ? Vec2(radius, radius) : a.getVec2("radii", Vec2(radius, radius));
        painter.shape(EllipseShape(centre, radii), styleOf(m_description, a));
    } else if (kind == "polygon") {
        const std::vector<float> n = numbers(a.getString("points", ""));
        const Vec2 pivot = a.getVec2("pivot", Vec2(w * 0.5f, h * 0.5f));
        const float degrees = a.getFloat("rotate", 0.0f);
        std::vector<Vec2> points;
        // Takes the numbers in pairs and drops an odd one at the end, so seven numbers give three
        // points. The points turn about the pivot, by default the middle of the picture.
        for (size_t i = 0; i + 1 < n.size(); i += 2)
            points.push_back(rotated(Vec2(n[i], n[i + 1]), pivot, degrees));
        if (points.size() < 3)
            throw engine::Exception("a polygon needs three points");
        painter.shape(PolygonShape(std::move(points)), styleOf(m_description, a));
    } else if (kind == "line") {
        const Vec2 pivot = a.getVec2("pivot", Vec2(w * 0.5f, h * 0.5f));
        const float degrees = a.getFloat("rotate", 0.0f);
        painter.shape(CapsuleShape(rotated(a.getVec2("from", Vec2(0.0f, 0.0f)), pivot, degrees),
                                   rotated(a.getVec2("to", Vec2(w, h)), pivot, degrees), a.getFloat("radius", 1.0f)),
                      styleOf(m_description, a));
    } else if (kind == "scatter") {
        painter.scatter(a);
    } else if (kind == "stamp") {
        const std::string name = a.getString("picture", "");
        // A picture enters m_painted only once it is finished, so on a first run this also refuses
        // a picture that stamps itself.
        const auto found = m_painted.find(name);
        if (found == m_painted.end())
            throw engine::Exception("stamp of " + name + ", which is not painted before " + picture.name);
        engine::MemoryBitmap* source = found->second.get();
        // These settings are made on the stored bitmap, which other stamps and the contact sheet
        // share. Each user sets them again before drawing and does not rely on what was left
        // there.
        source->setPivotMode(1);
        source->setAlphaType(engine::kAlphaBlend, 0);
        engine::Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(&bitmap);
        context->setAlpha(a.getFloat("alpha", 1.0f));
        const Vec2 at = a.getVec2("at", Vec2(w * 0.5f, h * 0.5f));
        context->drawImageAt(source, at.x, at.y);
    } else {
        throw engine::Exception("unknown step " + kind);
    }
}

// Paints one picture from scratch and keeps it for later stamps. The returned reference and the
// stored one share the same bitmap, so changing one changes what stamps see.
engine::Ref<engine::MemoryBitmap> Generator::paint(const Picture& picture)
{
    engine::Ref<engine::MemoryBitmap> bitmap = new engine::MemoryBitmap;
    bitmap->allocate(picture.width, picture.height);
    if (!bitmap->pixels())
        throw engine::Exception("picture " + picture.name + ": out of memory");
    bitmap->fill(Color(0.0f, 0.0f, 0.0f, 0.0f));
    // Seeded for each picture, right before its steps, so that the number of random draws in
    // earlier pictures has no effect on this one.
    engine::seedRandom(picture.seed);
    for (const Step& step : picture.steps) {
        try {
            runStep(picture, step, *bitmap);
        } catch (const engine::Exception& e) {
            throw engine::Exception("picture " + picture.name + ", step " + step.kind + ": " + e.what());
        }
    }
    // Reached only when all steps succeeded, so a failed picture is not available for stamping.
    // Painting a name again replaces its entry.
    m_painted[picture.name] = bitmap;
    return bitmap;
}

// Works through the pictures in description order and stops at the first exception, leaving the
// files already written in place. The count is of files, so a JPEG with a mask adds two.
int32_t Generator::writeAll(const std::string& outputFolder)
{
    int32_t written = 0;
    for (const Picture& picture : m_description.pictures) {
        engine::Ref<engine::MemoryBitmap> bitmap = paint(picture);
        const std::string path = outputFolder + "/" + picture.file;
        if (endsWith(picture.file, ".png")) {
            writePng(path, *bitmap);
            ++written;
        } else if (endsWith(picture.file, ".jpg")) {
            writeJpeg(path, *bitmap, 92, picture.mask);
            ++written;
            if (picture.mask) {
                writeAlphaPng(engine::MemoryBitmap::maskPath(path), *bitmap);
                ++written;
            }
        } else {
            // The extension is tested after painting, and in lower case only: "wall.PNG" ends
            // here.
            throw engine::Exception("picture " + picture.name + ": the file must end in .png or .jpg");
        }
    }
    return written;
}

// Shows the stored bitmaps and paints nothing itself, so it is meant to follow writeAll or paint.
// A picture that was not painted leaves its slot empty, and the others keep their places.
engine::Ref<engine::MemoryBitmap> Generator::sheet(int32_t columns, int32_t slot)
{
    const int32_t count = static_cast<int32_t>(m_description.pictures.size());
    const int32_t cols = std::max(1, columns);
    // Rounds up: 7 pictures in 3 columns give (7 + 2) / 3 = 3 rows. An empty description still
    // gets one row, so the bitmap has a height.
    const int32_t rows = std::max(1, (count + cols - 1) / cols);
    engine::Ref<engine::MemoryBitmap> out = new engine::MemoryBitmap;
    out->allocate(cols * slot, rows * slot);
    if (!out->pixels())
        throw engine::Exception("sheet: out of memory");
    Canvas canvas(*out);
    canvas.checker(8.0f, Vec2(0.0f, 0.0f), Color(0.78f, 0.78f, 0.8f, 1.0f), Color(0.9f, 0.9f, 0.92f, 1.0f));
    engine::Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(out.get());
    for (int32_t i = 0; i < count; ++i) {
        const auto found = m_painted.find(m_description.pictures[size_t(i)].name);
        if (found == m_painted.end())
            continue;
        engine::MemoryBitmap* bitmap = found->second.get();
        bitmap->setPivotMode(1);
        bitmap->setAlphaType(engine::kAlphaBlend, 0);
        // Fits the longer side into the slot with 4 pixels to spare at each end, and enlarges at
        // most twice. In a slot of 128, a 240x60 picture gets 120 / 240 = 0.5, while a 17x37 one
        // would get 3.24 and is held to 2.
        const float fit = float(slot - 8) / float(std::max(bitmap->getWidth(), bitmap->getHeight()));
        const float scale = std::min(fit, 2.0f);
        // The saved state keeps one picture's scale from carrying over to the next.
        context->pushState();
        context->setScale(scale, scale);
        // Aims at the middle of the slot: with 3 columns of 128, picture 4 falls in column 1, row
        // 1, at 192,192.
        context->drawImageAt(bitmap, float((i % cols) * slot + slot / 2), float((i / cols) * slot + slot / 2));
        context->popState();
    }
    return out;
}

} // namespace imagegen
