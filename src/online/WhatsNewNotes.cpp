// The release notes of the What's New dialog: versions that open and close, each with titled
// sections of bullets, and "Update to" on versions newer than the running one.

#include "online/WhatsNewDialog.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "online/UpdateCheck.h"
#include "online/WhatsNewDrawing.h"

namespace tq
{

namespace
{

// Points down when open and right when closed.
void drawTriangle (juce::Graphics& g, float cx, float cy, bool open, juce::Colour colour)
{
    juce::Path p;
    if (open)
        p.addTriangle (cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 3.5f);
    else
        p.addTriangle (cx - 2.0f, cy - 4.0f, cx - 2.0f, cy + 4.0f, cx + 3.5f, cy);
    g.setColour (colour);
    g.fillPath (p);
}

int bulletCount (const ReleaseNoteVersion& v)
{
    int n = 0;
    for (const auto& s : v.sections)
        n += s.bullets.size();
    return n;
}

} // namespace

WhatsNewDialog::NotesContent::NotesContent (const juce::String& current, std::vector<ReleaseNoteVersion> v, const Services& s)
    : currentVersion (current), versions (std::move (v)), services (s)
{
    // The scale is read once, here. Only these five sizes follow it; the other distances in
    // layoutRows and paint are fixed numbers.
    const float scale = getUiScaleFactor();
    rowHeight = 30.0f * scale;
    bulletIndent = 18.0f * scale;
    gapAfterOpenVersion = 22.0f * scale;
    bulletGap = 13.0f * scale;
    updateButtonWidth = 132.0f * scale;
    for (int i = 0; i < static_cast<int> (versions.size()); ++i)
    {
        // The running version and newer ones start open, older ones closed; a single version opens
        // whatever its number. The flags are stored as char because mouseDown binds a plain
        // reference to one of them, which a std::vector<bool> could not give.
        versionOpen.push_back (isCurrent (i) || isNewer (i) || versions.size() == 1);
        std::vector<char> sections (versions[static_cast<size_t> (i)].sections.size(), 0);
        // The first section starts open even inside a closed version, so opening that version
        // shows some bullets at once.
        if (! sections.empty())
            sections[0] = 1;
        sectionOpen.push_back (std::move (sections));
    }
}

bool WhatsNewDialog::NotesContent::isNewer (int v) const
{
    return isNewerVersion (versions[static_cast<size_t> (v)].version, currentVersion);
}

// An exact text comparison: "1.2" does not count as current while "1.2.0" is running.
bool WhatsNewDialog::NotesContent::isCurrent (int v) const
{
    return versions[static_cast<size_t> (v)].version == currentVersion;
}

// A closed version with sections of 3 and 4 bullets shows "7 changes", followed by the release
// date if there is one. Once open it shows the date alone, which may be empty.
juce::String WhatsNewDialog::NotesContent::sideText (int v) const
{
    const auto& version = versions[static_cast<size_t> (v)];
    if (versionOpen[static_cast<size_t> (v)])
        return version.releasedOn;
    auto text = juce::String (bulletCount (version)) + " changes";
    if (version.releasedOn.isNotEmpty())
        text += "   " + version.releasedOn;
    return text;
}

// Rebuilds the click areas and the component's height from the open flags. It has to run after
// every change of a flag or of the width. paint does not read the row areas but walks the same
// distances again, so the two methods must be changed together.
void WhatsNewDialog::NotesContent::layoutRows (int width)
{
    layoutWidth = width;
    const float w = static_cast<float> (width);
    rows.clear();
    updateButtons.clear();
    float y = 4.0f;
    for (int v = 0; v < static_cast<int> (versions.size()); ++v)
    {
        // One entry per version, empty when there is nothing to update to, so the index is the
        // version index. At width 600 and scale 1 the button spans x 462 to 594, inside the
        // version row's own area of 2 to 596; mouse handling therefore tests buttons before rows.
        updateButtons.push_back (isNewer (v) ? juce::Rectangle<float> (w - 6.0f - updateButtonWidth, y + 1.0f, updateButtonWidth, rowHeight - 8.0f)
                                             : juce::Rectangle<float>());
        rows.push_back ({ { 2.0f, y, w - 6.0f, rowHeight - 6.0f }, v, -1 });
        y += rowHeight;
        const bool open = versionOpen[static_cast<size_t> (v)];
        if (open)
        {
            const auto& sections = versions[static_cast<size_t> (v)].sections;
            for (int s = 0; s < static_cast<int> (sections.size()); ++s)
            {
                const auto& section = sections[static_cast<size_t> (s)];
                // An untitled section gets no row, so it cannot be clicked shut, and its bullets
                // show whenever the version is open, whatever its flag says.
                if (section.title.isNotEmpty())
                {
                    rows.push_back ({ { 2.0f, y, w - 6.0f, 18.0f }, v, s });
                    y += 24.0f;
                    // A closed section takes up its title's 24 and nothing more; the closing 10
                    // below is skipped as well.
                    if (! sectionOpen[static_cast<size_t> (v)][static_cast<size_t> (s)])
                        continue;
                }
                // The wrap width must equal the W - bulletIndent used in paint, or the text would
                // break differently and the rows below would drift away from their click areas.
                for (const auto& bullet : section.bullets)
                    y += whatsnew::makeBulletLayout (bullet, w - 4.0f - bulletIndent).getHeight() + bulletGap;
                y += 10.0f;
            }
        }
        y += open ? gapAfterOpenVersion : 12.0f;
    }
    setSize (width, static_cast<int> (std::ceil (std::max (10.0f, y + 8.0f))));
}

void WhatsNewDialog::NotesContent::paint (juce::Graphics& g)
{
    const auto accent = getTheme().getAccentColour();
    const float W = static_cast<float> (getWidth()) - 4.0f;
    float y = 4.0f;
    // Counts rows in the order layoutRows pushed them, versions and titled sections alike, so that
    // it can be compared with hoveredRow. It must advance exactly once per pushed row, hovered or
    // not.
    int row = 0;
    for (int v = 0; v < static_cast<int> (versions.size()); ++v)
    {
        const auto& version = versions[static_cast<size_t> (v)];
        const bool open = versionOpen[static_cast<size_t> (v)], newer = isNewer (v), current = isCurrent (v);
        const bool rowHovered = hoveredRow == row++;
        if (v > 0)
        {
            g.setColour (juce::Colour (0x14ffffff));
            g.fillRect (2.0f, y - 8.0f, W, 1.0f);
        }
        drawTriangle (g, 8.0f, y + 10.0f, open,
                      rowHovered ? juce::Colours::white
                                 : current ? juce::Colours::white.withAlpha (0.8f) : juce::Colour (0xff7385a0).withAlpha (0.8f));
        const auto label = "Version " + version.version;
        // The font is kept in a variable because the pill's position is measured from the label's
        // width in this same font.
        const auto labelFont = makeJuraSemiBoldFont (newer || current ? 15.0f : 13.5f);
        g.setFont (labelFont);
        g.setColour (newer ? accent : (current || rowHovered) ? juce::Colours::white : juce::Colour (0xff8a99ad));
        g.drawText (label, juce::Rectangle<float> (20.0f, y, W - 220.0f, 20.0f), juce::Justification::centredLeft, true);
        if (newer)
            whatsnew::drawNewPill (g, { 20.0f + labelFont.getStringWidthFloat (label) + 8.0f, y + 2.0f, 38.0f, 16.0f });

        // Indexed without a bounds check, so layoutRows must have filled the list before painting.
        const auto& button = updateButtons[static_cast<size_t> (v)];
        g.setColour (juce::Colour (0xff7385a0));
        g.setFont (makeJuraMediumFont (12.5f));
        // Without a button the text ends at W - 2; with one it ends 10 to the left of the button.
        const auto side = button.isEmpty() ? juce::Rectangle<float> (W - 212.0f, y, 210.0f, 20.0f)
                                           : juce::Rectangle<float> (button.getX() - 222.0f, y, 212.0f, 20.0f);
        g.drawText (sideText (v), side, juce::Justification::centredRight, true);
        if (! button.isEmpty())
            whatsnew::drawAccentButton (g, button, "Update to " + version.version, hoveredButton == v);

        y += rowHeight;
        if (open)
        {
            for (int s = 0; s < static_cast<int> (version.sections.size()); ++s)
            {
                const auto& section = version.sections[static_cast<size_t> (s)];
                const bool sectionIsOpen = sectionOpen[static_cast<size_t> (v)][static_cast<size_t> (s)];
                if (section.title.isNotEmpty())
                {
                    const bool over = hoveredRow == row++;
                    drawTriangle (g, 8.0f, y + 8.0f, sectionIsOpen, accent.withAlpha (over ? 1.0f : 0.75f));
                    auto title = section.title.toUpperCase();
                    // The bullet count appears only while the section is closed, as a hint at what
                    // is hidden.
                    if (! sectionIsOpen)
                        title += juce::String::fromUTF8 ("  \xc2\xb7  ") + juce::String (section.bullets.size());
                    g.setFont (makeJuraSemiBoldFont (10.5f));
                    g.setColour (over || current ? accent : accent.withAlpha (0.62f));
                    g.drawText (title, juce::Rectangle<float> (20.0f, y, W - 20.0f, 16.0f),
                                juce::Justification::centredLeft, true);
                    y += 24.0f;
                    if (! sectionIsOpen)
                        continue;
                }
                for (const auto& bullet : section.bullets)
                {
                    // The cast selects the overload that takes alpha as 0 to 255; the float one
                    // expects 0 to 1.
                    g.setColour (accent.withAlpha (static_cast<juce::uint8> (140)));
                    g.fillEllipse (6.0f, y + 6.5f, 3.5f, 3.5f);
                    const auto layout = whatsnew::makeBulletLayout (bullet, W - bulletIndent);
                    layout.draw (g, { bulletIndent, y, W - bulletIndent, layout.getHeight() });
                    y += layout.getHeight() + bulletGap;
                }
                y += 10.0f;
            }
        }
        // The same gap as at the end of a version in layoutRows.
        y += open ? gapAfterOpenVersion : 12.0f;
    }
}

void WhatsNewDialog::NotesContent::mouseMove (const juce::MouseEvent& e)
{
    int button = -1, row = -1;
    for (size_t i = 0; i < updateButtons.size() && button < 0; ++i)
        if (! updateButtons[i].isEmpty() && updateButtons[i].contains (e.position))
            button = static_cast<int> (i);
    // Rows are searched only when no button was hit, so a button and the row behind it are never
    // highlighted together.
    if (button < 0)
        for (size_t i = 0; i < rows.size() && row < 0; ++i)
            if (rows[i].area.contains (e.position))
                row = static_cast<int> (i);
    if (button == hoveredButton && row == hoveredRow)
        return;
    hoveredButton = button;
    hoveredRow = row;
    setMouseCursor (button >= 0 || row >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void WhatsNewDialog::NotesContent::mouseExit (const juce::MouseEvent&)
{
    if (hoveredButton < 0 && hoveredRow < 0)
        return;
    hoveredButton = hoveredRow = -1;
    repaint();
}

// Opens the download page for a hit on a button, or flips the open flag of the row that was hit.
void WhatsNewDialog::NotesContent::mouseDown (const juce::MouseEvent& e)
{
    for (const auto& b : updateButtons)
        if (! b.isEmpty() && b.contains (e.position))
        {
            // The page address is asked for at the click. An unset function or an empty address
            // opens nothing, yet the click still ends here, so the version row behind the button
            // does not toggle.
            if (services.openUrl && services.downloadUrl)
                if (const auto url = services.downloadUrl(); url.isNotEmpty())
                    services.openUrl (url);
            return;
        }
    for (const auto& r : rows)
        if (r.area.contains (e.position))
        {
            // Section -1 means the version row. Closing a version leaves its section flags alone,
            // so it reopens as it was.
            auto& flag = r.section < 0 ? versionOpen[static_cast<size_t> (r.version)]
                                       : sectionOpen[static_cast<size_t> (r.version)][static_cast<size_t> (r.section)];
            flag = ! flag;
            // Toggling adds or removes rows, so the old index could point at a different one; the
            // highlight returns with the next mouse move.
            hoveredRow = -1;
            // This clears rows, which r refers to, so r must not be used afterwards and the loop
            // has to end here. The stored width keeps the wrapping as it was.
            layoutRows (layoutWidth);
            repaint();
            return;
        }
}

} // namespace tq
