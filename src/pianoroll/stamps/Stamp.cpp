// Stamps: building one from notes, baking LFO regions into curves, the thumbnail, the date
// text and the ".tqkstamp" file text.

#include "pianoroll/stamps/Stamp.h"

#include "app/Theme.h"
#include "model/CurveEval.h"
#include "model/PointConversion.h"
#include "model/xml/JsonText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace tq
{

// Turns a group of notes into a self-contained stamp, draws it as a small picture and converts it
// to and from JSON text. Fresh stamps come from fromNotes, which shifts the notes to offsets and
// bakes their LFO regions into plain curves; stored ones come from stampFromJson. Both finish in
// updateSummary, so the count, length and pitch span follow the notes, and renderThumbnail relies
// on those figures for its scale. Whoever changes the notes must call updateSummary before
// rendering or writing. Writer and reader share their defaults: what stampToJson leaves out,
// stampFromJson fills in with the same neutral value.
void Stamp::updateSummary()
{
    noteCount = static_cast<int> (notes.size());
    if (notes.empty())
    {
        totalBeats = 0.0;
        pitchSpan = 0;
        return;
    }
    // The length is the latest note end, not a sum: notes at 0 for 1 beat and at 2 for 0.5 beats
    // give 2.5. Starting from zero keeps it from going negative.
    totalBeats = 0.0;
    int low = notes.front().pitchOffset, high = low;
    for (const auto& n : notes)
    {
        totalBeats = std::max (totalBeats, n.beatOffset + n.lengthBeats);
        low = std::min (low, n.pitchOffset);
        high = std::max (high, n.pitchOffset);
    }
    // Offsets read from a file may span the full int range, so the subtraction runs in long long:
    // INT_MAX minus INT_MIN would overflow an int, but here it is cut to INT_MAX.
    pitchSpan = static_cast<int> (std::clamp (static_cast<long long> (high) - low, 0LL, static_cast<long long> (INT_MAX)));
    thumbnailDirty = true;
}

namespace
{
// Widens a region slightly at both ends, so a point lying on its border counts as covered and does
// not end up beside the rendered point for the same time.
constexpr double kRegionEdge = 0.0001;

// Points before the region, the region's rendered points, points after it.
template <typename Point, typename Rendered>
void spliceRegion (SharedVector<Point>& points, double t0, double t1, const CCPointList& rendered, Rendered convert)
{
    std::vector<Point> out;
    for (const auto& p : points)
        if (p.t < t0 - kRegionEdge)
            out.push_back (p);
    for (const auto& r : rendered)
        out.push_back (convert (r));
    for (const auto& p : points)
        if (p.t > t1 + kRegionEdge)
            out.push_back (p);
    points = std::move (out);
}

template <typename Point>
void sortByTime (SharedVector<Point>& points)
{
    std::stable_sort (points.begin(), points.end(), [] (const Point& a, const Point& b) { return a.t < b.t; });
}
} // namespace

void bakeExpressionLfos (CCPointList& curve, const std::vector<ExprLfo>& regions, int kind)
{
    // Regions apply in list order, so where two overlap the later one replaces points the earlier
    // one put in. A region without rendered points is passed over; splicing it would just cut a
    // hole in the curve.
    for (const auto& region : regions)
        if (region.type == kind && ! region.EAP.empty())
            spliceRegion (curve, region.t0, region.t1, region.EAP, [] (const CCPoint& c) { return c; });
    sortByTime (curve);
}

void bakePitchLfos (PitchPointList& points, const std::vector<NoteLfo>& regions)
{
    for (const auto& region : regions)
        if (! region.GP.empty())
            spliceRegion (points, region.t0, region.t1, region.GP,
                          pitchPointFromCC);
    sortByTime (points);
}

Stamp Stamp::fromNotes (const std::vector<NoteData>& source)
{
    Stamp stamp;
    if (source.empty())
        return stamp;
    // The minima need a full pass of their own before an offset can be taken. Notes 67 at beat 5.5
    // and 60 at beat 4 give offsets 7 and 1.5 for the first, 0 and 0 for the second.
    int lowest = source.front().nn;
    double earliest = source.front().start;
    for (const auto& n : source)
    {
        lowest = std::min (lowest, n.nn);
        earliest = std::min (earliest, n.start);
    }
    for (const auto& n : source)
    {
        StampNote s;
        s.beatOffset = n.start - earliest;
        s.pitchOffset = n.nn - lowest;
        s.microPitch = n.mp;
        s.lengthBeats = n.len;
        s.velocity = n.vel;
        s.pitchPoints = n.PP;
        // Baking edits the stamp note's own copy of the curve, so the copy must come first.
        // StampNote has no place for LFO regions; their shape survives just through these baked
        // points.
        bakePitchLfos (s.pitchPoints, n.LFO);
        s.pressure = n.PressP;
        s.slide = n.SlideP;
        s.pan = n.PanP;
        bakeExpressionLfos (s.pressure, n.ExprLFO, 0);
        bakeExpressionLfos (s.slide, n.ExprLFO, 1);
        bakeExpressionLfos (s.pan, n.ExprLFO, 2);
        stamp.notes.push_back (std::move (s));
    }
    stamp.createdDate = formatStampDate (juce::Time::getCurrentTime());
    stamp.updateSummary();
    return stamp;
}

void Stamp::renderThumbnail (int width, int height)
{
    // With nothing to draw the old picture is dropped and the flag cleared, so a caller that
    // redraws while the flag is set does not repeat this without end.
    if (notes.empty() || width <= 0 || height <= 0)
    {
        thumbnail = {};
        thumbnailDirty = false;
        return;
    }
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff0d1117));

    // Guards the divisions below: a stamp of practically no length is laid out as if it were one
    // beat long.
    const double beats = totalBeats < 0.01 ? 1.0 : totalBeats;
    // The vertical range starts at the notes' own span and grows where a pitch curve bends outside
    // it. Curves are sampled at 21 positions from 0 to 1, the whole length of the note, so a bend
    // below the lowest note makes bottom negative.
    double top = pitchSpan, bottom = 0.0;
    for (const auto& n : notes)
    {
        if (n.pitchPoints.empty())
        {
            top = std::max (top, static_cast<double> (n.pitchOffset));
            bottom = std::min (bottom, static_cast<double> (n.pitchOffset));
            continue;
        }
        for (int i = 0; i <= 20; ++i)
        {
            const double v = n.pitchOffset + evaluatePitchCurve (n.pitchPoints, i * 0.05);
            top = std::max (top, v);
            bottom = std::min (bottom, v);
        }
    }
    // The extra row leaves half a row above the highest and below the lowest pitch. A single flat
    // note gives rows = 1, and yOf then puts its centre halfway up the plot.
    const double rows = std::max (1.0, top - bottom + 1.0);
    // Leaves a 3 pixel margin on all four sides; the matching shifts are the 3.0f in baseline and
    // in x.
    const float plotW = static_cast<float> (width - 6), plotH = static_cast<float> (height - 6);
    const float baseline = plotH + 3.0f;
    const auto fill = getTheme().getAccentColour();
    // Moves a colour channel one sixth of the way to white: 0 becomes 42 and 255 stays 255. The
    // outline is thus a lighter shade of the fill with the same alpha.
    const auto lift = [] (juce::uint8 c) { return static_cast<juce::uint8> (255.0 - (255.0 - c) * 0.8333333); };
    const auto outline = juce::Colour (lift (fill.getRed()), lift (fill.getGreen()), lift (fill.getBlue()), fill.getAlpha());
    const auto yOf = [&] (double v) { return baseline - static_cast<float> ((v - bottom + 0.5) / rows) * plotH; };

    for (const auto& n : notes)
    {
        // Height and width are held at 2 pixels or more, so short notes and stamps with a wide
        // pitch range remain visible.
        const float rowH = std::max (plotH / static_cast<float> (rows + 1.0), 2.0f);
        const float x = static_cast<float> (n.beatOffset / beats) * plotW + 3.0f;
        const float w = std::max (static_cast<float> (n.lengthBeats / beats) * plotW, 2.0f);
        if (n.pitchPoints.empty())
        {
            const juce::Rectangle<float> r (x, yOf (n.pitchOffset) - rowH / 2.0f, w, rowH);
            g.setColour (fill);
            g.fillRoundedRectangle (r, 1.5f);
            g.setColour (outline);
            g.drawRoundedRectangle (r, 1.5f, 0.5f);
            continue;
        }
        // About one segment per two pixels, but at least 8: a note 40 pixels wide gets 20
        // segments, one of 10 pixels gets 8.
        const int segments = std::max (8, static_cast<int> (w / 2.0f));
        std::vector<juce::Point<float>> centre;
        for (int j = 0; j <= segments; ++j)
        {
            const double f = static_cast<double> (j) / segments;
            centre.push_back ({ x + static_cast<float> (f) * w, yOf (n.pitchOffset + evaluatePitchCurve (n.pitchPoints, f)) });
        }
        // The ribbon follows the top edge from left to right and returns along the bottom edge,
        // which makes one closed outline. Both edges are the centre line shifted by half a row.
        juce::Path ribbon;
        ribbon.startNewSubPath (centre.front().translated (0.0f, -rowH / 2.0f));
        for (size_t j = 1; j < centre.size(); ++j)
            ribbon.lineTo (centre[j].translated (0.0f, -rowH / 2.0f));
        // The index is tested before it is decremented, so the loop still visits 0 and ends
        // without using a wrapped unsigned value.
        for (size_t j = centre.size(); j-- > 0;)
            ribbon.lineTo (centre[j].translated (0.0f, rowH / 2.0f));
        ribbon.closeSubPath();
        g.setColour (fill);
        g.fillPath (ribbon);
        g.setColour (outline);
        g.strokePath (ribbon, juce::PathStrokeType (0.5f));
    }
    thumbnail = image;
    thumbnailDirty = false;
}

