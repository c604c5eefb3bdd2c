// The editor's own start-up hooks (template items, the Bitwig hint, the synth tab's right
// click), the standalone window's options button, the once-only Bitwig hint and its
// scheduling rule, and the chosen overlay image.

#include "EditorFixture.h"
#include "editor/hosted/HostedViewTestSupport.h"

#include "editor/core/EditorStartup.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// The fixture opens a standalone editor, stops its ticking and gives each test a folder of its own
// for image files. The tests call the editor's hooks directly and then read the state these leave
// behind.
struct StartupTest : test::EditorTest
{
    // The hint's flag lives in the AppSettings singleton, which outlasts the editor, so its value
    // is kept here and put back in TearDown.
    bool savedTip = false;
    juce::File folder;

    void SetUp() override
    {
        EditorTest::SetUp();
        savedTip = AppSettings::getInstance().bitwigTipShown;
        // The fresh Uuid in the name keeps test runs that share the temp directory out of each
        // other's files.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("overlay-" + juce::Uuid().toString());
        folder.createDirectory();
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        openEditor().stopTicking();
    }

    void TearDown() override
    {
        AppSettings::getInstance().bitwigTipShown = savedTip;
        folder.deleteRecursively();
        EditorTest::TearDown();
    }

    // Writes a plain orange picture of w x h. The encoder comes from the format argument, not from
    // the name's extension, so the two have to be given to match. Names must differ within a test,
    // because FileOutputStream appends to a file that exists. The stream closes on return, so the
    // data is on disk before the caller imports the file.
    juce::File writeImage (const juce::String& name, juce::ImageFileFormat& format, int w, int h)
    {
        juce::Image image (juce::Image::RGB, w, h, true);
        image.clear (image.getBounds(), juce::Colours::orange);
        const auto file = folder.getChildFile (name);
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk());
        EXPECT_TRUE (format.writeImageToStream (image, out));
        return file;
    }
};

TEST_F (StartupTest, HooksAreFilledSoTheirControlsWork)
{
    // Comparing with nullptr asks whether a callback has been set; these hooks are not called
    // here.
    EXPECT_NE (editor->headerActions.chooseTemplateToOpen, nullptr);
    EXPECT_NE (editor->headerActions.chooseTemplateToSave, nullptr);
    EXPECT_TRUE (editor->collectFileMenuFacts().templates) << "the template items are enabled";
    EXPECT_NE (editor->onShowBitwigTip, nullptr);
    EXPECT_NE (editor->synthTabButton.onRightClick, nullptr);
}

TEST_F (StartupTest, BitwigHintIsShownOnceAndRemembered)
{
    // Cleared first, so that the true read after the call can only come from the hook.
    AppSettings::getInstance().bitwigTipShown = false;
    editor->onShowBitwigTip();
    EXPECT_TRUE (AppSettings::getInstance().bitwigTipShown);
    const auto& c = editor->roll.canvas;
    EXPECT_TRUE (c.bannerVisible);
    EXPECT_FLOAT_EQ (c.bannerAlpha, 1.0f);
    EXPECT_EQ (c.bannerTitle, "Driving Polymer or another Bitwig synth?");
    EXPECT_EQ (c.bannerText, "Turn on Per-note bends in MIDI Settings > MIDI OUT so each note bends there.");
}

TEST_F (StartupTest, TheStandaloneWindowsOptionsButtonIsHidden)
{
    // The same window is built for a standalone and for a VST3 processor, and the button may
    // disappear in the first case alone.
    for (const auto type : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        juce::Component window;
        // Two buttons share the text "Options" and one with another text stands before them, so
        // neither hiding the first child nor hiding every match would pass.
        juce::TextButton other ("Other"), options ("Options"), second ("Options");
        for (auto* b : { &other, &options, &second })
            window.addAndMakeVisible (b);
        makeProcessor (type);
        window.addAndMakeVisible (openEditor());
        const bool standalone = type == juce::AudioProcessor::wrapperType_Standalone;
        // The standalone wait ends as soon as the button is hidden, with 10000 as its limit. In
        // the VST3 pass there is no event to wait for, so the predicate stays false and the pump
        // runs its full 600, which gives an unwanted hiding time to show.
        if (standalone)
            EXPECT_TRUE (test::pumpUntil ([&] { return ! options.isVisible(); }, 10000));
        else
            test::pumpUntil ([] { return false; }, 600);
        EXPECT_EQ (options.isVisible(), ! standalone);
        EXPECT_TRUE (second.isVisible()) << "only the first one";
        EXPECT_TRUE (other.isVisible());
        // The editor goes while the window it is a child of still exists, and before the next pass
        // makes another processor.
        editor.reset();
    }
}

