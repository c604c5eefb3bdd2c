#include "pianoroll/chrome/PlayheadPicture.h"

#include "app/OutsideImage.h"
#include "app/RendererState.h"
#include "model/xml/XmlText.h"
#include "platform/OutsideFile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tq
{
namespace
{

// Drawing programs put a document type declaration that only names the type before the
// picture; the XML reader refuses declarations, so such a one is left out. One with
// declarations of its own stays, and the reader refuses it.
juce::String withoutPlainTypeDeclaration (const juce::String& svg)
{
    const int at = svg.indexOf ("<!DOCTYPE");
    if (at < 0)
        return svg;
    const int end = svg.indexOf (at, ">");
    if (end < 0 || svg.substring (at + 2, end).containsAnyOf ("[<"))
        return svg;
    return svg.substring (0, at) + svg.substring (end + 1);
}

// Walks path data the way the framework's path reader moves through it, and says whether the
// reader would step past the text's end: a horizontal or vertical line whose number is missing
// where only separators are left ("M0 0 v", "h ,", "M0 0 L1 1 vz ,") skips one character
// too many. Only the reader's position is followed; what it draws is not.
class PathReaderWalk
{
public:
    explicit PathReaderWalk (const juce::String& pathData) : text (pathData.toStdString()) {}

    bool readsPastEnd()
    {
        skipWhitespace();
        char command = 0;
        while (at < text.size())
        {
            if (std::strchr ("MmLlHhVvCcSsQqTtAaZz", text[at]) != nullptr)
                command = text[at++];
            switch (command)
            {
                case 'M': case 'm':
                    if (coordsOrSkip())
                        command = 'l';
                    break;
                case 'L': case 'l': case 'T': case 't':
                    coordsOrSkip();
                    break;
                case 'H': case 'h': case 'V': case 'v':
                    if (! number())
                    {
                        if (at >= text.size())
                            return true;
                        ++at;
                    }
                    break;
                case 'C': case 'c':
                    (void) (coordsOrSkip() && coordsOrSkip() && coordsOrSkip());
                    break;
                case 'S': case 's': case 'Q': case 'q':
                    (void) (coordsOrSkip() && coordsOrSkip());
                    break;
                case 'A': case 'a':
                    (void) (coordsOrSkip() && number() && flag() && flag() && coordsOrSkip());
                    break;
                case 'Z': case 'z':
                    skipWhitespace();
                    command = 'M';
                    break;
                default:
                    return false;
            }
        }
        return false;
    }

private:
    static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
    static bool isDigit (char c) { return c >= '0' && c <= '9'; }
    static bool startsNumber (char c) { return isDigit (c) || c == '-' || c == '+'; }
    char peek (std::size_t offset = 0) const { return at + offset < text.size() ? text[at + offset] : 0; }
    void skipWhitespace()
    {
        while (isSpace (peek()))
            ++at;
    }
    void skipSeparators()
    {
        while (isSpace (peek()) || peek() == ',')
            ++at;
    }
    void skipDigits()
    {
        while (isDigit (peek()))
            ++at;
    }

    bool number()
    {
        skipSeparators();
        const auto start = at;
        if (startsNumber (peek()))
            ++at;
        skipDigits();
        if (peek() == '.')
        {
            ++at;
            skipDigits();
        }
        if ((peek() == 'e' || peek() == 'E') && startsNumber (peek (1)))
        {
            at += 2;
            skipDigits();
        }
        if (at == start)
            return false;
        skipSeparators();
        return true;
    }

    bool coordsOrSkip()
    {
        if (number() && number())
            return true;
        if (at < text.size())
            ++at;
        return false;
    }

    bool flag()
    {
        skipSeparators();
        if (peek() != '0' && peek() != '1')
            return false;
        ++at;
        skipSeparators();
        return true;
    }

    std::string text;
    std::size_t at = 0;
};

// Numbers this large overflow the framework's integer geometry while it reads the picture or
// draws it at a few pixels; no drawing program's picture holds one.
constexpr double farthest = 1.0e6;

bool holdsFarNumber (const juce::String& value)
{
    const char* p = value.toRawUTF8();
    while (*p != 0)
    {
        const bool starts = (*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9');
        if (! starts)
        {
            ++p;
            continue;
        }
        char* end = nullptr;
        const double v = std::strtod (p, &end);
        if (! (std::abs (v) < farthest))
            return true;
        p = end > p ? end : p + 1;
    }
    return false;
}

// The framework's number reader overflows an integer on an exponent of ten or more significant
// digits ("0E00004000000000000000000000003"), wherever the number stands in the picture (an
// attribute, a style); no drawing program writes an exponent past a few digits.
bool holdsOverlongExponent (const juce::String& svg)
{
    const char* p = svg.toRawUTF8();
    for (char before = 0; *p != 0; before = *p++)
    {
        const bool afterNumber = (before >= '0' && before <= '9') || before == '.';
        if (! afterNumber || (*p != 'e' && *p != 'E'))
            continue;
        const char* d = p + 1;
        if (*d == '+' || *d == '-')
            ++d;
        while (*d == '0')
            ++d;
        int digits = 0;
        for (; *d >= '0' && *d <= '9'; ++d)
            ++digits;
        if (digits > 6)
            return true;
    }
    return false;
}

// Path data is plain text: commands, numbers, signs, separators and spaces. Anything else can
// lead the framework's path reader past the text's end.
bool holdsNonPathCharacter (const juce::String& d)
{
    for (auto p = d.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (! juce::CharacterFunctions::isDigit (c) && juce::CharPointer_ASCII ("MmLlHhVvCcSsQqTtAaZzEe.,+- \t\n\r\f").indexOf (c) < 0)
            return true;
    }
    return false;
}

// Also every value as the XML reader decoded it (character references included) for an exponent
// too long to read.
bool holdsUnreadablePath (const juce::XmlElement& e)
{
    if (e.isTextElement())
        return holdsOverlongExponent (e.getText());
    for (int i = 0; i < e.getNumAttributes(); ++i)
        if (holdsOverlongExponent (e.getAttributeValue (i)))
            return true;
    if (e.hasAttribute ("d")
        && (holdsNonPathCharacter (e.getStringAttribute ("d")) || PathReaderWalk (e.getStringAttribute ("d")).readsPastEnd()))
        return true;
    // Only what places and sizes shapes: names, versions and colours may hold any digits.
    static const juce::StringArray geometry { "d", "points", "x", "y", "width", "height", "cx", "cy", "r", "rx",
                                              "ry", "x1", "y1", "x2", "y2", "fx", "fy", "viewBox", "transform",
                                              "gradientTransform", "stroke-width" };
    for (const auto& name : geometry)
        if (e.hasAttribute (name) && holdsFarNumber (e.getStringAttribute (name)))
            return true;
    for (const auto* child : e.getChildIterator())
        if (holdsUnreadablePath (*child))
            return true;
    return false;
}

}  // namespace

// The clip a tinted drawing's image alpha made, with what made it: the bitmap, the one clip
// rectangle before it, the whole transform and the resampling quality. The same again makes
// the same clip, so it is filled without resampling the bitmap.
struct PlayheadPicture::TintMask
{
    using Region = juce::RenderingHelpers::ClipRegions<renderer::State>::Base;

    juce::Image bitmap;
    juce::Rectangle<int> clip;
    juce::AffineTransform transform;
    juce::Graphics::ResamplingQuality quality = juce::Graphics::lowResamplingQuality;
    Region::Ptr region;
};

void PlayheadPicture::clear()
{
    tintMask.reset();
    drawable.reset();
    image = {};
    cache = {};
    nextSlot = 0;
    aspect = 1.0f;
}

bool PlayheadPicture::loadSvgText (const juce::String& outsideText)
{
    // A file's text may hold malformed UTF-8, which the string functions below copy at the
    // wrong length: make it valid first.
    const auto text = stringFromUntrustedUtf8 (outsideText.toRawUTF8(), utf8Size (outsideText));
    juce::String svg;
    for (int from = 0;;)
    {
        const int at = text.indexOfIgnoreCase (from, "currentColor");
        if (at < 0)
        {
            svg << text.substring (from);
            break;
        }
        svg << text.substring (from, at) << "#000000";
        from = at + 12;
    }
    const auto xml = parseXmlText (withoutPlainTypeDeclaration (svg));
    if (xml == nullptr || holdsUnreadablePath (*xml))
        return false;
    dropUncheckedSvgImages (*xml);
    auto parsed = juce::Drawable::createFromSVG (*xml);
    if (parsed == nullptr)
        return false;
    const auto bounds = parsed->getDrawableBounds();
    if (! (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f))
        return false;
    // Transforms can still take it that far out.
    const auto far = static_cast<float> (farthest);
    if (! (std::abs (bounds.getX()) < far && std::abs (bounds.getY()) < far && std::abs (bounds.getRight()) < far
           && std::abs (bounds.getBottom()) < far))
        return false;
    clear();
    aspect = bounds.getWidth() / bounds.getHeight();
    drawable = std::move (parsed);
    return true;
}

bool PlayheadPicture::loadFromFile (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);
    if (file.isDirectory() || ! file.existsAsFile() || file.getSize() > maxFileBytes)
        return false;
    if (file.hasFileExtension ("svg"))
        return loadSvgText (platform::loadOutsideFileText (file));

    const auto loaded = loadOutsideImage (file, maxFileBytes);
    if (! loaded.isValid() || loaded.getWidth() <= 0 || loaded.getHeight() <= 0)
        return false;
    clear();
    aspect = static_cast<float> (loaded.getWidth()) / static_cast<float> (loaded.getHeight());
    image = loaded.convertedToFormat (juce::Image::ARGB);
    return true;
}

juce::Image PlayheadPicture::render (int size) const
{
    const int w = std::max (1, aspect >= 1.0f ? size : static_cast<int> (std::lround (size * aspect)));
    const int h = std::max (1, aspect >= 1.0f ? static_cast<int> (std::lround (size / aspect)) : size);
    if (drawable != nullptr)
    {
        juce::Image bitmap (juce::Image::ARGB, w, h, true);
        juce::Graphics g (bitmap);
        drawable->drawWithin (g, { 0.0f, 0.0f, static_cast<float> (w), static_cast<float> (h) },
                              juce::RectanglePlacement::stretchToFit, 1.0f);
        return bitmap;
    }
    if (! image.isValid())
        return {};
    if (image.getWidth() > w)
        return image.rescaled (w, h, juce::Graphics::highResamplingQuality);
    return image;
}

void PlayheadPicture::draw (juce::Graphics& g, juce::Rectangle<float> r, bool tint, juce::Colour colour, float opacity)
{
    if (isEmpty() || ! (r.getWidth() > 0.0f && r.getHeight() > 0.0f))
        return;
    const int size = juce::jlimit (8, 512, static_cast<int> (std::ceil (2.0f * std::max (r.getWidth(), r.getHeight()))));

    const CacheEntry* hit = nullptr;
    for (const auto& e : cache)
        if (e.size == size && e.bitmap.isValid())
            hit = &e;
    if (hit == nullptr)
    {
        auto& e = cache[static_cast<size_t> (nextSlot)];
        nextSlot = 1 - nextSlot;
        e.size = size;
        e.bitmap = render (size);
        if (! e.bitmap.isValid())
            return;
        hit = &e;
    }

    juce::Graphics::ScopedSaveState save (g);
    // A scaled picture's mask is worked out over every row of the clip down to the picture's
    // bottom: keep only the rows it covers. Each row keeps its left end and width, so each
    // row's pixels are what they were.
    const auto clip = g.getClipBounds();
    const int top = static_cast<int> (std::floor (r.getY())) - 2, bottom = static_cast<int> (std::ceil (r.getBottom())) + 2;
    if (! g.reduceClipRegion ({ clip.getX(), top, clip.getWidth(), bottom - top }))
        return;
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    if (tint)
    {
        const float alpha = std::min (255.0f, colour.getAlpha() * opacity);
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (std::max (0.0f, alpha))));
        if (! drawTinted (g, hit->bitmap, r))
            g.drawImage (hit->bitmap, r, juce::RectanglePlacement::stretchToFit, true);
    }
    else
    {
        g.setOpacity (opacity);
        g.drawImage (hit->bitmap, r, juce::RectanglePlacement::stretchToFit, false);
    }
}