juce::String formatStampDate (const juce::Time& time)
{
    // Seconds and milliseconds are joined so that one format field prints both, padded to six
    // characters: 7 s and 40 ms give "07.040".
    const double seconds = time.getSeconds() + time.getMilliseconds() / 1000.0;
    auto text = juce::String::formatted ("%04d-%02d-%02dT%02d:%02d:%06.03f", time.getYear(), time.getMonth() + 1,
                                         time.getDayOfMonth(), time.getHours(), time.getMinutes(), seconds);
    const int offset = time.getUTCOffsetSeconds();
    if (offset == 0)
        return text + "Z";
    // The sign is printed separately, so the division works on the absolute offset: -12600 seconds
    // is 210 minutes and prints as "-03:30".
    const int minutes = std::abs (offset) / 60;
    return text + juce::String::formatted ("%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

// ---- the file text ---------------------------------------------------------------------------

namespace
{
constexpr double kHandleEdge = 0.0001;

// Handles are written as a set of four or not at all. Leaving out near-zero ones keeps the file
// short, and readHandles turns the missing keys back into 0.
bool handlesWritten (double a, double b, double c, double d)
{
    return std::abs (a) > kHandleEdge || std::abs (b) > kHandleEdge || std::abs (c) > kHandleEdge || std::abs (d) > kHandleEdge;
}

template <typename Point>
void putHandles (juce::DynamicObject& o, const Point& p)
{
    o.setProperty ("hix", p.hix);
    o.setProperty ("hiy", p.hiy);
    o.setProperty ("hox", p.hox);
    o.setProperty ("hoy", p.hoy);
}

juce::var curveToVar (const CCPointList& curve)
{
    juce::Array<juce::var> out;
    for (const auto& c : curve)
    {
        // The var built from this pointer below takes shared ownership of the object, so it is
        // never deleted by hand.
        auto* o = new juce::DynamicObject();
        o->setProperty ("t", c.t);
        o->setProperty ("v", c.v);
        if (handlesWritten (c.hix, c.hiy, c.hox, c.hoy))
            putHandles (*o, c);
        out.add (juce::var (o));
    }
    return out;
}

// A number of the file as a double (any JSON type reads as its numeric value; others 0).
double number (const juce::var& v, double fallback)
{
    if (v.isVoid() || v.isUndefined())
        return fallback;
    const double d = jsonNumber (v);
    // An infinity or NaN would spread through the beat and curve arithmetic, so it is replaced by
    // the fallback too.
    return std::isfinite (d) ? d : fallback;
}

// An integer of the file, a fraction dropped; kept inside the 32-bit range.
int integer (const juce::var& v, int fallback)
{
    if (v.isVoid() || v.isUndefined())
        return fallback;
    const double d = jsonNumber (v);
    if (! std::isfinite (d))
        return fallback;
    // Clamping has to precede the cast, because converting a double outside the int range is
    // undefined. 3.9 becomes 3, -3.9 becomes -3 and 1e12 becomes INT_MAX.
    return static_cast<int> (std::clamp (std::trunc (d), static_cast<double> (INT_MIN), static_cast<double> (INT_MAX)));
}

template <typename Point>
void readHandles (const juce::var& o, Point& p)
{
    p.hix = number (o["hix"], 0.0);
    p.hiy = number (o["hiy"], 0.0);
    p.hox = number (o["hox"], 0.0);
    p.hoy = number (o["hoy"], 0.0);
}

CCPointList curveFromVar (const juce::var& v)
{
    CCPointList out;
    // A missing key or a value that is no array yields an empty curve, which matches the writer
    // leaving out empty curves.
    if (const auto* a = v.getArray())
        for (const auto& e : *a)
        {
            CCPoint c;
            c.t = number (e["t"], 0.0);
            c.v = number (e["v"], 0.5);
            readHandles (e, c);
            out.push_back (c);
        }
    return out;
}
} // namespace

juce::String stampToJson (const Stamp& stamp)
{
    auto* root = new juce::DynamicObject();
    // Holds a reference to the root for the whole function, so the tree is released on return.
    juce::var keep (root);
    root->setProperty ("name", stamp.name);
    root->setProperty ("version", 1);
    root->setProperty ("totalBeats", stamp.totalBeats);
    root->setProperty ("pitchSpan", stamp.pitchSpan);
    root->setProperty ("createdDate", stamp.createdDate);
    juce::Array<juce::var> tags;
    for (const auto& t : stamp.tags)
        tags.add (t);
    // Set after the loop because the var takes a copy of the array; tags added later would not
    // reach the file. The same holds for points and notes.
    root->setProperty ("tags", tags);
    juce::Array<juce::var> notes;
    for (const auto& n : stamp.notes)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("beatOffset", n.beatOffset);
        o->setProperty ("pitchOffset", n.pitchOffset);
        if (n.microPitch != 0.0)
            o->setProperty ("microPitch", n.microPitch);
        o->setProperty ("lengthBeats", n.lengthBeats);
        o->setProperty ("velocity", n.velocity);
        if (! n.pitchPoints.empty())
        {
            juce::Array<juce::var> points;
            for (const auto& p : n.pitchPoints)
            {
                auto* po = new juce::DynamicObject();
                po->setProperty ("t", p.t);
                po->setProperty ("p", p.p);
                if (handlesWritten (p.hix, p.hiy, p.hox, p.hoy))
                {
                    putHandles (*po, p);
                    if (p.broken)
                        po->setProperty ("brk", true);
                }
                if (p.org == 1)
                    po->setProperty ("org", 1);
                points.add (juce::var (po));
            }
            o->setProperty ("pitchPoints", points);
        }
        if (! n.pressure.empty())
            o->setProperty ("pressure", curveToVar (n.pressure));
        if (! n.slide.empty())
            o->setProperty ("slide", curveToVar (n.slide));
        if (! n.pan.empty())
            o->setProperty ("pan", curveToVar (n.pan));
        notes.add (juce::var (o));
    }
    root->setProperty ("notes", notes);
    return juce::JSON::toString (keep, true, 15);
}

Stamp stampFromJson (const juce::String& text, const juce::String& fallbackName)
{
    Stamp stamp;
    const auto read = readOutsideJson (text);
    const auto& root = read.value;
    // Unreadable text returns before the fallback name is applied, so such a stamp has neither
    // name nor notes.
    if (! read.ok() || ! root.isObject())
        return stamp;
    const auto name = root["name"];
    stamp.name = name.isVoid() ? fallbackName : name.toString();
    stamp.totalBeats = number (root["totalBeats"], 0.0);
    stamp.pitchSpan = integer (root["pitchSpan"], 0);
    stamp.createdDate = root["createdDate"].isVoid() ? juce::String() : root["createdDate"].toString();
    if (const auto* tags = root["tags"].getArray())
        for (const auto& t : *tags)
            stamp.tags.add (t.toString());
    if (const auto* notes = root["notes"].getArray())
        for (const auto& e : *notes)
        {
            StampNote n;
            // An array element that is no object still adds a note, one with the StampNote
            // defaults: offset 0, one beat, velocity 100.
            if (e.isObject())
            {
                n.beatOffset = number (e["beatOffset"], 0.0);
                n.pitchOffset = integer (e["pitchOffset"], 0);
                n.microPitch = number (e["microPitch"], 0.0);
                n.lengthBeats = number (e["lengthBeats"], 1.0);
                n.velocity = integer (e["velocity"], 100);
                if (const auto* points = e["pitchPoints"].getArray())
                    for (const auto& pe : *points)
                    {
                        PitchPoint p;
                        p.t = number (pe["t"], 0.0);
                        p.p = number (pe["p"], 0.0);
                        readHandles (pe, p);
                        p.broken = static_cast<bool> (pe["brk"]);
                        // Clamped before narrowing, since 300 would otherwise wrap to 44 in eight
                        // bits; here it becomes 255.
                        p.org = static_cast<std::uint8_t> (std::clamp (integer (pe["org"], 0), 0, 255));
                        n.pitchPoints.push_back (p);
                    }
                n.pressure = curveFromVar (e["pressure"]);
                n.slide = curveFromVar (e["slide"]);
                n.pan = curveFromVar (e["pan"]);
            }
            stamp.notes.push_back (std::move (n));
        }
    // Replaces the totals just read with ones computed from the notes, so a file whose figures
    // disagree with its notes still loads consistently.
    stamp.updateSummary();
    return stamp;
}

} // namespace tq
