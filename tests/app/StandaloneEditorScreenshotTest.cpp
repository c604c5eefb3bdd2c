// The real standalone program under the X server: its saved state is seeded with notes, the
// program starts, its window is grabbed with XGetImage and kept as a PNG next to the test
// program, and the picture shows the header and the notes in the roll's area.

#include "SpawnedProcess.h"
#include "TestSupport.h"
#include "support/DisplayRequirement.h"

#include "SavedProcessorState.h"
#include "app/Theme.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "support/XTestWindow.h"

#include <optional>

namespace
{

constexpr tq::Argb kNoteColour = 0xFFFF00FF;

// The processor's state with three long notes in a colour that nothing else uses.
juce::MemoryBlock seededState()
{
    return tq::test::savedProcessorState ([] (tq::TonquillAudioProcessor& processor)
    {
        for (const int pitch : { 60, 64, 67 })
        {
            tq::NoteData n;
            n.nn = pitch;
            n.start = 0.5;
            n.len = 6.0;
            n.customCol = true;
            n.colA = kNoteColour;
            n.colB = kNoteColour;
            processor.mainSequence.addNoteCopy (n);
        }
    });
}

// What the grabbed picture shows: rows of the header colour at the left edge inside the frame,
// logo pixels in the accent colour near the top left, and note pixels below the header.
struct PictureCheck
{
    int headerRows = 0, logoPixels = 0, notePixels = 0;
    bool passes() const { return headerRows >= 20 && logoPixels > 20 && notePixels > 200; }
};

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) < tolerance && std::abs (a.getGreen() - b.getGreen()) < tolerance
           && std::abs (a.getBlue() - b.getBlue()) < tolerance;
}

PictureCheck checkPicture (const juce::Image& image, juce::Colour shaded, juce::Colour accent)
{
    PictureCheck c;
    const int top = std::min (image.getHeight(), 120);
    for (int y = 0; y < top; ++y)
    {
        if (near (image.getPixelAt (12, y), shaded, 24))
            ++c.headerRows;
        for (int x = 0; x < std::min (image.getWidth(), 120); ++x)
            if (near (image.getPixelAt (x, y), accent, 40))
                ++c.logoPixels;
    }
    for (int y = 48; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getRed() > 180 && p.getGreen() < 90 && p.getBlue() > 180)
                ++c.notePixels;
        }
    return c;
}

TEST (StandaloneEditorScreenshot, ShowsTheHeaderAndTheSeededNotes)
{
#ifndef TQ_STANDALONE_TONQUILL_PROGRAM
    GTEST_SKIP() << "the standalone program is not built";
#else
    TQ_SKIP_WITHOUT_DISPLAY();
    tq::test::XTestDisplay x;
    ASSERT_TRUE (x.ok());

    tq::test::TempFolder dir ("tq-screenshot-");
    const auto home = dir.child ("home"), runtime = dir.child ("run");
    home.getChildFile (".Tonquill").createDirectory();
    runtime.createDirectory();
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    juce::PropertiesFile::Options options;
    options.applicationName = "Tonquill";
    options.filenameSuffix = ".settings";
    juce::PropertiesFile settings (home.getChildFile (".Tonquill/Tonquill.settings"), options);
    settings.setValue ("filterState", seededState().toBase64Encoding());
    ASSERT_TRUE (settings.saveIfNeeded());

    const char* asan = std::getenv ("ASAN_OPTIONS");
    tq::test::Process program (TQ_STANDALONE_TONQUILL_PROGRAM, {},
                               { { "HOME", home.getFullPathName().toStdString() },
                                 { "XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString() },
                                 { "TMPDIR", dir.get().getFullPathName().toStdString() },
                                 { "ASAN_OPTIONS", std::string (asan != nullptr ? asan : "") + ":detect_leaks=0" } },
                               dir.child ("program.out"));
    ASSERT_TRUE (program.started());

    Window window = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + 90000u;
    while (window == 0 && program.running() && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep (200);
        program.wait (0);
        window = x.findLargestWindowOf (static_cast<long> (program.getPid()));
    }
    ASSERT_NE (window, 0u) << dir.child ("program.out").loadFileAsString();

    // Raised above other windows (X keeps no hidden content), grabbed until the first paints
    // and the deferred relayout have landed. The editor's first tick gives the window the
    // native title bar, which replaces it: a window that cannot be grabbed is looked up again.
    const auto shaded = tq::getTheme().getCurrentSkin().getShadedCustomBackground();
    const auto accent = tq::getTheme().getCurrentSkin().getAccentColour();
    PictureCheck check;
    std::optional<juce::Image> image;
    const auto paintDeadline = juce::Time::getMillisecondCounter() + 60000u;
    do
    {
        juce::Thread::sleep (500);
        if (const auto current = x.findLargestWindowOf (static_cast<long> (program.getPid())); current != 0)
            window = current;
        x.raise (window);
        image.reset();
        if (const auto picture = x.grab (window))
        {
            image = juce::Image (juce::Image::RGB, picture->width, picture->height, false);
            for (int y = 0; y < picture->height; ++y)
                for (int x0 = 0; x0 < picture->width; ++x0)
                    image->setPixelAt (x0, y, juce::Colour (0xFF000000 | picture->at (x0, y)));
        }
        if (image.has_value())
            check = checkPicture (*image, shaded, accent);
    } while (! check.passes() && program.running() && juce::Time::getMillisecondCounter() < paintDeadline);
    ASSERT_TRUE (image.has_value());

    const auto png = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("standalone-editor.png");
    png.deleteFile();
    {
        juce::FileOutputStream out (png);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (*image, out));
    }
    EXPECT_GE (check.headerRows, 20) << "header band under the title bar; picture in " << png.getFullPathName();
    EXPECT_GT (check.logoPixels, 20) << "the logo in the header; picture in " << png.getFullPathName();
    EXPECT_GT (check.notePixels, 200) << "the seeded notes in the roll; picture in " << png.getFullPathName();

    program.signal (SIGTERM);
    program.wait (20000);
#endif
}

} // namespace
