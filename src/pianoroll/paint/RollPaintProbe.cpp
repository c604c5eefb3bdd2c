// The pixel probe: which paint phase produced the colour of one pixel, and which components
// cover it.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/Theme.h"
#include "platform/AppFolders.h"

namespace tq
{

// Widening to int64 keeps a value with its top bit set positive, so the hex text never exceeds
// eight digits. The padding restores leading zeros: 0x00FF8000 gives "ff8000" and then "00FF8000".
juce::String paintProbePixelText (juce::uint32 argb)
{
    return juce::String::toHexString (static_cast<juce::int64> (argb)).paddedLeft ('0', 8).toUpperCase();
}

juce::uint32 readProbePixel (const juce::Image& image, juce::Point<int> p)
{
    // Zero is also the value of a fully transparent pixel, so a 00000000 in the report can mean
    // either that or a point outside the image.
    if (! image.isValid() || p.x < 0 || p.y < 0 || p.x >= image.getWidth() || p.y >= image.getHeight())
        return 0;
    return image.getPixelAt (p.x, p.y).getARGB();
}

namespace
{

juce::String yesNo (bool v) { return v ? "yes" : "no"; }

juce::String rectText (juce::Rectangle<int> r)
{
    return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " "
           + juce::String (r.getHeight());
}

// 16 Dec 2025 6:14:05pm
juce::String probeTimeText (juce::Time t)
{
    return juce::String (t.getDayOfMonth()) + " " + juce::Time::getMonthName (t.getMonth(), true) + " "
           + juce::String (t.getYear()) + " " + juce::String (t.getHoursInAmPmFormat()) + ":"
           + juce::String (t.getMinutes()).paddedLeft ('0', 2) + ":" + juce::String (t.getSeconds()).paddedLeft ('0', 2)
           + (t.isAfternoon() ? "pm" : "am");
}

// Walks depth first in child order, back to front, writing each component before its own children.
// A child that is hidden or does not cover p is skipped together with everything below it.
void listComponentsAt (const PianoRollEditor& roll, juce::Component& top, juce::Component& parent,
                       juce::Point<int> p, int depth, juce::String& out)
{
    const int n = parent.getNumChildComponents();
    for (int i = 0; i < n; ++i)
    {
        auto* c = parent.getChildComponent (i);
        if (c == nullptr || ! c->isVisible())
            continue;
        // The bounds are brought into top's coordinates, so the same p serves at every depth.
        const auto b = top.getLocalArea (c, c->getLocalBounds());
        // The right and bottom edges are exclusive: a component at x 0 with width 10 covers 0 to
        // 9.
        if (! (p.x >= b.getX() && p.y >= b.getY() && p.x < b.getRight() && p.y < b.getBottom()))
            continue;

        bool clicksSelf = true, clicksChildren = true;
        c->getInterceptsMouseClicks (clicksSelf, clicksChildren);
        out << "    " << juce::String::repeatedString ("  ", depth) << i << "/" << n << "  "
            << typeid (*c).name();
        if (c->getName().isNotEmpty())
            out << " \"" << c->getName() << "\"";
        out << "  bounds " << rectText (b) << "  opaque " << (c->isOpaque() ? "Y" : "n") << "  alpha "
            << juce::String (c->getAlpha(), 2) << "  clickThrough " << (clicksSelf ? "n" : "Y") << "  pixel ";
        // The roll's own pixel is explained pass by pass in section [1], so it gets no snapshot
        // here. Its children are still listed.
        if (c == &roll)
        {
            out << "(the roll - see [1])";
        }
        else
        {
            // A snapshot holds the component with its children, so this pixel can come from a
            // child listed further down. Scale 1 keeps image pixels equal to local coordinates.
            const auto snap = c->createComponentSnapshot (c->getLocalBounds(), false, 1.0f);
            if (snap.isValid())
                out << paintProbePixelText (readProbePixel (snap, c->getLocalPoint (&top, p)));
            else
                out << "-";
        }
        out << "\n";
        listComponentsAt (roll, top, *c, p, depth + 1, out);
    }
}

} // namespace

void PianoRollEditor::paintProbeStamp (const char* label)
{
    if (! probe.armed || probe.image == nullptr)
        return;
    const auto pixel = readProbePixel (*probe.image, probe.point);
    // The empty log makes the first stamp count as a change. After that only a different colour
    // does: FF101010, FF101010, FF52A0FF are marked, unmarked, marked. A pass that paints the same
    // colour again stays unmarked.
    const bool changed = probe.log.isEmpty() || pixel != probe.lastPixel;
    probe.log.add ((changed ? "  * " : "    ") + juce::String (label) + ": " + paintProbePixelText (pixel));
    probe.lastPixel = pixel;
}

// Paints the roll once into an image of its own with the probe armed, then describes the
// components above and around it. x and y are in the roll's coordinates.
juce::String PianoRollEditor::dumpPaintProbe (int x, int y)
{
    juce::String out;
    out << "Tonquill paint probe  " << probeTimeText (juce::Time (clock->wallClockMs())) << "\n";
    out << "roll point " << x << ", " << y << "   roll size " << getWidth() << "x" << getHeight() << "   headerHeight "
        << headerHeight << "   grid " << rectText (getRollContentArea().toNearestInt()) << "   velocityPanelOpen "
        << yesNo (expressionPanelOpen) << "\n";
    out << "PianoColors::background() = " << paintProbePixelText (getTheme().getBackgroundColour().getARGB())
        << "   theme index " << getTheme().current << "   quickBarCollapsed " << yesNo (quickBarCollapsed) << "\n\n";

    // An image needs at least one pixel each way, hence the lower limit of 1. It starts cleared,
    // so the log shows 00000000 until a pass paints the point.
    juce::Image image (juce::Image::ARGB, std::max (1, getWidth()), std::max (1, getHeight()), true,
                       juce::SoftwareImageType());
    probe = {};
    probe.image = &image;
    probe.point = { x, y };
    probe.armed = true;
    {
        juce::Graphics g (image);
        // Calling paint directly draws the roll without its child components, which section [2]
        // covers.
        paint (g);
    }
    // Disarm before the snapshots below: they paint the roll again, and an armed probe would log
    // those passes too. The pointer must also be cleared because the image is local to this call.
    probe.armed = false;
    probe.image = nullptr;

    out << "[1] roll paint passes, in order (* = this pass CHANGED the pixel)\n";
    for (const auto& line : probe.log)
        out << "    " << line << "\n";
    out << "    roll final: " << paintProbePixelText (readProbePixel (image, { x, y })) << "\n\n";
    probe.log.clear();

    auto* top = getTopLevelComponent();
    const auto p = top->getLocalPoint (this, juce::Point<int> (x, y));
    out << "[2] components whose bounds contain the point (top-level coords " << p.x << ", " << p.y
        << "; listed in paint order, LATER WINS; pixel = that component's own snapshot)\n";
    // The walk starts with the children of top, so top itself has no line.
    listComponentsAt (*this, *top, *top, p, 0, out);
    // getComponentAt also asks each component's hit test, so its answer can differ from the last
    // one listed by bounds.
    if (auto* hit = top->getComponentAt (p))
        out << "    getComponentAt -> " << typeid (*hit).name() << "\n";
    out << "\n";

    const auto whole = top->getWidth() > 0 && top->getHeight() > 0
                           ? top->createComponentSnapshot (top->getLocalBounds(), false, 1.0f)
                           : juce::Image();
    out << "[3] full editor composite pixel: "
        << (whole.isValid() ? paintProbePixelText (readProbePixel (whole, p)) : juce::String ("(no snapshot)")) << "\n";
    return out;
}

juce::File PianoRollEditor::getPaintProbeFile()
{
    return platform::getUserFolder (platform::UserFolder::documents).getChildFile ("Tonquill").getChildFile ("paint_probe.txt");
}

void PianoRollEditor::runPaintProbe (int x, int y)
{
    const auto report = dumpPaintProbe (x, y);
    const auto file = getPaintProbeFile();
    // The text is written only once the folder exists or could be created. A failure changes just
    // the hint, since the clipboard gets the report either way.
    const bool written = file.getParentDirectory().createDirectory().wasOk()
                         && file.replaceWithText (report, false, false, "\r\n");
    juce::SystemClipboard::copyTextToClipboard (report);
    showHint (written ? "Paint probe: copied to clipboard + " + file.getFullPathName()
                      : juce::String ("Paint probe: copied to clipboard"),
              4000);
}

} // namespace tq
