#pragma once

// An editor over a standalone processor with one note, a private folder for sketch files, the
// settings it changes put back, and the message boxes captured.

#include "editor/core/EditorFixture.h"

#include "ui/ConfirmDialog.h"
#include "model/SketchContainer.h"

#include <vector>

namespace tq::test
{

class SketchFileTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedSketchDir = s.lastSketchDirectory;
        savedBrowseDir = s.lastBrowseDirectory;
        savedAutosave = { s.autosaveEnabled, s.autosaveNextToSketch, s.autosaveIntervalMin, s.autosaveKeep };
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sketches-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory().wasOk());
        freshEditor (juce::AudioProcessor::wrapperType_Standalone);
    }

    // A new processor of the build with note 60 and its editor, the boxes captured.
    void freshEditor (juce::AudioProcessor::WrapperType type)
    {
        makeProcessor (type);
        openEditor();
        warnings.clear();
        infos.clear();
        editor->showWarningBox = [this] (const juce::String& title, const juce::String& text) { warnings.push_back (title + "|" + text); };
        editor->sketchHooks.showInfoBox = [this] (const juce::String& title, const juce::String& text) { infos.push_back (title + "|" + text); };
        editor->sketchHooks.launchChooser = [this] (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                                    bool saving, std::function<void (const juce::File&)> done) {
            choosers.push_back ({ title, start, patterns, saving, std::move (done) });
        };
        choosers.clear();
        processor->mainSequence.addNote (60, 0.0, 1.0);
    }

    // A chooser the editor launched; `done` answers it.
    struct Chooser
    {
        juce::String title;
        juce::File start;
        juce::String patterns;
        bool saving = false;
        std::function<void (const juce::File&)> done;
    };
    std::vector<Chooser> choosers;

    void TearDown() override
    {
        folder.deleteRecursively();
        auto& s = AppSettings::getInstance();
        s.lastSketchDirectory = savedSketchDir;
        s.lastBrowseDirectory = savedBrowseDir;
        s.autosaveEnabled = savedAutosave.enabled;
        s.autosaveNextToSketch = savedAutosave.nextToSketch;
        s.autosaveIntervalMin = savedAutosave.interval;
        s.autosaveKeep = savedAutosave.keep;
        EditorTest::TearDown();
    }

    // Save As of the file as a user who answers the question about replacing it with yes.
    void saveAsReplacing (const juce::File& chosen)
    {
        editor->onSaveSketchAsChosen (chosen);
        if (auto* q = question())
            q->onResult (true);
    }

    int temporaries() const { return static_cast<int> (folder.findChildFiles (juce::File::findFiles, true, "*.tmp-*").size()); }
    ConfirmDialog* question() const { return dynamic_cast<ConfirmDialog*> (editor->confirmDialog.get()); }
    std::int64_t version() const { return processor->mainSequence.getRevision(); }

    // The sketch document of a written file (null when it is not one).
    static std::unique_ptr<juce::XmlElement> readSketch (const juce::File& f)
    {
        juce::MemoryBlock bytes;
        if (! f.loadFileAsData (bytes))
            return nullptr;
        return readSketchContainerXml (bytes.getData(), bytes.getSize());
    }

    juce::File folder;
    std::vector<juce::String> warnings, infos;

private:
    juce::String savedSketchDir, savedBrowseDir;
    struct
    {
        bool enabled = true, nextToSketch = false;
        int interval = 2, keep = 10;
    } savedAutosave;
};

} // namespace tq::test
