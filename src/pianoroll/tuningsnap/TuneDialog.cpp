/*
 * Draws and runs the dialog that picks a tuning, a root and a reference frequency, and lists what
 * they do to the notes it was given. Built-in and user tunings are merged into one list, and the
 * tabs, rows and selection all refer to it by index, so a change to the library renumbers them. A
 * change of tuning, root, reference or notes goes through rebuildNoteList, which writes the text
 * again from scratch. The selected tuning also decides which root controls exist, so a new
 * selection needs resized as well as a repaint. Painting and mouse handling share the rectangles
 * that resized stores, which keeps clicks in line with the picture.
 */
#include "pianoroll/tuningsnap/TuneDialog.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/ConfirmDialog.h"
#include "ui/RollUtilities.h"
#include "tuning/NoteCoverage.h"
#include "tuning/Retuning.h"
#include "tuning/ScalaReport.h"
#include "tuning/TuningLibrary.h"
#include "model/xml/XmlValues.h"

#include <algorithm>

namespace tq
{
namespace
{

// Unscaled: users multiply it by the UI scale factor, either directly or through the u helper in
// resized.
constexpr float kMargin = 12.0f;
// Indexed by pitch class, 0 for C to 11 for B. The root box uses index + 1 as its item id, because
// a JUCE combo box keeps id 0 for "nothing selected".
const char* const kRootNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

juce::Colour accentAt (juce::uint8 alpha) { return getTheme().getAccentColour().withAlpha (alpha); }

void styleLabel (juce::Label& l, const juce::String& text)
{
    l.setText (text, juce::dontSendNotification);
    l.setFont (makeSairaRegularFont (13.0f));
    l.setColour (juce::Label::textColourId, juce::Colour (0xffcbd5e1));
}

void styleDarkEditor (juce::TextEditor& e)
{
    e.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff1e293b));
    e.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    e.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff475569));
}

// One moment to report when some note has PP entries: a whole note without entries, or a single
// entry of a note that has them. The note pointer leads into the dialog's notes vector, so an
// Event must not outlive a change to that vector; rebuildNoteList keeps its events local. The
// pitch is nn plus the rounded p of the entry, so nn 60 with p 1.6 gives 62.
struct Event
{
    double beat;
    const NoteData* note;
    int point;
    int pitch;
};

} // namespace

TuneDialog::TuneDialog()
{
    // Both lists must be filled before rebuildCategories, which merges them and selects index 0 if
    // there is anything to select. Tabs are sorted by name, so tuning 0 need not be on the first
    // tab.
    builtInTunings = TuningLibrary::buildPresets();
    userTunings = TuningLibrary::loadUserTunings();
    rebuildCategories();
    // Open on the tab that holds the chosen tuning, so that what Apply uses is shown.
    if (selectedTuning >= 0 && selectedTuning < static_cast<int> (allTunings.size()))
        selectedCategory = std::max (0, categories.indexOf (allTunings[static_cast<size_t> (selectedTuning)].category));
    autoRoot = true;

    styleLabel (rootLabel, "Root");
    for (int i = 0; i < 12; ++i)
        rootBox.addItem (kRootNames[i], i + 1);
    // The notification is asynchronous, so it arrives after the constructor has returned, by which
    // time onChange below is in place.
    rootBox.setSelectedId (1, juce::sendNotificationAsync);
    rootBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff1e293b));
    rootBox.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    rootBox.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff475569));
    rootBox.onChange = [this] { rebuildNoteList(); };
    styleLabel (refLabel, "Ref:");
    referenceField.setText ("440.0", false);
    referenceField.setFont (makeSairaRegularFont (13.0f));
    referenceField.setJustification (juce::Justification::centred);
    styleDarkEditor (referenceField);
    referenceField.setColour (juce::TextEditor::focusedOutlineColourId, getTheme().getAccentColour());
    referenceField.setInputRestrictions (6, "0123456789.");
    // Return commits and then gives up the focus, which commits again through onFocusLost. The
    // second pass reads the text already rewritten to one decimal, so 432.12 typed here ends as a
    // reference of 432.1.
    referenceField.onReturnKey = [this]
    {
        commitReferenceHz();
        referenceField.giveAwayKeyboardFocus();
    };
    referenceField.onFocusLost = [this] { commitReferenceHz(); };
    noteList.setReadOnly (true);
    noteList.setMultiLine (true, true);
    noteList.setScrollbarsShown (true);
    noteList.setFont (makeSairaRegularFont (12.0f));
    noteList.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0d1117));
    noteList.setColour (juce::TextEditor::textColourId, juce::Colour (0xffe2e8f0));
    noteList.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff334155));
    applyButton.setText ("Apply Tuning");
    applyButton.setAccentColour (getTheme().getAccentColour());
    applyButton.onClick = [this]
    {
        if (onApply)
            onApply();
    };
    cancelButton.setText ("Cancel");
    cancelButton.setAccentColour (juce::Colour (0xffef4444));
    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
    };
    // This makes all seven children visible, including the root label and box. The next resized
    // call then hides those two where the chosen tuning or the Auto switch calls for it.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &rootLabel, &refLabel, &rootBox, &noteList,
                                                                          &referenceField, &applyButton, &cancelButton })
        addAndMakeVisible (c);
}

