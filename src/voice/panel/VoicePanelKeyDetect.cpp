// The file view and key listening steps of the tick, DETECT and the key ranking.

#include "voice/panel/VoiceSettingsComponent.h"

#include "model/NoteSpelling.h"
#include "model/ScaleTable.h"
#include "voice/capture/InputRecorder.h"
#include "voice/files/VoiceFilePlayer.h"
#include "voice/panel/VoicePanelText.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// Feeds the panel's file view and works out a likely key from sung notes. While a melody is sung,
// tickKeyHistogram adds one count per tick to a twelve-slot pitch class histogram in keyDetect.
// toggleKeyListening clears that state when listening starts; when it stops, detectKey ranks all
// 24 major and minor keys and the best three go to the display as names. Separately, tickFileView
// copies the player's position into the display and rebuilds the waveform peaks only when the
// view, file length or width has changed.
void VoiceSettingsComponent::tickFileView()
{
    auto* player = host.getVoiceFilePlayer();
    if (player == nullptr)
        return;
    const auto length = player->getFileLength();
    // The floor of 32 keeps the peak count usable while waveformArea is empty, as layoutFrame
    // leaves it outside file mode.
    const int width = juce::jmax (layoutState.waveformArea.getWidth(), 32);
    auto& d = display;
    if (length > 0
        && (d.fileViewStart != fileView.peaksViewStart || d.fileViewEnd != fileView.peaksViewEnd
            || length != fileView.peaksFileLength || width != fileView.peaksWidth))
    {
        player->buildWaveformPeaks (d.fileViewStart, d.fileViewEnd, width, d.filePeaks);
        // These four values are the key of the peak cache. An input added to the peaks must be
        // stored here and compared above, or the view keeps showing old peaks.
        fileView.peaksViewStart = d.fileViewStart;
        fileView.peaksViewEnd = d.fileViewEnd;
        fileView.peaksFileLength = length;
        fileView.peaksWidth = width;
    }
    d.fileLength = length;
    d.filePlayPos = player->getFilePlayPos();
    repaint (layoutState.waveformArea.expanded (2));
    frame.filePlayButton.setGlyph (player->isFilePlaying() ? GlyphButton::pause : GlyphButton::play);
    const auto text = formatMinutesSeconds (player->getPlayedSeconds()) + " / " + formatMinutesSeconds (player->getFileSeconds())
                      + "  " + juce::File (player->getFileName()).getFileName();
    if (frame.fileNameLabel.getText() != text)
        frame.fileNameLabel.setText (text, juce::dontSendNotification);
    frame.printToNotesButton.setVisible (length > 0 && host.getInputRecorder().isSourceFile());
}

void VoiceSettingsComponent::tickKeyHistogram()
{
    const auto& tracker = host.getVoiceTracker();
    auto& k = keyDetect;
    const int id = tracker.activeNote.load();
    // The uncorrected target, less the transposition the tracker added.
    const float target = tracker.targetPitchOut.load();
    // With a target of 64, an octave shift of -1 and a semitone shift of 2, the tracker added -10,
    // so the sung pitch is 74 and counts as pitch class 2. Without this step a transposed voice
    // would give the transposed key.
    const float pitch = target - static_cast<float> (tracker.octaveShift.load() * 12 + tracker.semitoneShift.load());
    if (id != k.keyLastNoteId)
    {
        // The first tick of a new note only records its id, and the next one stops at the check
        // for two ticks. A note therefore adds to the histogram from the third tick that sees it,
        // which keeps very short notes out.
        k.keyLastNoteId = id;
        k.keyNoteTicks = 0;
        return;
    }
    if (id < 0)
        return;
    ++k.keyNoteTicks;
    if (k.keyNoteTicks < 2 || target < 0.0f || pitch <= 12.0f)
        return;
    const int pc = ((static_cast<int> (std::lround (pitch)) % 12) + 12) % 12;
    k.keyHistogram[static_cast<size_t> (pc)] += 1.0;
    // Equality, not at least, so a held note raises the note count once while its samples go on
    // adding up.
    if (k.keyNoteTicks == 2)
        ++k.keyNotesHeard;
    ++k.keySamples;
    if (k.keyFirstPitchClass < 0)
        k.keyFirstPitchClass = pc;
    k.keyLastPitchClass = pc;
    if (k.keySamples % 8 == 0)
        repaint (layoutState.detectedKeyArea);
}

