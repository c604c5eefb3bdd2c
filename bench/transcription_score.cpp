// Notes from audio files through the user's paths, for scripts/transcription_score.py: File >
// Scan Audio with the modal's defaults, EXTRACT with the native engine and Accept; the voice
// panel's FILE (a file dropped on it) and PRINT, with OUT at its default ("MPE - bends and
// curves") and on "Plain notes - no bends". Each file runs in a processor and editor of its own.
// One JSON object per file and path on standard output, the notes in seconds from the file's
// start.
//
// transcription_score [--rate HZ] [--scan] [--mpe] [--plain] FILE...   (every path when none is
// named; the voice window needs an X display)

#include "app/AppSettings.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "platform/AppFolders.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/scan/SpectralAnalyzer.h"
#include "voice/panel/VoicePanelState.h"
#include "voice/panel/VoiceSettingsComponent.h"

#include "../tests/support/ForgivingXErrors.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace tq;

bool settleUntil (const std::function<bool()>& done, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        if (done())
            return true;
    }
    return done();
}

juce::String quoted (const juce::String& s) { return juce::JSON::toString (juce::var (s)); }

// A processor at the capture rate and its editor, stopped between the paths' steps only by the
// message loop the steps turn.
struct Session
{
    std::unique_ptr<TonquillAudioProcessor> processor;
    std::unique_ptr<TonquillAudioProcessorEditor> editor;

    explicit Session (double rate)
    {
        processor = std::make_unique<TonquillAudioProcessor>();
        processor->prepareToPlay (rate, 512);
        editor.reset (dynamic_cast<TonquillAudioProcessorEditor*> (processor->createEditor()));
    }

    ~Session()
    {
        if (editor != nullptr)
            editor->voiceSettingsWindow.reset();
        editor.reset();
        processor->releaseResources();
        processor.reset();
    }

    double tempo() const
    {
        const double bpm = processor->tempoBpm.load();
        return bpm > 0.0 ? bpm : 120.0;
    }

    std::set<int> ids() const
    {
        std::set<int> out;
        for (const auto& n : processor->mainSequence.getNotes())
            out.insert (n.id);
        return out;
    }

    // The notes not in `before`, as JSON: onset, key and length in seconds from `originBeats`,
    // velocity and the pitch points (position, semitones).
    juce::String notesJson (const std::set<int>& before, double originBeats) const
    {
        auto notes = processor->mainSequence.getNotes();
        std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.start < b.start; });
        const double spb = 60.0 / tempo();
        juce::String s = "[";
        bool first = true;
        for (const auto& n : notes)
        {
            if (before.count (n.id) > 0)
                continue;
            s << (first ? "" : ",") << "{\"onset\":" << juce::String ((n.start - originBeats) * spb, 6) << ",\"key\":" << n.nn
              << ",\"length\":" << juce::String (n.len * spb, 6) << ",\"velocity\":" << n.vel << ",\"bends\":[";
            for (size_t k = 0; k < n.PP.size(); ++k)
                s << (k > 0 ? "," : "") << "[" << juce::String (n.PP[k].t, 6) << "," << juce::String (n.PP[k].p, 6) << "]";
            s << "]}";
            first = false;
        }
        return s + "]";
    }
};

// Scan Audio on the file with the modal's defaults (the whole file, a new layer), EXTRACT with
// the native engine, Accept.
juce::String scanPath (Session& s, const juce::File& wav, juce::String& error)
{
    auto& roll = s.editor->roll;
    roll.openInlineNumberEditor (wav.getFullPathName());
    if (! settleUntil ([&] { return roll.scanWaveform.durationSeconds > 0.0 || roll.scanWaveform.readFailed; }, 60000)
        || roll.scanWaveform.readFailed)
        return error = "the Scan Audio modal did not read the file", juce::String();
    roll.addSectionAsScanLayer (true);
    auto* analyzer = roll.getActiveSpectralAnalyzer();
    if (analyzer == nullptr)
        return error = "no scan layer", juce::String();
    if (! settleUntil ([&] { return ! analyzer->isLoading() && analyzer->getShownOrLatestAnalysis() != nullptr; }, 240000))
        return error = "the scan did not finish", juce::String();
    const auto before = s.ids();
    auto& x = roll.scanPreview;
    x.engine = 0;
    roll.startScanAnalysis();
    if (! settleUntil ([&] { return ! x.busy; }, 240000))
        return error = "EXTRACT did not finish", juce::String();
    roll.acceptExtractionPreview();
    return s.notesJson (before, 0.0);
}