// g.drawImage (bitmap, r, stretchToFit, true) on a software renderer under one clip rectangle, its
// clip kept for the next call; false, nothing drawn, on any other context.
bool PlayheadPicture::drawTinted (juce::Graphics& g, const juce::Image& bitmap, juce::Rectangle<float> r)
{
    auto* state = renderer::pixelStateOf (g);
    if (state == nullptr || state->clip == nullptr)
        return false;
    const auto* region = dynamic_cast<const renderer::ListRegion*> (state->clip.get());
    if (region == nullptr || region->clip.getNumRectangles() != 1)
        return false;
    if (bitmap.getBounds().isEmpty())
        return true;
    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (bitmap.getBounds().toFloat(), r);
    const auto whole = state->transform.getTransformWith (transform);
    const auto clip = region->clip.getBounds();
    const auto quality = state->interpolationQuality;

    auto& context = g.getInternalContext();
    context.saveState();
    auto& drawing = *renderer::pixelStateOf (g);
    const auto* kept = tintMask.get();
    if (kept != nullptr && kept->bitmap.getPixelData() == bitmap.getPixelData() && kept->clip == clip
        && kept->transform == whole && kept->quality == quality)
    {
        drawing.clip = kept->region;
    }
    else
    {
        context.clipToImageAlpha (bitmap, transform);
        if (tintMask == nullptr)
            tintMask = std::make_shared<TintMask>();
        *tintMask = { bitmap, clip, whole, quality, drawing.clip };
    }
    context.fillAll();
    context.restoreState();
    return true;
}

} // namespace tq