TuneDialog::~TuneDialog() = default;

// Built-in tunings come first, so an index of builtInTunings.size() or more is a user tuning. With
// 40 built-ins, the first user tuning has index 40. Indices and references taken before this call
// no longer hold afterwards, and the selection falls back to 0, so a caller that wants another
// tuning must select it again.
void TuneDialog::rebuildCategories()
{
    allTunings = builtInTunings;
    allTunings.insert (allTunings.end(), userTunings.begin(), userTunings.end());
    categories.clear();
    for (const auto& t : allTunings)
        categories.addIfNotAlreadyThere (t.category);
    std::sort (categories.begin(), categories.end(), [] (const juce::String& a, const juce::String& b)
               { return a.compare (b) < 0; });
    // One bucket per category, in tab order, so the sort has to come first. The indexOf below
    // finds a match each time, because the categories were collected from these same tunings. Each
    // preset keeps its index in the merged list, as its position within a tab says nothing about
    // that.
    presetsByCategory.assign (static_cast<size_t> (categories.size()), {});
    for (size_t i = 0; i < allTunings.size(); ++i)
        presetsByCategory[static_cast<size_t> (categories.indexOf (allTunings[i].category))].push_back (
            { allTunings[i].name, static_cast<int> (i) });
    if (! allTunings.empty())
        selectedTuning = 0;
}

// Returns a reference, hence the static empty list for a tab index out of range. The reference
// into presetsByCategory lasts only until the next rebuildCategories, so fetch it again after the
// library changes.
const std::vector<TuneDialog::Preset>& TuneDialog::currentPresets() const
{
    static const std::vector<Preset> none;
    if (selectedCategory < 0 || selectedCategory >= static_cast<int> (presetsByCategory.size()))
        return none;
    return presetsByCategory[static_cast<size_t> (selectedCategory)];
}

// Hands out a copy, which stays valid when the library is reloaded. With no valid selection it is
// a default-constructed Tuning.
Tuning TuneDialog::getChosenTuning() const
{
    if (selectedTuning < 0 || selectedTuning >= static_cast<int> (allTunings.size()))
        return {};
    return allTunings[static_cast<size_t> (selectedTuning)];
}

bool TuneDialog::chosenRootDependent() const
{
    return selectedTuning >= 0 && selectedTuning < static_cast<int> (allTunings.size())
        && allTunings[static_cast<size_t> (selectedTuning)].rootDependent;
}

// Sorting by nn puts the lowest note first, and that note sets the root box: nn 64 gives 64 mod 12
// = 4, id 5, "E". The box is changed without a notification because the list is rebuilt directly
// below. An empty selection leaves the root as it was.
void TuneDialog::setNotes (const std::vector<NoteData>& given)
{
    notes = given;
    std::stable_sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.nn < b.nn; });
    if (! notes.empty())
        rootBox.setSelectedId (floorMod (notes.front().nn, 12) + 1, juce::dontSendNotification);
    rebuildNoteList();
}

