// Files dragged onto the roll: MIDI and MPE notes previewed under the pointer and dropped at
// that beat and octave, sketches opened, images placed as the overlay, audio scanned.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/OutsideImage.h"
#include "files/DroppedNotes.h"
#include "files/GifDecoder.h"
#include "model/NoteSequence.h"
#include "platform/OutsideFile.h"

#include <algorithm>

namespace tq
{
namespace
{

// Starts at 127, so an empty list returns 127 as well. Both callers check that they have notes
// before asking.
int lowestNote (const NoteList& notes)
{
    int lowest = 127;
    for (const auto& n : notes)
        lowest = std::min (lowest, static_cast<int> (n.nn));
    return lowest;
}

} // namespace

// One usable path is enough to accept the drag, since dropFiles later picks what it can use and
// leaves the rest.
bool PianoRollEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
    {
        const auto kind = droppedFileKind (path);
        // An svg counts only while the Design modal is open. Each other kind counts unless it is
        // none.
        if (kind == DroppedFileKind::svg ? designModalOpen : kind != DroppedFileKind::none)
            return true;
    }
    return false;
}

// Turns the pointer position into the beat where the earliest note goes and the pitch shift for
// all the notes. The preview and a drop without a preview both use it, so they land by the same
// rule.
void PianoRollEditor::placeFileDrop (juce::Point<int> point, int lowest)
{
    canvas.fileDragBeat = snapBeatNonNegative (xToBeat (static_cast<float> (point.x)), false);
    // A shift in whole octaves, not a note number, so the notes keep their pitch classes. With the
    // pointer at note 62 and a lowest note of 50, 62 / 12 is 5 and 50 / 12 is 4, which gives a
    // shift of 12.
    canvas.fileDragPitch = (yToNoteNumber (static_cast<float> (point.y)) / 12 - lowest / 12) * 12;
}

// Reads the file once, on entry; fileDragMove then only moves the shapes kept in the canvas. State
// from an earlier drag is reset first, so a drag without notes shows none.
void PianoRollEditor::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    canvas.fileDragHover = true;
    canvas.fileDragIsNotes = false;
    canvas.fileDragNotes.clear();
    canvas.fileDragMouseX = x;
    canvas.fileDragMouseY = y;

    for (const auto& path : files)
    {
        const auto kind = droppedFileKind (path);
        if (kind != DroppedFileKind::midi && kind != DroppedFileKind::mpe)
            continue;
        auto notes = readDroppedNoteShapes (juce::File (path));
        if (! notes.empty())
        {
            double earliest = notes.front().start;
            for (const auto& n : notes)
                earliest = std::min (earliest, n.start);
            // Starts become offsets from the earliest note: 4.0 and 5.5 turn into 0.0 and 1.5. The
            // preview can then follow fileDragBeat without its notes being rewritten.
            for (auto& n : notes)
                n.start -= earliest;
            // Has to be read before the list is moved into the canvas on the next line.
            // fileDragMove needs it again for each new pointer position.
            fileDrop.lowestPitch = lowestNote (notes);
            canvas.fileDragNotes = std::move (notes);
            canvas.fileDragIsNotes = true;
            placeFileDrop ({ x, y }, fileDrop.lowestPitch);
        }
        // Only the first MIDI or MPE path is previewed, even when it yields no notes. This matches
        // dropFiles, which also takes the first such path.
        break;
    }
    repaint();
}

void PianoRollEditor::fileDragMove (const juce::StringArray&, int x, int y)
{
    canvas.fileDragMouseX = x;
    canvas.fileDragMouseY = y;
    if (canvas.fileDragIsNotes)
        placeFileDrop ({ x, y }, fileDrop.lowestPitch);
    repaint();
}

// The beat and the lowest pitch are left as they are: they are read only while fileDragIsNotes is
// set, and placeFileDrop or fileDragEnter writes them again before that.
void PianoRollEditor::fileDragExit (const juce::StringArray&)
{
    canvas.fileDragHover = false;
    canvas.fileDragIsNotes = false;
    canvas.fileDragNotes.clear();
    canvas.fileDragPitch = 0;
    repaint();
}

void PianoRollEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    // The placement is copied out before the hover state is cleared, because dropFiles needs it.
    // Clearing first means that hooks called during the drop already find the drag finished.
    const bool previewed = canvas.fileDragIsNotes;
    const double previewBeat = canvas.fileDragBeat;
    const int previewShift = canvas.fileDragPitch;
    canvas.fileDragHover = false;
    canvas.fileDragIsNotes = false;
    canvas.fileDragNotes.clear();
    canvas.fileDragPitch = 0;

    dropFiles (files, { x, y }, previewed, previewBeat, previewShift);
    repaint();
}