// FILE + PRINT on the voice panel with OUT on plain notes or left at its default.
juce::String printPath (Session& s, const juce::File& wav, bool plain, juce::String& error)
{
    auto& e = *s.editor;
    e.showVoiceSettingsDialog();
    auto* panel = e.getVoicePanel();
    if (panel == nullptr)
        return error = "the voice window did not open", juce::String();
    panel->filesDropped ({ wav.getFullPathName() }, 20, 20);
    // the load, then its reading of the singer's range from the file, as a user waits for it
    const auto tip = [&] { return e.getVoicePanelState().messageTitle; };
    if (! settleUntil ([&] { return tip() == "Range set from file"; }, 120000))
        return error = "the file did not load: " + tip(), juce::String();
    if (plain)
    {
        panel->setVoiceTab (VoiceSettingsComponent::tabOut);
        panel->out.pitchOutputBox.setSelectedId (2, juce::sendNotificationSync);
        if (! e.getVoicePanelState().flatNotes)
            return error = "OUT did not take plain notes", juce::String();
    }
    const auto before = s.ids();
    const double playhead = s.processor->hostPosition.load();
    panel->frame.printToNotesButton.triggerClick();
    const auto banner = [&] { return e.roll.canvas.bannerTitle; };
    if (! settleUntil ([&] { return banner().contains ("note(s) printed from") || banner() == "Print produced nothing"; }, 240000))
        return error = "PRINT did not finish: " + banner(), juce::String();
    return s.notesJson (before, playhead);
}

} // namespace

int main (int argc, char** argv)
{
    double rate = 48000.0;
    std::vector<std::string> paths;
    std::vector<juce::File> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--rate" && i + 1 < argc)
            rate = std::atof (argv[++i]);
        else if (a == "--scan" || a == "--mpe" || a == "--plain")
            paths.push_back (a.substr (2));
        else
            files.push_back (juce::File (juce::File::getCurrentWorkingDirectory().getChildFile (a)));
    }
    if (paths.empty())
        paths = { "scan", "mpe", "plain" };
    if (files.empty() || ! (rate > 0.0))
    {
        std::cerr << "usage: transcription_score [--rate HZ] [--scan] [--mpe] [--plain] FILE...\n";
        return 2;
    }

    // the settings and folders of a user of its own
    juce::TemporaryFile home ("tq-transcription-score");
    home.getFile().createDirectory();
    const platform::ScopedFolderOverride appData { platform::UserFolder::applicationData, home.getFile() };
    int failures = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        const tq::test::ForgivingXErrors forgiving;
        for (const auto& wav : files)
            for (const auto& path : paths)
            {
                juce::String error, notes;
                {
                    Session s (rate);
                    notes = path == "scan" ? scanPath (s, wav, error) : printPath (s, wav, path == "plain", error);
                }
                std::cout << "{\"file\":" << quoted (wav.getFullPathName()) << ",\"path\":" << quoted (path);
                if (error.isNotEmpty())
                {
                    ++failures;
                    std::cout << ",\"error\":" << quoted (error) << "}" << std::endl;
                }
                else
                    std::cout << ",\"notes\":" << notes << "}" << std::endl;
            }
    }
    home.getFile().deleteRecursively();
    return failures == 0 ? 0 : 1;
}