// Picks one of three listings. Automatic roots need the Auto switch, a root-dependent tuning and
// at least two notes; otherwise the single root from getRoot serves all lines. With automatic
// roots, notes are listed one line each at their start, unless one of them has PP entries, in
// which case the listing goes by moments in time. Without a valid tuning the old text stays.
void TuneDialog::rebuildNoteList()
{
    if (selectedTuning < 0 || selectedTuning >= static_cast<int> (allTunings.size()))
        return;
    const auto& t = allTunings[static_cast<size_t> (selectedTuning)];
    const bool curved = std::any_of (notes.begin(), notes.end(), [] (const NoteData& n) { return ! n.PP.empty(); });
    const bool automatic = autoRoot && t.rootDependent && notes.size() >= 2;
    juce::String text;
    if (automatic && curved)
    {
        std::vector<Event> events;
        for (const auto& n : notes)
        {
            // A note without entries still needs one event at its start, or it would be missing
            // from the listing. A note with entries gets one event for each of them instead.
            if (n.PP.empty())
                events.push_back ({ n.start, &n, -1, n.nn });
            for (size_t i = 0; i < n.PP.size(); ++i)
                events.push_back ({ coverage::pointBeat (n, n.PP[i]), &n, static_cast<int> (i),
                                    n.nn + static_cast<int> (std::lround (n.PP[i].p)) });
        }
        std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b)
                          {
                              if (std::abs (a.beat - b.beat) > 0.01)
                                  return a.beat < b.beat;
                              return a.pitch < b.pitch;
                          });
        // Starts far from the beat of a real note, so the first event opens a heading. After that
        // a new heading needs a distance of more than 0.01 beat from the last one: events at 2.0
        // and 2.005 share a heading, while one at 2.02 gets its own.
        double heading = -999.0;
        for (const auto& e : events)
        {
            const bool atEnd = coverage::isEndOf (*e.note, e.beat);
            const int root = findNoteAtBeat (notes, e.beat, e.note->id, 0.0, atEnd);
            if (std::abs (e.beat - heading) > 0.01)
            {
                text << juce::String::fromUTF8 ("\xe2\x94\x80\xe2\x94\x80") << " Beat " << juce::String (e.beat, 1)
                     << ": Root " << kRootNames[floorMod (root, 12)] << " " << juce::String::fromUTF8 ("\xe2\x94\x80\xe2\x94\x80")
                     << "\n";
                heading = e.beat;
            }
            text << formatNoteRetuneLine (*e.note, t, root, referenceHz, e.pitch) << "\n";
        }
    }
    else if (automatic)
    {
        for (const auto& n : notes)
            text << formatNoteRetuneLine (n, t, findNoteAtBeat (notes, n.start, n.id, 0.0, false), referenceHz, -1) << "\n";
    }
    else
    {
        for (const auto& n : notes)
            text << formatNoteRetuneLine (n, t, getRoot(), referenceHz, -1) << "\n";
    }
    noteList.setText (text, false);
}

// Brings the typed value into 200 to 600 Hz and writes it back, so the field shows the limit when
// it was exceeded: 4400 becomes 600.0. Setting the text sends no change message.
void TuneDialog::commitReferenceHz()
{
    const double x = std::clamp (xmlvalues::parseDouble (referenceField.getText(), xmlvalues::NonFinite::kept), 200.0, 600.0);
    referenceHz = x;
    referenceField.setText (juce::String (x, 1), false);
    rebuildNoteList();
    repaint();
}

// ---- import and deletion ----

void TuneDialog::importScalaFile()
{
    // The chooser is a member because launchAsync returns at once and the chooser has to live
    // until the user answers. The dialog may be gone by then, which the SafePointer in the
    // callback detects.
    importChooser = std::make_unique<tq::ScaledFileChooser> ("Import Scala Tuning File", juce::File(), "*.scl", true);
    juce::Component::SafePointer<TuneDialog> safe (this);
    importChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [safe] (const juce::FileChooser& fc)
                                {
                                    if (safe != nullptr)
                                        safe->importChosenFile (fc.getResult());
                                });
}

// Reads the user tunings again from the library, so the lists follow what is stored. The selection
// is back at 0 after this, and the tab moves to the custom one if there is one, so both callers
// choose their tuning afterwards.
void TuneDialog::afterLibraryChange()
{
    userTunings = TuningLibrary::loadUserTunings();
    rebuildCategories();
    if (const int custom = customTab(); custom >= 0)
        selectedCategory = custom;
}