// The stages run in a fixed order and the first that accepts something ends the drop, so a mixed
// set of files has one outcome. An overlay image that fails to load does not count as accepted,
// and the search goes on.
void PianoRollEditor::dropFiles (const juce::StringArray& files, juce::Point<int> point, bool previewed,
                                 double previewBeat, int previewShift)
{
    auto firstOf = [&files] (auto test) -> juce::String {
        for (const auto& path : files)
            if (test (path))
                return path;
        return {};
    };

    // 1. a sketch or notes document ends the drop
    const auto document = firstOf ([] (const juce::String& p) {
        const auto k = droppedFileKind (p);
        return k == DroppedFileKind::sketch || k == DroppedFileKind::notesDocument;
    });
    if (document.isNotEmpty())
    {
        if (droppedFileKind (document) == DroppedFileKind::sketch)
        {
            if (onOpenSketchFile)
                onOpenSketchFile (juce::File (document));
        }
        else if (fileDrop.onNotesFileDropped)
            fileDrop.onNotesFileDropped (document);
        // Ends the drop even when no handler is set, so a MIDI file dropped beside a document is
        // not imported.
        return;
    }

    // 2. the playhead image, over the Design panel's area
    if (designModalOpen && fileDrop.isOverPlayheadImageArea && fileDrop.isOverPlayheadImageArea (point))
    {
        const auto image = firstOf ([] (const juce::String& p) { return isPlayheadImagePath (p); });
        if (image.isNotEmpty())
        {
            if (fileDrop.onPlayheadImageDropped)
                fileDrop.onPlayheadImageDropped (juce::File (image));
            return;
        }
    }

    // 3. the overlay image: the first path that loads
    for (const auto& path : files)
        if (droppedFileKind (path) == DroppedFileKind::overlayImage && placeOverlayImage (juce::File (path)))
            return;

    // 4. audio goes to the scan set-up while the roll has a scan-layer list
    if (scanLayers != nullptr)
    {
        const auto audio = firstOf ([] (const juce::String& p) { return droppedFileKind (p) == DroppedFileKind::audio; });
        if (audio.isNotEmpty())
        {
            openInlineNumberEditor (audio);
            return;
        }
    }

    // 5. notes
    const auto notesPath = firstOf ([] (const juce::String& p) {
        const auto k = droppedFileKind (p);
        return k == DroppedFileKind::midi || k == DroppedFileKind::mpe;
    });
    if (notesPath.isNotEmpty())
        dropNotesFile (juce::File (notesPath), point, previewed, previewBeat, previewShift);
}

// Returns false before any overlay field is touched, so a file that fails to load leaves the
// current overlay in place and dropFiles can try the next path.
bool PianoRollEditor::placeOverlayImage (const juce::File& file)
{
    std::vector<RollFileDropState::Frame> frames;
    if (file.getFileExtension().equalsIgnoreCase (".gif"))
    {
        juce::MemoryBlock bytes;
        std::vector<GifFrame> decoded;
        // All three conditions must hold for an animation. A GIF that cannot be read or decoded,
        // or has a single frame, leaves frames empty and is loaded as a still image below.
        if (platform::readOutsideFile (file, kMaxOutsideImageFileBytes, bytes).ok()
            && decodeDroppedImageForTrace (decoded, bytes.getData(), bytes.getSize())
            && decoded.size() >= 2)
            for (const auto& f : decoded)
                frames.push_back ({ imageOfGifCanvas (f.image), f.delayMs });
    }
    // Taken before frames is moved away. Copying a juce::Image shares its pixels, so the overlay
    // and the first frame do not hold the picture twice.
    juce::Image image = frames.empty() ? loadOutsideImage (file) : frames.front().image;
    if (! image.isValid())
        return false;

    // For a still image this stores an empty list, which also removes the frames of an earlier
    // GIF. The index and clock restart with it so that they never refer to the old list.
    fileDrop.overlayFrames = std::move (frames);
    fileDrop.overlayFrameIndex = 0;
    fileDrop.overlayFrameElapsedMs = 0.0;
    fileDrop.overlayPlaybackStartMs = juce::Time::getMillisecondCounter();
    overlayPicture.image = image;
    // The picture goes to the start of the view at note 60, wherever the pointer was. The current
    // zoom is stored with it as the reference.
    overlayPicture.beat = viewStartBeat;
    overlayPicture.note = 60.0;
    overlayPicture.scaleX = overlayPicture.scaleY = 1.0f;
    overlayPicture.opacity = 0.5f;
    overlayPicture.refZoomX = zoomX;
    overlayPicture.refZoomY = zoomY;
    overlayVisible = true;
    return true;
}

// Reads the notes in full here, as the preview held only their shapes. With no notes or no
// sequence it returns before an undo entry is pushed.
void PianoRollEditor::dropNotesFile (const juce::File& file, juce::Point<int> point, bool previewed, double previewBeat,
                                     int previewShift)
{
    const auto dropped = readDroppedNotes (file);
    if (dropped.notes.empty() || sequence == nullptr)
        return;

    // Needed again because these notes still have the file's own start times; the preview's
    // shifted copy is already gone.
    double earliest = dropped.notes.front().start;
    for (const auto& n : dropped.notes)
        earliest = std::min (earliest, n.start);
    // Without a preview the placement is worked out now from the drop point. placeFileDrop writes
    // into the canvas, so the result is copied out and the pitch shift set back to 0, as
    // filesDropped leaves it.
    if (! previewed)
    {
        placeFileDrop (point, lowestNote (dropped.notes));
        previewBeat = canvas.fileDragBeat;
        previewShift = canvas.fileDragPitch;
        canvas.fileDragPitch = 0;
    }

    // Pushed once, before the first note is added, so a single undo removes the whole import.
    sequence->pushUndo();
    sequence->beginUpdate();
    for (auto n : dropped.notes)
    {
        // Keeps the spacing between notes: with the earliest at 4.0 and a drop at beat 16, a note
        // at 5.5 lands at 17.5.
        n.start += previewBeat - earliest;
        // Each note is limited on its own, so a chord near the edge can be squeezed: with a shift
        // of 24, note 110 would be 134 and becomes 127.
        n.nn = juce::jlimit (0, 127, n.nn + previewShift);
        sequence->addNoteCopy (std::move (n));
    }
    sequence->endUpdate();

    if (droppedFileKind (file.getFullPathName()) == DroppedFileKind::midi && dropped.expressiveCount >= 1)
        showHeaderTip (juce::String (dropped.notes.size()) + " notes imported, " + juce::String (dropped.expressiveCount)
                           + " with MPE expression",
                       "Pitch bend read at +/-" + juce::String (static_cast<int> (dropped.bendRange)) + " st");
}

} // namespace tq