TEST (BitwigHintRule, OnlyTheClapBuildInBitwigBeforeTheHintAndWithoutNoteExpressions)
{
    struct Case
    {
        WrapperKind wrapper;
        bool bitwig, shown, expressions, scheduled;
    };
    // The first row meets every condition. Each later row changes exactly one input of it, so each
    // condition is shown to stop the hint by itself.
    const Case cases[] = {
        { WrapperKind::clap, true, false, false, true },
        { WrapperKind::clap, true, true, false, false },
        { WrapperKind::clap, true, false, true, false },
        { WrapperKind::clap, false, false, false, false },
        { WrapperKind::vst3, true, false, false, false },
        { WrapperKind::standalone, true, false, false, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (shouldScheduleBitwigHint (c.wrapper, c.bitwig, c.shown, c.expressions), c.scheduled)
            << static_cast<int> (c.wrapper) << c.bitwig << c.shown << c.expressions;
}

TEST_F (StartupTest, ChosenImagesBecomeTheOverlayAndUnreadableOnesKeepIt)
{
    auto& r = editor->roll;
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    // The view starts at beat 12, which the new overlay has to take as its own beat; its note is
    // 60.
    r.viewStartBeat = 12.0f;
    editor->onOverlayImageChosen (writeImage ("a.png", png, 40, 30));
    EXPECT_TRUE (r.overlayVisible);
    EXPECT_EQ (r.overlayPicture.image.getWidth(), 40);
    EXPECT_EQ (r.overlayPicture.image.getHeight(), 30);
    EXPECT_DOUBLE_EQ (r.overlayPicture.beat, 12.0);
    EXPECT_DOUBLE_EQ (r.overlayPicture.note, 60.0);

    // A second image replaces the first and resets the placement.
    r.overlayPicture.opacity = 0.9f;
    // Opacity, scaleX and note are moved off the values a new overlay gets, so reading 0.5, 1 and
    // 60 below proves a reset.
    r.overlayPicture.scaleX = 3.0f;
    r.overlayPicture.note = 70.0;
    r.viewStartBeat = 4.0f;
    // With the zoom doubled between the two imports, refZoomX can match only if it is taken again
    // at the second one.
    r.zoomX *= 2.0f;
    editor->onOverlayImageChosen (writeImage ("b.jpg", jpeg, 64, 16));
    EXPECT_EQ (r.overlayPicture.image.getWidth(), 64);
    EXPECT_FLOAT_EQ (r.overlayPicture.opacity, 0.5f);
    EXPECT_FLOAT_EQ (r.overlayPicture.scaleX, 1.0f);
    EXPECT_FLOAT_EQ (r.overlayPicture.scaleY, 1.0f);
    EXPECT_DOUBLE_EQ (r.overlayPicture.beat, 4.0);
    EXPECT_DOUBLE_EQ (r.overlayPicture.note, 60.0);
    EXPECT_FLOAT_EQ (r.overlayPicture.refZoomX, r.zoomX);
    EXPECT_FLOAT_EQ (r.overlayPicture.refZoomY, r.zoomY);

    // Unreadable, a folder, a missing file, a cancelled chooser: the overlay stays as it is.
    r.overlayPicture.opacity = 0.7f;
    const auto fake = folder.getChildFile ("fake.png");
    fake.replaceWithText ("not an image");
    for (const auto& f : { fake, folder, folder.getChildFile ("gone.png"), juce::File() })
    {
        // A width of 64 belongs to b.jpg and 0.7 was set after its import, so a failed import may
        // neither swap the picture nor reset its placement as a good one does.
        editor->onOverlayImageChosen (f);
        EXPECT_EQ (r.overlayPicture.image.getWidth(), 64) << f.getFullPathName();
        EXPECT_FLOAT_EQ (r.overlayPicture.opacity, 0.7f);
        EXPECT_TRUE (r.overlayVisible);
    }
}

// Import Image of a file that gives no picture says so on the status line, naming the file; a
// sound picture after it is taken as before.
TEST_F (StartupTest, AnImageThatDoesNotLoadIsNamedOnTheStatusLine)
{
    auto& r = editor->roll;
    juce::PNGImageFormat png;
    const auto good = writeImage ("good.png", png, 40, 30);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.loadFileAsData (bytes));
    const auto cut = folder.getChildFile ("cut.png");
    // Half of a valid PNG still begins with the PNG signature, so it is recognised and then runs
    // out of data. The text file below has no picture signature at all, whatever its extension
    // says.
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 2));
    const auto text = folder.getChildFile ("notes.jpg");
    ASSERT_TRUE (text.replaceWithText ("not an image"));
    for (const auto& f : { cut, text })
    {
        SCOPED_TRACE (f.getFileName());
        // Emptied in each pass, so the message read below belongs to this file and not to the one
        // before.
        r.hintText.clear();
        editor->onOverlayImageChosen (f);
        EXPECT_FALSE (r.overlayVisible);
        EXPECT_EQ (r.hintText, "Could not import " + f.getFileName() + ": damaged or not a PNG, JPEG or GIF picture");
    }
    // Emptied again, so the empty text at the end shows that a good import writes no message.
    r.hintText.clear();
    editor->onOverlayImageChosen (good);
    EXPECT_TRUE (r.overlayVisible);
    EXPECT_EQ (r.hintText, "");
}