void TuneDialog::importChosenFile (const juce::File& file)
{
    // A cancelled chooser returns an empty File and ends here without a message.
    if (file == juce::File() || ! file.existsAsFile())
        return;
    ScalaReport report;
    const auto t = Tuning::fromScalaFile (file, &report);
    // A file turned down whole is said and stored as nothing, not as an empty tuning.
    if (report.refused)
    {
        noteList.setText ("Not a readable Scala file: " + file.getFileName() + " (" + report.problem + ")\n", false);
        repaint();
        return;
    }
    const auto written = TuningLibrary::writeTuningFile (t);
    afterLibraryChange();
    // The imported tuning is chosen by the file written, whatever other tuning shares its name.
    for (size_t i = builtInTunings.size(); i < allTunings.size(); ++i)
        if (written.written && allTunings[i].userFile == written.file)
            selectedTuning = static_cast<int> (i);
    rebuildNoteList();
    // Has to follow rebuildNoteList, which would overwrite the message with the note listing. The
    // message then stays until the next rebuild.
    if (! written.written)
        noteList.setText ("Couldn't save tuning " + t.name + "\n", false);
    resized();
    repaint();
}

// Asks first and deletes only on yes, through the askDelete hook if one is set and otherwise
// through a dialog laid over this one. Built-in tunings and indices out of range are ignored.
void TuneDialog::confirmDeleteUserTuning (int index)
{
    if (index < 0 || index >= static_cast<int> (allTunings.size()) || allTunings[static_cast<size_t> (index)].isBuiltIn)
        return;
    const auto name = allTunings[static_cast<size_t> (index)].name;
    juce::Component::SafePointer<TuneDialog> safe (this);
    // The answer can come much later, when this dialog is gone or the list has been renumbered. It
    // therefore carries the name along with the index and deletes only if that index still holds a
    // tuning of that name.
    const auto answer = [safe, index, name] (bool yes)
    {
        if (safe == nullptr)
            return;
        // This runs inside the question's own onResult callback, so the question is passed on for
        // later deletion; destroying it here would free the object whose callback is still
        // running.
        removeAndDeleteChildLater (*safe, safe->deleteQuestion);
        if (yes && index < static_cast<int> (safe->allTunings.size())
            && safe->allTunings[static_cast<size_t> (index)].name == name)
            safe->deleteUserTuning (index);
    };
    if (askDelete)
    {
        askDelete (name, answer);
        return;
    }
    auto question = std::make_unique<ConfirmDialog> ("Delete tuning", "Delete the tuning \"" + name + "\" and its file?",
                                                     "Delete", true);
    question->onResult = answer;
    question->setBounds (getLocalBounds());
    addAndMakeVisible (*question);
    // An earlier question that is still open is taken away before the member receives the new one,
    // so the assignment does not have to destroy it on the spot.
    removeAndDeleteChildLater (*this, deleteQuestion);
    deleteQuestion = std::move (question);
}

void TuneDialog::deleteUserTuning (int index)
{
    if (index < 0 || index >= static_cast<int> (allTunings.size()) || allTunings[static_cast<size_t> (index)].isBuiltIn)
        return;
    TuningLibrary::deleteUserTuning (allTunings[static_cast<size_t> (index)]);
    // From here on the index and any reference to the deleted tuning are stale. The selection
    // becomes the first row of the tab now shown, or 0 if that tab is empty, and the scroll
    // returns to the top because the list may have become shorter.
    afterLibraryChange();
    const auto& presets = currentPresets();
    selectedTuning = presets.empty() ? 0 : presets.front().index;
    scrollOffset = 0.0f;
    rebuildNoteList();
    resized();
    repaint();
}

// ---- layout ----

juce::Rectangle<float> TuneDialog::tabBounds (int tab) const
{
    const float s = getUiScaleFactor();
    // Tabs stand side by side with a gap of 4. At scale 1 with widths 50 and 60, they start at 12,
    // then 12 + 50 + 4 = 66, then 130. A tab without a measured width gets width 0 and so cannot
    // be hit.
    float x = kMargin * s;
    for (int i = 0; i < tab && i < static_cast<int> (tabWidths.size()); ++i)
        x += tabWidths[static_cast<size_t> (i)] + 4.0f * s;
    const float w = tab < static_cast<int> (tabWidths.size()) ? tabWidths[static_cast<size_t> (tab)] : 0.0f;
    return { x, static_cast<float> (tabRowY), w, 22.0f * s };
}