void VoiceSettingsComponent::toggleKeyListening()
{
    auto& k = keyDetect;
    if (! keyListening)
    {
        keyListening = true;
        // startedInput remembers whether this listening run switched the tracker on. Stopping
        // switches it off only in that case, so a tracker that was already running stays on.
        k.startedInput = false;
        if (! host.isVoiceTrackerActive())
        {
            host.setVoiceTrackerActive (true);
            k.startedInput = true;
        }
        k.keyHistogram.fill (0.0);
        k.keySamples = k.keyNotesHeard = k.keyNoteTicks = 0;
        k.keyLastNoteId = k.keyFirstPitchClass = k.keyLastPitchClass = -1;
        k.keyCandidateCount = 0;
        display.keyCandidates.clear();
        tune.detectKeyButton.setButtonText ("LISTENING");
        host.showHeaderTip ("Key detect", "Sing a melody - a phrase or two is plenty.");
    }
    else
    {
        keyListening = false;
        tune.detectKeyButton.setButtonText ("DETECT");
        if (k.startedInput)
        {
            k.startedInput = false;
            host.setVoiceTrackerActive (false);
        }
        // detectKey sets the candidate count itself, so the check for too few notes has to come
        // after it in order to withdraw the ranking.
        detectKey();
        if (k.keyNotesHeard < 4)
        {
            k.keyCandidateCount = 0;
            host.showHeaderTip ("Not enough to go on",
                                k.keyNotesHeard > 0 ? "Only " + juce::String (k.keyNotesHeard)
                                                          + " notes heard. Sing a phrase or two so the key has something to stand on."
                                                    : juce::String ("No sung notes were heard - check the mic and try again."));
        }
        display.keyCandidates.clear();
        for (int i = 0; i < k.keyCandidateCount; ++i)
            display.keyCandidates.add (keyCandidateName (i));
    }
    display.keyListening = keyListening;
    display.keyNotesHeard = k.keyNotesHeard;
    applyMonitorToggles();
    repaint();
}

void VoiceSettingsComponent::detectKey()
{
    static constexpr double major[12] = { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
    static constexpr double minor[12] = { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };
    auto& k = keyDetect;
    k.keyCandidateCount = 0;
    double sum = 0.0;
    for (auto v : k.keyHistogram)
        sum += v;
    // An empty histogram leaves no candidates, and returning here also avoids dividing by zero
    // below.
    if (sum < 1.0)
        return;
    // Dividing by the sum makes the shares add up to 1, so their mean is exactly 1/12, the value
    // subtracted in the deviation and correlation below.
    std::array<double, 12> h {};
    double hDev = 0.0;
    for (size_t i = 0; i < 12; ++i)
        h[i] = k.keyHistogram[i] / sum;
    for (auto v : h)
        hDev += (v - 1.0 / 12.0) * (v - 1.0 / 12.0);

    struct Record
    {
        double score;
        int root, scaleId;
    };
    std::vector<Record> records;
    for (const auto* profile : { major, minor })
    {
        double mean = 0.0, pDev = 0.0;
        for (int i = 0; i < 12; ++i)
            mean += profile[i] / 12.0;
        for (int i = 0; i < 12; ++i)
            pDev += (profile[i] - mean) * (profile[i] - mean);
        // A histogram with all twelve slots equal has no deviation. The floor then turns 0/0 into
        // a score of 0.
        const double denominator = juce::jmax (std::sqrt (pDev) * std::sqrt (hDev), 1.0e-9);
        for (int r = 0; r < 12; ++r)
        {
            double num = 0.0;
            // Entry i of a profile is the weight of the note i semitones above the root, so the
            // histogram is read rotated: for root 7, entry 5 meets pitch class 0.
            for (int i = 0; i < 12; ++i)
                num += (profile[i] - mean) * (h[static_cast<size_t> ((r + i) % 12)] - 1.0 / 12.0);
            // The correlation is at most 1. A root that both opens and closes the melody gains
            // 0.15, enough to decide between keys that share most of their notes.
            double score = num / denominator;
            if (r == k.keyFirstPitchClass)
                score += 0.06;
            if (r == k.keyLastPitchClass)
                score += 0.09;
            // The pointer comparison tells which table is in use. The ids 2 and 3 must match the
            // test for minor in keyCandidateName.
            records.push_back ({ score, r, profile == major ? 2 : 3 });
        }
    }
    // Stable, so equal scores keep the order of insertion: major before minor, then the lower
    // root.
    std::stable_sort (records.begin(), records.end(), [] (const Record& a, const Record& b) { return a.score > b.score; });
    for (size_t i = 0; i < 3; ++i)
        k.keyCandidates[i] = { records[i].root, records[i].scaleId, static_cast<float> (records[i].score) };
    k.keyCandidateCount = 3;
}

juce::String VoiceSettingsComponent::keyCandidateName (int index) const
{
    const auto& k = keyDetect;
    // Valid indices end at keyCandidateCount, not at the array size, since entries of an earlier
    // ranking stay in the array after the count is set to 0.
    if (index < 0 || index >= k.keyCandidateCount)
        return {};
    const auto& c = k.keyCandidates[static_cast<size_t> (index)];
    if (c.root < 0)
        return {};
    const bool isMinor = c.scaleId == 3;
    const bool flats = prefersFlatSpelling (c.root, static_cast<std::uint16_t> (isMinor ? 1453 : 2741));
    return juce::String (spellNoteName (c.root, flats)) + (isMinor ? " minor" : " major");
}

int VoiceSettingsComponent::getSelectedTrigger() const noexcept
{
    if (triggers.empty())
        return -1;
    // The stored selection may lie past the end of the list. With 3 triggers and a stored 5 this
    // returns 2, and selectedTrigger itself is left as it is.
    return juce::jlimit (0, static_cast<int> (triggers.size()) - 1, selectedTrigger);
}

} // namespace tq
