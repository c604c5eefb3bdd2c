// The custom playhead picture: the stored copy in the "Playhead" folder, the eight built-in
// shapes, the anchor and size, and the CUSTOM PLAYHEAD section of the Design modal.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/UiStyle.h"
#include "pianoroll/design/RollDesignRows.h"
#include "platform/AppFolders.h"
#include "platform/SafeFileWrite.h"

#include <cmath>

namespace tq
{

using namespace designLook;

namespace
{

// Keeps one custom playhead picture in step across three places: a "head" file in the application
// folder, its name in the settings, and the loaded playheadPicture. A chosen file and a built-in
// shape take separate paths to the same end: write the file, drop the previous one, then reset
// anchor and tint. Drawing the section records each control's rectangle in design.hits, and
// presses and slider moves are measured against those rectangles, so they work from the layout
// last drawn.
#define TQ_SHAPE(body) "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" width=\"24\" height=\"24\">\n" body "\n</svg>\n"

// The position in this table is the preset index: selectPlayheadPreset, hits.shapes and
// design.shapePictures all count in the same order. Each text serves both as the button picture
// and as the content of the stored file.
const std::array<PlayheadShape, kPlayheadShapeCount> shapes { {
    { "Heart", TQ_SHAPE ("<path d=\"M12 21.35C8 17.5 2 13.5 2 8.5 2 5.4 4.4 3 7.5 3c1.8 0 3.5 1 4.5 2.5C13 4 14.7 3 16.5 3 "
                         "19.6 3 22 5.4 22 8.5c0 5-6 9-10 12.85z\"/>") },
    { "Star", TQ_SHAPE ("<path d=\"M12 2L14.37 9.29 22.03 9.29 15.83 13.8 18.2 21.09 12 16.58 5.8 21.09 8.17 13.8 1.97 9.29 "
                        "9.63 9.29z\"/>") },
    { "Diamond", TQ_SHAPE ("<path d=\"M12 2L22 12 12 22 2 12z\"/>") },
    { "Circle", TQ_SHAPE ("<circle cx=\"12\" cy=\"12\" r=\"10\"/>") },
    { "Drop", TQ_SHAPE ("<path d=\"M12 2C12 2 5 9.5 5 15c0 3.87 3.13 7 7 7s7-3.13 7-7C19 9.5 12 2 12 2z\"/>") },
    { "Arrow", TQ_SHAPE ("<path d=\"M3 4L21 4 12 20z\"/>") },
    { "Pin", TQ_SHAPE ("<path fill-rule=\"evenodd\" d=\"M12 22C12 22 5 14.5 5 9c0-3.87 3.13-7 7-7s7 3.13 7 7c0 5.5-7 13-7 13z"
                       "M12 6.5c-1.38 0-2.5 1.12-2.5 2.5s1.12 2.5 2.5 2.5 2.5-1.12 2.5-2.5-1.12-2.5-2.5-2.5z\"/>") },
    { "Bolt", TQ_SHAPE ("<path d=\"M13 2L3 14 10 14 9 22 19 10 12 10z\"/>") },
} };

#undef TQ_SHAPE

// Gives an empty File when there is no application folder, so callers test for that before they
// build a path from it.
juce::File playheadFolder()
{
    const auto app = platform::getApplicationDataFolder();
    return app == juce::File() ? juce::File() : app.getChildFile ("Playhead");
}

// The stored picture of that name: a plain name directly inside the folder, else none.
juce::File storedPicture (const juce::String& name)
{
    const auto folder = playheadFolder();
    // The name comes from the settings and deleteStoredPicture deletes what is returned here, so a
    // name that could lead elsewhere is refused: "../a.png" contains a slash and gives an empty
    // File.
    if (name.isEmpty() || folder == juce::File() || name.containsAnyOf ("/\\") || name == "." || name == "..")
        return {};
    return folder.getChildFile (name);
}

void deleteStoredPicture (const juce::String& name)
{
    if (const auto file = storedPicture (name); file != juce::File() && file.existsAsFile())
        file.deleteFile();
}

// Each lone line feed as carriage return and line feed.
juce::String withCrLf (const juce::String& text)
{
    // Existing pairs are folded to a single line feed first. Without that step "a\r\n" would
    // become "a\r\r\n".
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

// Pulls a fraction to the near edge, the middle or the far edge when it lies within about 0.07 of
// one, so exact alignment is easy to hit: 0.46 becomes 0.5, 0.97 becomes 1, and 0.6 stays.
float snapAnchor (float v)
{
    for (const float t : { 0.0f, 0.5f, 1.0f })
        if (std::abs (v - t) <= 0.07f)
            return t;
    return v;
}

bool inRect (const juce::Rectangle<float>& r, const RollPointer& p) { return r.contains (p.position); }

} // namespace

const std::array<PlayheadShape, kPlayheadShapeCount>& playheadShapes() { return shapes; }

// ---- operations ---------------------------------------------------------------------------------

void PianoRollEditor::loadPlayheadImage()
{
    // Cleared first, so that an empty or refused name in the settings leaves no earlier picture
    // showing.
    playheadPicture.clear();
    const auto file = storedPicture (AppSettings::getInstance().playheadImageFile);
    if (file != juce::File())
        playheadPicture.loadFromFile (file.getFullPathName());
}

bool PianoRollEditor::setPlayheadImage (const juce::File& source)
{
    auto& settings = AppSettings::getInstance();
    // Shared failure exit: it raises the flag that turns the hint text into the error message, and
    // its false is passed straight on by the caller.
    const auto fail = [this]
    {
        design.playheadImageError = true;
        repaint();
        return false;
    };
    // The file is tried in a separate picture, so an unreadable one changes neither
    // playheadPicture nor the stored copy.
    PlayheadPicture probe;
    if (! probe.loadFromFile (source.getFullPathName()))
        return fail();
    const auto folder = playheadFolder();
    if (folder == juce::File() || ! folder.createDirectory())
        return fail();
    // The stored name depends on the extension alone: "Photo.PNG" is kept as "head.png". A second
    // PNG therefore replaces the first.
    const auto dest = folder.getChildFile ("head" + source.getFileExtension().toLowerCase());

    // Names are case-sensitive here: only the very same file is left as it is.
    if (platform::resolveLinkTarget (dest).getFullPathName() != platform::resolveLinkTarget (source).getFullPathName())
    {
        // Skipped when the user picks the stored copy itself, since source and destination are
        // then one file.
        if (! platform::writeViaTempFile (source, dest))
            return fail();
        // The previous copy goes only after the new one is written, so a failed write leaves it in
        // place. With equal names there is nothing to delete, because the write has already
        // replaced the file.
        if (settings.playheadImageFile.isNotEmpty() && settings.playheadImageFile != dest.getFileName())
            deleteStoredPicture (settings.playheadImageFile);
    }
    design.playheadImageError = false;
    playheadPicture.loadFromFile (dest.getFullPathName());
    settings.playheadImageFile = dest.getFileName();
    // A new picture starts with its top centre on the playhead line, whatever anchor the previous
    // one had.
    settings.playheadImageAnchorX = 0.5f;
    settings.playheadImageAnchorY = 0.0f;
    settings.saveSettings();
    // Tinting starts on for an SVG and off for other formats, which keep their own colours until
    // the user turns it on.
    settings.set (&AppSettings::playheadImageTint, dest.hasFileExtension ("svg"));
    repaint();
    return true;
}

void PianoRollEditor::launchPlayheadImageChooser()
{
    // The answer can arrive after the editor is gone; the SafePointer is null by then and the
    // choice is dropped.
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    const auto answer = [safe] (const juce::File& file)
    {
        if (safe != nullptr)
            safe->onPlayheadImageChosen (file);
    };
    // When this function is set it takes the place of the file dialog and reports through the same
    // onPlayheadImageChosen.
    if (design.choosePicture)
    {
        design.choosePicture (answer);
        return;
    }
    // launchAsync returns while the dialog is still open, and a FileChooser has to outlive its
    // dialog, so it is held in design and not in a local.
    design.chooser = choosePlayheadPicture (AppSettings::getInstance().getBrowseStartFolder());
    design.chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                 makePlayheadImageChosenCallback());
}

// Stores a built-in shape as "head.svg" and shows it; an index outside the table is ignored. The
// file gets the text with CR LF line ends, while the picture is loaded from the text in memory.
void PianoRollEditor::selectPlayheadPreset (int index)
{
    if (index < 0 || index >= kPlayheadShapeCount)
        return;
    auto& settings = AppSettings::getInstance();
    const auto folder = playheadFolder();
    bool written = false;
    if (folder != juce::File() && folder.createDirectory())
    {
        const auto bytes = withCrLf (shapes[static_cast<size_t> (index)].svg).toStdString();
        const auto dest = folder.getChildFile ("head.svg");
        // Up to five tries with 100 ms before each repeat, so a failing write can hold the calling
        // thread for 400 ms plus the writes themselves.
        for (int attempt = 0; attempt < 5 && ! written; ++attempt)
        {
            if (attempt > 0)
                juce::Thread::sleep (100);
            written = platform::writeBytesViaTempFile (bytes.data(), bytes.size(), dest);
        }
    }
    // The order matters: if the write fails, the text is not loaded and the picture on screen
    // stays as it is.
    if (written && playheadPicture.loadSvgText (shapes[static_cast<size_t> (index)].svg))
    {
        if (settings.playheadImageFile.isNotEmpty() && settings.playheadImageFile != "head.svg")
            deleteStoredPicture (settings.playheadImageFile);
        design.playheadImageError = false;
        settings.playheadImageFile = "head.svg";
        settings.playheadImageAnchorX = 0.5f;
        settings.playheadImageAnchorY = 0.0f;
        settings.saveSettings();
        settings.set (&AppSettings::playheadImageTint, true);
    }
    else
    {
        design.playheadImageError = true;
    }
    repaint();
}

void PianoRollEditor::clearPlayheadImage()
{
    auto& settings = AppSettings::getInstance();
    // The file is deleted while the setting still holds its name, since that name is the way to
    // find it.
    if (settings.playheadImageFile.isNotEmpty())
        deleteStoredPicture (settings.playheadImageFile);
    settings.set (&AppSettings::playheadImageFile, juce::String());
    playheadPicture.clear();
    design.playheadImageError = false;
    repaint();
}

// Turns a point in the editor into fractions of the drawn picture. With the picture at x 100 and
// 64 wide, a click at 130 gives 30 / 64 = 0.47, which snaps to 0.5. Points in the preview box but
// beside the picture are clamped to its edge.
void PianoRollEditor::setPlayheadImageAnchor (juce::Point<float> at, bool save)
{
    const auto pic = design.hits.picture;
    // Written as a negated test so that a NaN size is turned away along with an empty one; both
    // would spoil the divisions below.
    if (! (pic.getWidth() > 0.0f && pic.getHeight() > 0.0f))
        return;
    auto& settings = AppSettings::getInstance();
    settings.playheadImageAnchorX = snapAnchor (juce::jlimit (0.0f, 1.0f, (at.x - pic.getX()) / pic.getWidth()));
    settings.playheadImageAnchorY = snapAnchor (juce::jlimit (0.0f, 1.0f, (at.y - pic.getY()) / pic.getHeight()));
    if (save)
        settings.saveSettings();
    repaint();
}

void PianoRollEditor::setPlayheadImageSize (float x, bool save)
{
    const auto slider = design.hits.sizeSlider;
    if (! (slider.getWidth() > 0.0f))
        return;
    auto& settings = AppSettings::getInstance();
    // The track covers 8 to 128: its left end gives 8, its middle 68 and its right end 128. The
    // slider row in drawCustomPlayheadSection uses the inverse, so the two formulas must change
    // together.
    settings.playheadImageSize = 8.0f + 120.0f * juce::jlimit (0.0f, 1.0f, (x - slider.getX()) / slider.getWidth());
    if (save)
        settings.saveSettings();
    repaint();
}

// ---- the CUSTOM PLAYHEAD section ----------------------------------------------------------------

void PianoRollEditor::drawCustomPlayheadSection (DesignRows& r)
{
    auto& g = r.g;
    auto& hits = design.hits;
    auto& controls = hover.regions.designControls;
    const auto& settings = AppSettings::getInstance();
    const float s = r.s;
    const juce::Colour playhead (playheadColor);

    drawDesignHeading (r, "CUSTOM PLAYHEAD");
    r.y += 18.0f * s;

    const bool has = ! playheadPicture.isEmpty();
    const juce::Rectangle<float> box (r.x, r.y, 92.0f * s, 92.0f * s);
    hits.previewBox = box;
    controls.push_back (box);
    g.setColour (juce::Colour (controlFill));
    g.fillRoundedRectangle (box, 4.0f * s);
    if (has)
    {
        g.setColour (juce::Colour (0xff334155));
        g.drawRoundedRectangle (box.reduced (0.5f), 4.0f * s, 1.0f);
        // The longer side is fitted to 64 units and the other follows the aspect (width over
        // height): 2 gives 64 by 32, 0.5 gives 32 by 64.
        const float aspect = playheadPicture.getAspect(), side = 64.0f * s;
        const float pw = aspect >= 1.0f ? side : side * aspect, ph = aspect >= 1.0f ? side / aspect : side;
        hits.picture = juce::Rectangle<float> (pw, ph).withCentre (box.getCentre());
        const juce::Point<float> anchor (hits.picture.getX() + pw * settings.playheadImageAnchorX,
                                         hits.picture.getY() + ph * settings.playheadImageAnchorY);
        g.setColour (playhead.withAlpha (0.9f));
        // A stub of the playhead line from the anchor down to the box's lower edge. It is painted
        // before the picture, which covers it where they overlap, and the marker comes last so it
        // stays visible.
        g.fillRect (juce::Rectangle<float> (anchor.x - 1.0f, anchor.y, 2.0f, std::max (0.0f, box.getBottom() - 1.0f - anchor.y)));
        playheadPicture.draw (g, hits.picture, settings.playheadImageTint, playhead, 1.0f);
        const float d = 8.0f * s;
        const juce::Rectangle<float> marker (anchor.x - d / 2.0f, anchor.y - d / 2.0f, d, d);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillEllipse (marker);
        g.setColour (juce::Colours::white);
        g.drawEllipse (marker, 1.0f);
    }
    else
    {
        juce::Path outline;
        outline.addRoundedRectangle (box.reduced (0.5f), 4.0f * s);
        juce::Path dashed;
        const float dashes[] = { 4.0f, 3.0f };
        // createDashedStroke yields the dashes as an outline (4 on, 3 off), which is why the
        // result is filled and not stroked.
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
        g.setColour (juce::Colour (0xff475569));
        g.fillPath (dashed);
        g.setColour (juce::Colour (0xff64748b));
        g.setFont (makeJuraMediumFont (10.0f));
        g.drawFittedText ("Drop a PNG\nor SVG here", box.reduced (6.0f * s).toNearestInt(), juce::Justification::centred, 2);
    }

    // The column to the right of the preview box takes whatever width the section has left.
    const float ax = box.getRight() + 12.0f * s, aw = r.x + r.w - ax;
    if (has)
    {
        hits.choose = drawDesignButton (r, { ax, r.y, aw * 0.58f, 22.0f * s }, "Change picture...");
        // The gap of 6 is taken out of this button, so the pair ends flush with the column: at
        // scale 1 and a width of 200 they are 116 and 78 wide.
        hits.remove = drawDesignButton (r, { ax + aw * 0.58f + 6.0f * s, r.y, aw * 0.42f - 6.0f * s, 22.0f * s }, "Remove");
        controls.push_back (hits.remove);
    }
    else
    {
        hits.choose = drawDesignButton (r, { ax, r.y, aw, 22.0f * s }, "Choose picture...");
    }
    controls.push_back (hits.choose);

    const juce::Rectangle<float> hint (ax, r.y + 22.0f * s + 5.0f * s, aw, 26.0f * s);
    juce::String hintText = "PNG, JPG or SVG. It replaces the triangle at the top of the playhead.";
    // The error text takes precedence over the anchor hint, even while an earlier picture is still
    // shown.
    if (design.playheadImageError)
        hintText = "That file could not be read as a picture. PNG, JPG and SVG work.";
    else if (has)
        hintText = "Click the picture where the playhead line should meet it.";
    g.setColour (juce::Colour (design.playheadImageError ? 0xfff87171 : 0xff64748b));
    g.setFont (makeJuraMediumFont (9.5f));
    g.drawFittedText (hintText, hint.toNearestInt(), juce::Justification::topLeft, 2, 1.0f);

    if (has)
    {
        const float size = settings.playheadImageSize;
        hits.sizeSlider = drawDesignSliderRow (r, ax, hint.getY() + 30.0f * s, aw, "Size", (size - 8.0f) / 120.0f,
                                               juce::String (juce::roundToInt (size)) + "px");
        controls.push_back (hits.sizeSlider);
    }
    // Moves below the preview box by its 92 units plus a gap; the right-hand column does not
    // advance r.y.
    r.y += 10.0f * s + 92.0f * s;

    // shapes
    if (! design.shapesLoaded)
    {
        // The shape texts are parsed at the first drawing and kept, so later repaints reuse the
        // loaded pictures.
        for (size_t i = 0; i < shapes.size(); ++i)
            design.shapePictures[i].loadSvgText (shapes[i].svg);
        design.shapesLoaded = true;
    }
    g.setColour (juce::Colour (0xffcbd5e1));
    g.setFont (makeJuraMediumFont (11.0f));
    g.drawText ("Shapes", juce::Rectangle<float> (r.x, r.y, 58.0f * s, 26.0f * s), juce::Justification::centredLeft, false);
    // Eight buttons and seven gaps of 6 share the row after the 58 wide label, capped at the row
    // height of 26. At scale 1 a row of 300 gives (300 - 58 - 42) / 8 = 25.
    const float b = std::min ((r.w - 58.0f * s - 7.0f * 6.0f * s) / 8.0f, 26.0f * s);
    for (int i = 0; i < kPlayheadShapeCount; ++i)
    {
        const juce::Rectangle<float> button (r.x + 58.0f * s + static_cast<float> (i) * (b + 6.0f * s), r.y + (26.0f * s - b) / 2.0f,
                                             b, b);
        hits.shapes[static_cast<size_t> (i)] = button;
        controls.push_back (button);
        g.setColour (juce::Colour (controlFill));
        g.fillRoundedRectangle (button, 3.0f * s);
        g.setColour (juce::Colour (controlOutline));
        g.drawRoundedRectangle (button.reduced (0.5f), 3.0f * s, 1.0f);
        const float inner = std::max (1.0f, b - 8.0f * s);
        // Tint is fixed to true here, so the buttons show the playhead colour whatever the tint
        // setting says.
        design.shapePictures[static_cast<size_t> (i)].draw (g, juce::Rectangle<float> (inner, inner).withCentre (button.getCentre()),
                                                            true, playhead, 0.9f);
    }
    r.y += 26.0f * s + 8.0f * s;

    if (has)
    {
        hits.tint = drawDesignToggleRow (r, "Tint", "Fill its shape with the playhead colour", settings.playheadImageTint);
        controls.push_back (hits.tint);
    }
}

// Returns true when the press landed on one of this section's controls and was used up, false to
// let the caller try others.
bool PianoRollEditor::pressCustomPlayheadSection (const RollPointer& p)
{
    auto& hits = design.hits;
    auto& ps = panelSliders;
    if (inRect (hits.choose, p))
    {
        launchPlayheadImageChooser();
        return true;
    }
    if (inRect (hits.remove, p))
    {
        clearPlayheadImage();
        return true;
    }
    if (inRect (hits.tint, p))
    {
        auto& settings = AppSettings::getInstance();
        settings.set (&AppSettings::playheadImageTint, ! settings.playheadImageTint);
        repaint();
        return true;
    }
    if (inRect (hits.sizeSlider, p))
    {
        // Records which slider is held and its rectangle for the rest of the drag. The value is
        // applied at once but not saved, and settingsSliderChanged marks that a change is pending.
        ps.designSlider = static_cast<int> (RollDesignSlider::playheadImageSize);
        ps.designSliderRect = hits.sizeSlider;
        ps.settingsSliderChanged = true;
        setPlayheadImageSize (p.position.x, false);
        return true;
    }
    for (int i = 0; i < kPlayheadShapeCount; ++i)
        if (inRect (hits.shapes[static_cast<size_t> (i)], p))
        {
            selectPlayheadPreset (i);
            return true;
        }
    if (inRect (hits.previewBox, p))
    {
        // An empty preview box acts as a second "Choose picture..." button; with a picture in it,
        // the press starts an anchor drag instead.
        if (playheadPicture.isEmpty())
        {
            launchPlayheadImageChooser();
            return true;
        }
        ps.designSlider = static_cast<int> (RollDesignSlider::playheadImageAnchor);
        ps.designSliderRect = hits.previewBox;
        ps.settingsSliderChanged = true;
        setPlayheadImageAnchor (p.position, false);
        return true;
    }
    return false;
}

} // namespace tq