// Serves both paint and mouseDown, with the scroll already applied. At scale 1, a list top of 76
// and a scroll of 30, row 2 starts at 76 + 2 - 30 + 48 = 96. The row height is cut to whole
// pixels, and mouseWheelMove repeats that rounding for its limit, so change the two together.
juce::Rectangle<float> TuneDialog::presetRowBounds (int row) const
{
    const float s = getUiScaleFactor();
    const float h = static_cast<float> (static_cast<int> (24.0f * s));
    const auto list = presetList.toFloat();
    return { list.getX() + 2.0f, list.getY() + 2.0f - scrollOffset + row * h, list.getWidth() - 4.0f, h };
}

// Works from the top down, each row placed from the one above, while the button row hangs from the
// bottom edge and the note list takes what lies between. At scale 1 the preset list spans 76 to
// 166, the root row starts at 178 and the note list at 216. It reads the selection and the Auto
// switch, so it must run again when either changes, not just on a new size.
void TuneDialog::resized()
{
    const float s = getUiScaleFactor();
    const auto u = [s] (float v) { return static_cast<int> (v * s); };
    const int W = getWidth(), H = getHeight(), m = u (kMargin);
    tabRowY = u (48.0f);
    tabWidths.clear();
    const auto tabFont = makeSairaRegularFont (12.0f);
    for (const auto& c : categories)
        tabWidths.push_back (tabFont.getStringWidthFloat (c) + 16.0f * s);
    presetListTop = u (76.0f);
    presetList = { m, presetListTop, W - 2 * m, u (90.0f) };
    separator1Y = presetList.getBottom() + u (4.0f);
    rootRowY = separator1Y + u (8.0f);
    const bool dependent = chosenRootDependent();
    const int R = rootRowY;
    rootLabel.setVisible (dependent);
    rootLabel.setBounds (m, R, u (36.0f), u (26.0f));
    autoToggle = { static_cast<float> (m + u (38.0f)), static_cast<float> (R), 50.0f * s, 22.0f * s };
    rootBox.setVisible (dependent && ! autoRoot);
    rootBox.setBounds (m + u (38.0f) + u (54.0f), R, u (70.0f), u (26.0f));
    // The reference field moves left into the space that hidden root controls leave. At scale 1 it
    // starts at 12 for a tuning without a root, at 106 beside the Auto switch alone, and at 178
    // when the root box, which ends at 174, is shown too.
    const int F = ! dependent ? m : autoRoot ? m + u (38.0f) + u (56.0f) : m + u (38.0f) + u (74.0f) + u (54.0f);
    refLabel.setBounds (F, R, u (30.0f), u (26.0f));
    referenceField.setBounds (F + u (32.0f), R + u (2.0f), u (58.0f), u (26.0f) - u (4.0f));
    separator2Y = R + u (26.0f) + u (6.0f);
    buttonRowY = H - u (14.0f) - u (32.0f);
    const int listTop = separator2Y + u (6.0f);
    // In a dialog too short for all rows the height would turn negative, so it stops at 0.
    noteList.setBounds (m, listTop, W - 2 * m, std::max (0, buttonRowY - u (8.0f) - listTop));
    const float importWidth = std::max (makeSairaSemiBoldFont (12.0f).getStringWidthFloat ("Import .scl") + 20.0f * s, 90.0f * s);
    importButton = { static_cast<float> (m), static_cast<float> (buttonRowY + u (32.0f - 26.0f) / 2), importWidth, 26.0f * s };
    applyButton.setBounds (W - 2 * u (100.0f) - u (6.0f) - m, buttonRowY, u (100.0f), u (32.0f));
    cancelButton.setBounds (W - u (100.0f) - m, buttonRowY, u (100.0f), u (32.0f));
}

// ---- painting ----