// A file that cannot be read gives the system's reason instead of calling it damaged.
TEST_F (StartupTest, AnImageThatCannotBeReadSaysWhy)
{
    auto& r = editor->roll;
    struct Case
    {
        juce::File file;
        juce::String reason;
    };
    // The devices never run out of data and opening a pipe can block until something writes to it,
    // so these must be turned down by kind instead of being read to the end. The sparse file
    // reports 300 << 20 = 314572800 bytes, above the 64 MB limit, while taking hardly any disk
    // space.
    const Case cases[] = {
        { tq::test::makeLinkToUnreadableFile (folder, "noread.png"), "unreadable (Permission denied)" },
        { tq::test::makeLinkToZeroDevice (folder, "zero.png"), "not a regular file" },
        { tq::test::makeLinkTo (folder, "random.jpg", "/dev/urandom"), "not a regular file" },
        { tq::test::makeNamedPipe (folder, "pipe.gif"), "not a regular file" },
        { tq::test::makeSparseFile (folder, "huge.png", juce::int64 (300) << 20), "larger than 64 MB" },
    };
    for (const auto& c : cases)
    {
        if (c.file == juce::File())
        {
            // An empty File means the helper could not make its file. The loop passes by
            // reference, so comparing addresses tells which case this is: the first may be missing
            // here, any other fails at once.
            EXPECT_EQ (&c, &cases[0]) << "a special file could not be made";
            continue;  // no unreadable file on this system
        }
        SCOPED_TRACE (c.file.getFileName());
        r.hintText.clear();
        editor->onOverlayImageChosen (c.file);
        EXPECT_FALSE (r.overlayVisible);
        EXPECT_EQ (r.hintText, "Could not import " + c.file.getFileName() + ": " + c.reason);
    }
    // Skipping the first case just lets the other four run; the test still fails here if that file
    // could not be made.
    EXPECT_NE (cases[0].file, juce::File()) << "no unreadable file on this system";
}

} // namespace
} // namespace tq