void TuneDialog::paint (juce::Graphics& g)
{
    const float s = getUiScaleFactor();
    const auto accent = getTheme().getAccentColour();
    const float W = static_cast<float> (getWidth()), m = kMargin * s;
    g.setColour (juce::Colour (0xf0101828));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 6.0f, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (makeSairaSemiBoldFont (18.0f));
    g.drawText ("Tune Points", juce::Rectangle<float> (m, 8.0f * s, W - 2.0f * m, 22.0f * s).toNearestInt(),
                juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0x40ffffff));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            g.fillEllipse (W - 36.0f * s + 8.0f * s * i, 12.0f * s + 6.0f * s * j, 3.0f * s, 3.0f * s);
    g.setColour (accent);
    g.setFont (makeSairaRegularFont (12.0f));
    g.drawText ("Apply microtonal tuning to selected notes",
                juce::Rectangle<float> (m, 30.0f * s, W - 2.0f * m, 16.0f * s).toNearestInt(), juce::Justification::centredLeft,
                true);

    for (int i = 0; i < categories.size(); ++i)
    {
        const auto r = tabBounds (i);
        const bool shown = i == selectedCategory;
        g.setColour (shown ? accentAt (0x40) : juce::Colour (0xff1e293b));
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (shown ? accent : juce::Colour (0xff475569));
        g.drawRoundedRectangle (r, 3.0f, shown ? 1.0f : 0.5f);
        g.setColour (shown ? juce::Colours::white : juce::Colour (0xffcbd5e1));
        g.drawText (categories[i], r.toNearestInt(), juce::Justification::centred, true);
    }

    const auto list = presetList.toFloat();
    g.setColour (juce::Colour (0xff0f172a));
    g.fillRoundedRectangle (list, 3.0f);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (list, 3.0f, 0.5f);
    const auto& presets = currentPresets();
    // customTab can be negative when there is no such tab, so the second test keeps a negative
    // selectedCategory from matching it.
    const bool custom = selectedCategory == customTab() && selectedCategory >= 0;
    if (presets.empty())
    {
        g.setColour (juce::Colour (0xff64748b));
        g.setFont (makeSairaRegularFont (10.0f));
        g.drawText (custom ? "No custom tunings. Import a .scl file below." : "No presets in this category.",
                    presetList, juce::Justification::centred, true);
    }
    else
    {
        // Rows scrolled halfway out would paint over the tabs and separators without the clip. The
        // saved state ends with this block, so the controls below are drawn unclipped.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (presetList);
        g.setFont (makeSairaRegularFont (12.0f));
        for (size_t j = 0; j < presets.size(); ++j)
        {
            const auto r = presetRowBounds (static_cast<int> (j));
            if (! r.intersects (list))
                continue;
            const bool selected = presets[j].index == selectedTuning;
            if (selected)
            {
                g.setColour (accentAt (0x33));
                g.fillRect (r);
                g.setColour (accent);
                g.drawRect (r, 0.5f);
            }
            else if (j % 2 == 1)
            {
                g.setColour (juce::Colour (0x08ffffff));
                g.fillRect (r);
            }
            g.setColour (selected ? juce::Colours::white : juce::Colour (0xffe2e8f0));
            g.drawText (presets[j].name, r.withTrimmedLeft (8.0f).withTrimmedRight (custom ? 26.0f : 8.0f).toNearestInt(),
                        juce::Justification::centredLeft, true);
            if (custom)
            {
                const juce::Point<float> c (r.getRight() - 13.0f, r.getCentreY());
                g.setColour (juce::Colour (0xff64748b));
                g.drawLine (c.x - 4.0f, c.y - 4.0f, c.x + 4.0f, c.y + 4.0f, 1.2f * s);
                g.drawLine (c.x - 4.0f, c.y + 4.0f, c.x + 4.0f, c.y - 4.0f, 1.2f * s);
            }
        }
    }

    if (chosenRootDependent())
    {
        g.setColour (autoRoot ? accentAt (0x40) : juce::Colour (0xff1e293b));
        g.fillRoundedRectangle (autoToggle, 3.0f);
        g.setColour (autoRoot ? accent : juce::Colour (0xff475569));
        g.drawRoundedRectangle (autoToggle, 3.0f, autoRoot ? 1.0f : 0.5f);
        g.setColour (autoRoot ? juce::Colours::white : juce::Colour (0xff94a3b8));
        g.setFont (makeSairaRegularFont (12.0f));
        g.drawText ("Auto", autoToggle.toNearestInt(), juce::Justification::centred, true);
    }
    for (const int y : { separator1Y, separator2Y })
    {
        if (y < 1)
            continue;
        g.setColour (accentAt (0x33));
        g.fillRect (m, static_cast<float> (y), W - 2.0f * m, 1.0f);
        g.fillRect (m, static_cast<float> (y + static_cast<int> (2.0f * s)), W - 2.0f * m, 1.0f);
    }
    g.setColour (juce::Colour (0xff1e293b));
    g.fillRoundedRectangle (importButton, 3.0f);
    g.setColour (accentAt (0x99));
    g.drawRoundedRectangle (importButton, 3.0f, 1.0f);
    g.setColour (accent);
    g.setFont (makeSairaSemiBoldFont (12.0f));
    g.drawText ("Import .scl", importButton.toNearestInt(), juce::Justification::centred, true);
}

// ---- mouse ----

void TuneDialog::mouseDown (const juce::MouseEvent& e)
{
    // The areas are tested in a fixed order, and the first hit takes the click: title strip, tabs,
    // preset rows, Auto switch, import button. Buttons and editors are child components and
    // receive their own clicks.
    const auto p = e.position;
    draggingTitle = p.y < 34.0f;
    if (draggingTitle)
    {
        dragger.startDraggingComponent (this, e);
        return;
    }
    for (int i = 0; i < categories.size(); ++i)
    {
        if (tabBounds (i).contains (p))
        {
            selectedCategory = i;
            scrollOffset = 0.0f;
            // Changing tabs also selects that tab's first tuning, so the highlighted row is on the
            // tab in view. An empty tab keeps the previous selection.
            if (! currentPresets().empty())
                selectedTuning = currentPresets().front().index;
            rebuildNoteList();
            resized();
            repaint();
            return;
        }
    }
    if (presetList.toFloat().contains (p))
    {
        const auto& presets = currentPresets();
        const float s = getUiScaleFactor();
        for (size_t j = 0; j < presets.size(); ++j)
        {
            const auto r = presetRowBounds (static_cast<int> (j));
            if (! r.contains (p))
                continue;
            const juce::Rectangle<float> deleteBox (r.getRight() - 26.0f * s, r.getCentreY() - 13.0f * s, 26.0f * s, 26.0f * s);
            // On the custom tab, a right click anywhere in a row or a click in the square at its
            // right end asks about deletion and does not select the row.
            if (selectedCategory == customTab() && (e.mods.isRightButtonDown() || deleteBox.contains (p)))
            {
                confirmDeleteUserTuning (presets[j].index);
                // Leaving at once matters: askDelete may answer straight away, and the deletion
                // then rebuilds the vector that presets refers to.
                return;
            }
            selectedTuning = presets[j].index;
            rebuildNoteList();
            resized();
            repaint();
            return;
        }
    }
    if (chosenRootDependent() && autoToggle.contains (p))
    {
        autoRoot = ! autoRoot;
        // The root box appears or disappears with the switch and the reference field shifts, so
        // the layout has to be redone as well as the listing.
        resized();
        rebuildNoteList();
        repaint();
        return;
    }
    if (importButton.contains (p))
        importScalaFile();
}

void TuneDialog::mouseDrag (const juce::MouseEvent& e)
{
    if (draggingTitle)
        dragger.dragComponent (this, e, nullptr);
}

void TuneDialog::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    bool pointing = presetList.toFloat().contains (p) || importButton.contains (p)
                 || (chosenRootDependent() && autoToggle.contains (p));
    for (int i = 0; i < categories.size(); ++i)
        pointing = pointing || tabBounds (i).contains (p);
    // The title strip is tested first, as in mouseDown, so the cursor announces what a press would
    // do.
    setMouseCursor (p.y < 34.0f ? juce::MouseCursor::DraggingHandCursor
                    : pointing  ? juce::MouseCursor::PointingHandCursor
                                : juce::MouseCursor::NormalCursor);
}

void TuneDialog::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! presetList.toFloat().contains (e.position))
        return;
    const float s = getUiScaleFactor();
    // Turning the wheel up gives a positive delta and moves towards the top: 0.5 at scale 1 is 30
    // pixels.
    const float next = scrollOffset - wheel.deltaY * 60.0f * s;
    // The furthest scroll is the height of all rows minus the visible height, plus 4 for the
    // 2-pixel margins above and below. At scale 1, ten rows give 240 - 90 + 4 = 154; three rows
    // give -14, raised to 0, so a short list stays put.
    const float limit = std::max (0.0f, static_cast<float> (static_cast<int> (24.0f * s)) * static_cast<float> (currentPresets().size())
                                            - static_cast<float> (presetList.getHeight()) + 4.0f * s);
    scrollOffset = next < 0.0f ? 0.0f : std::min (next, limit);
    repaint();
}

} // namespace tq
