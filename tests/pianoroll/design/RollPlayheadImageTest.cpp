// The custom playhead picture: files the test makes (PNG, SVG, an oversized one), the stored
// copy and the old files it replaces, the built-in shapes written with CR LF, the anchor's
// snapping, the size slider, drops on the open modal and the load at construction.

#include "pianoroll/design/DesignModalFixture.h"

#include "app/OutsideImage.h"
#include "platform/AppFolders.h"
#include "support/HostileImages.h"

namespace tq::test
{
namespace
{

// Gives each test an empty playhead folder, a cleared setting and a temporary folder for the
// pictures it makes, with the modal on its options tab.
class PlayheadImageTest : public DesignModalTest
{
protected:
    void SetUp() override
    {
        DesignModalTest::SetUp();
        // createTempFile only chooses an unused name; the folder itself is made on the next line.
        source = juce::File::createTempFile ("pictures");
        ASSERT_TRUE (source.createDirectory());
        // The stored file and the setting outlast a test, so both are cleared before the roll
        // loads; otherwise it could pick up a picture from before.
        playheadFolder().deleteRecursively();
        AppSettings::getInstance().playheadImageFile = {};
        roll->loadPlayheadImage();
        paintDesign();  // the THEMES tab's height places the panel
        roll->design.tab = kDesignTabOptions;
    }

    // The files go first and the base fixture last, as it was set up first.
    void TearDown() override
    {
        playheadFolder().deleteRecursively();
        source.deleteRecursively();
        DesignModalTest::TearDown();
    }

    static juce::File playheadFolder() { return platform::getApplicationDataFolder().getChildFile ("Playhead"); }

    // Writes a plain red PNG of the given size. The stream is closed on return, so the caller
    // finds the complete file.
    juce::File makePng (const juce::String& name, int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), juce::Colours::red);
        const auto file = source.getChildFile (name);
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return file;
    }

    // Writes a drawing of 20 by 10 with a single rectangle, whatever the name says.
    juce::File makeSvg (const juce::String& name)
    {
        const auto file = source.getChildFile (name);
        file.replaceWithText ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
                              "<rect width=\"20\" height=\"10\"/></svg>");
        return file;
    }

    juce::StringArray stored() const
    {
        juce::StringArray names;
        for (const auto& f : playheadFolder().findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());
        // Folder listings come in no fixed order, so the names are sorted to compare equal to an
        // expected list.
        names.sort (false);
        return names;
    }

    const AppSettings& settings() const { return AppSettings::getInstance(); }

    juce::File source;
};

} // namespace

TEST_F (PlayheadImageTest, PicturesReplaceEachOtherInTheFolder)
{
    // The stored copy is named head with the extension in lower case, so Mine.PNG becomes
    // head.png.
    ASSERT_TRUE (roll->setPlayheadImage (makePng ("Mine.PNG", 40, 20)));
    EXPECT_EQ (stored(), juce::StringArray ("head.png"));
    EXPECT_EQ (settings().playheadImageFile, "head.png");
    EXPECT_FALSE (settings().playheadImageTint) << "a bitmap keeps its colours";
    // The picture is 40 by 20, an aspect of 2.
    EXPECT_FLOAT_EQ (roll->playheadPicture.getAspect(), 2.0f);

    // Moved off the centre first, so that 0.5 after the next call shows that choosing a picture
    // resets the anchor, even when it is the stored file itself.
    AppSettings::getInstance().playheadImageAnchorX = 0.2f;
    ASSERT_TRUE (roll->setPlayheadImage (playheadFolder().getChildFile ("head.png")));
    EXPECT_EQ (stored(), juce::StringArray ("head.png")) << "the stored file itself: nothing copied";
    EXPECT_EQ (settings().playheadImageAnchorX, 0.5f);

    ASSERT_TRUE (roll->setPlayheadImage (makeSvg ("shape.svg")));
    EXPECT_EQ (stored(), juce::StringArray ("head.svg"));
    // A drawing takes the playhead's tint, unlike the bitmap before it.
    EXPECT_TRUE (settings().playheadImageTint);

    // "Head.PNG" inside the folder is another file here: it is copied to "head.png".
    const auto upper = makePng ("x.png", 8, 8).copyFileTo (playheadFolder().getChildFile ("Head.PNG"));
    ASSERT_TRUE (upper);
    ASSERT_TRUE (roll->setPlayheadImage (playheadFolder().getChildFile ("Head.PNG")));
    // The folder held head.svg and Head.PNG; now it holds Head.PNG and head.png. The count is two
    // both times, so the names are checked as well. This needs a file system that tells upper from
    // lower case.
    EXPECT_EQ (stored().size(), 2);
    EXPECT_TRUE (stored().contains ("Head.PNG", false) && playheadFolder().getChildFile ("head.png").existsAsFile());
    EXPECT_FALSE (playheadFolder().getChildFile ("head.svg").exists());
    EXPECT_EQ (settings().playheadImageFile, "head.png");

    // A new roll loads the stored picture; without the file it draws the triangle.
    EXPECT_FALSE (PianoRollEditor (seq).playheadPicture.isEmpty());
    playheadFolder().getChildFile ("head.png").deleteFile();
    // The setting still names head.png, but a missing file leaves the picture empty.
    EXPECT_TRUE (PianoRollEditor (seq).playheadPicture.isEmpty());
}

TEST_F (PlayheadImageTest, UnreadableFilesShowTheHintAndChangeNothing)
{
    // A good picture is set first, so each refusal below has something it must leave alone.
    ASSERT_TRUE (roll->setPlayheadImage (makePng ("ok.png", 10, 10)));
    auto big = makePng ("big.png", 10, 10);
    {
        juce::FileOutputStream out (big);  // appends: a PNG of 12 MB
        juce::MemoryBlock padding (12 * 1000 * 1000, true);
        out.write (padding.getData(), padding.getSize());
    }
    // The inner block has closed the stream, so the size is complete: more than 12,000,000 bytes
    // against a limit of 10,485,760. The PNG at the front is whole, so it is the size that sets
    // this file apart.
    ASSERT_GT (big.getSize(), 10 * 1024 * 1024);
    const auto junk = source.getChildFile ("junk.png");
    ASSERT_TRUE (junk.replaceWithText ("not a picture"));
    // In order: too large, not there, a folder, and text under a picture's name.
    const juce::File bad[] = { big, source.getChildFile ("missing.png"), source, junk };
    for (const auto& f : bad)
    {
        EXPECT_FALSE (roll->setPlayheadImage (f)) << f.getFileName();
        EXPECT_TRUE (roll->design.playheadImageError);
        EXPECT_EQ (settings().playheadImageFile, "head.png");
        EXPECT_FALSE (roll->playheadPicture.isEmpty());
    }
    EXPECT_EQ (stored(), juce::StringArray ("head.png"));

    // The hint is drawn in red; Remove clears it and the picture.
    auto image = paintDesign();
    // The strip searched for the hint is 26 pixels high and starts 5 below the Choose button.
    const auto hint = hits().choose.withY (hits().choose.getBottom() + 5.0f).withHeight (26.0f);
    bool red = false;
    for (int y = static_cast<int> (hint.getY()); y < static_cast<int> (hint.getBottom()) && ! red; ++y)
        for (int x = static_cast<int> (hint.getX()); x < static_cast<int> (hint.getRight()) && ! red; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // The hint's own colour has red 248 and green 113, and 248 is more than 113 + 50,
            // while a grey or bluish panel pixel does not pass.
            red = c.getRed() > c.getGreen() + 50;  // the hint's 0xfff87171 over the panel
        }
    EXPECT_TRUE (red);
    press (hits().remove);
    EXPECT_FALSE (roll->design.playheadImageError);
    EXPECT_TRUE (roll->playheadPicture.isEmpty());
    // Remove deletes the stored copy as well as clearing the picture and the setting.
    EXPECT_TRUE (stored().isEmpty());
    EXPECT_TRUE (settings().playheadImageFile.isEmpty());
}

TEST_F (PlayheadImageTest, ShapesAreWrittenWithCrLfAndReplaceAPicture)
{
    // Starts with a bitmap, so that head.svg standing alone after the press shows that the shape
    // replaced it.
    ASSERT_TRUE (roll->setPlayheadImage (makePng ("p.png", 10, 10)));
    paintDesign();
    // A shape scrolled out of the modal's body could not be pressed, so its place is checked first
    // and the rectangles are printed if it fails.
    ASSERT_TRUE (hits().body.contains (hits().shapes[0].getCentre()))
        << hits().body.toString() << " " << hits().shapes[0].toString() << " " << hits().panel.toString();
    press (hits().shapes[0]);  // Heart
    EXPECT_EQ (stored(), juce::StringArray ("head.svg"));
    EXPECT_EQ (settings().playheadImageFile, "head.svg");
    EXPECT_TRUE (settings().playheadImageTint);
    EXPECT_EQ (settings().playheadImageAnchorX, 0.5f);
    EXPECT_EQ (settings().playheadImageAnchorY, 0.0f);
    // Read as raw bytes, so that no text reading can alter the line ends being checked.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (playheadFolder().getChildFile ("head.svg").loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.contains ("\r\n"));
    // Once each CR LF pair is taken out, a line feed that is left stood alone: "a\r\nb\nc" would
    // become "ab\nc" and give index 2 instead of -1.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "no lone line feed";

    // Every shape loads and draws.
    for (int i = 0; i < kPlayheadShapeCount; ++i)
    {
        // A new picture for each shape, so that one shape's success cannot hide another's failure.
        // The text is loaded directly, without the folder or the settings.
        PlayheadPicture picture;
        EXPECT_TRUE (picture.loadSvgText (playheadShapes()[static_cast<size_t> (i)].svg)) << playheadShapes()[static_cast<size_t> (i)].name;
    }
    // The other direction: a bitmap replaces the shape's file and switches the tint off again.
    ASSERT_TRUE (roll->setPlayheadImage (makePng ("again.png", 10, 10)));
    EXPECT_EQ (stored(), juce::StringArray ("head.png"));
    EXPECT_FALSE (settings().playheadImageTint);
}

TEST_F (PlayheadImageTest, AnchorSnapsAndSizeSliderEnds)
{
    paintDesign();
    EXPECT_TRUE (hits().sizeSlider.isEmpty()) << "no size slider without a picture";
    ASSERT_TRUE (roll->setPlayheadImage (makeSvg ("square.svg")));
    paintDesign();
    // This is a copy, so the presses below keep using the same rectangle while the modal is
    // painted again.
    const auto pic = hits().picture;
    ASSERT_FALSE (pic.isEmpty());
    struct Case
    {
        float fx, expected;
    };
    // Positions close to an edge or the centre snap to it: 0.05 goes to 0, 0.45 to 0.5 and 0.97 to
    // 1, while 0.08 is too far from the edge and stays.
    for (const auto& c : { Case { 0.05f, 0.0f }, Case { 0.08f, 0.08f }, Case { 0.45f, 0.5f }, Case { 0.97f, 1.0f } })
    {
        // The height is kept at 0.3, away from the edges and the centre, so the vertical anchor
        // must come back unsnapped each time.
        pressAt ({ pic.getX() + pic.getWidth() * c.fx, pic.getY() + pic.getHeight() * 0.3f });
        releaseAt ({});
        EXPECT_NEAR (settings().playheadImageAnchorX, c.expected, 1e-4) << c.fx;
        EXPECT_NEAR (settings().playheadImageAnchorY, 0.3f, 1e-4);
        paintDesign();
    }
    // A press beside the picture but inside the preview box is clamped to the picture's edge. The
    // last case left the anchor at 1, so 0 is a real change.
    pressAt ({ hits().previewBox.getX() + 2.0f, pic.getCentreY() });  // left of the picture
    releaseAt ({});
    EXPECT_EQ (settings().playheadImageAnchorX, 0.0f);

    paintDesign();
    const auto slider = hits().sizeSlider;
    // The left end gives the smallest size, 8. The drag then goes 50 pixels past the right end and
    // must stop at the largest, 128.
    pressSlider (slider, 0.0f);
    EXPECT_NEAR (settings().playheadImageSize, 8.0f, 1e-4);
    dragTo (slider.getCentre(), { slider.getRight() + 50.0f, slider.getCentreY() });
    EXPECT_NEAR (settings().playheadImageSize, 128.0f, 1e-4);
    releaseAt ({});
    // After the release the size is in the settings file too, not just in memory.
    EXPECT_NEAR (settingsFileValue ("playheadImageSize").getDoubleValue(), 128.0, 1e-3);
}

TEST_F (PlayheadImageTest, ChooserAndDropsTakeOnlyPictures)
{
    std::function<void (const juce::File&)> answer;
    // Stands in for the file chooser: it keeps the callback, so the test can answer with any file,
    // and more than once.
    roll->design.choosePicture = [&] (std::function<void (const juce::File&)> done) { answer = std::move (done); };
    paintDesign();
    press (hits().previewBox);  // no picture: the box opens the chooser
    // Checked first, because calling an empty std::function throws.
    ASSERT_TRUE (static_cast<bool> (answer));
    answer (source);  // a folder
    EXPECT_TRUE (roll->playheadPicture.isEmpty());
    answer (makeSvg ("chosen.svg"));
    EXPECT_EQ (settings().playheadImageFile, "head.svg");

    roll->clearPlayheadImage();
    paintDesign();
    const auto inside = hits().panel.getCentre().toInt();
    ASSERT_TRUE (roll->fileDrop.isOverPlayheadImageArea (inside));
    const auto bmp = source.getChildFile ("p.bmp");
    // The file holds a proper PNG under a bmp name, so the refusal is due to the extension and not
    // the content.
    makePng ("p.png", 4, 4).copyFileTo (bmp);
    roll->filesDropped ({ bmp.getFullPathName() }, inside.x, inside.y);
    EXPECT_TRUE (settings().playheadImageFile.isEmpty());
    // With several files dropped, the unsupported one is passed over and the PNG behind it is
    // taken.
    roll->filesDropped ({ bmp.getFullPathName(), makePng ("drop.png", 4, 4).getFullPathName() }, inside.x, inside.y);
    EXPECT_EQ (settings().playheadImageFile, "head.png");
    roll->overlayVisible = false;
}

// Damaged pictures never reach the system decoders: a chosen or dropped one is refused with the
// hint, and a damaged stored picture leaves a new roll without a picture (the file stays as it is).
TEST_F (PlayheadImageTest, DamagedPicturesAreRefusedWhereverTheyComeFrom)
{
    const auto png = bytesOf (makePng ("sound.png", 12, 6));
    juce::Image photo (juce::Image::RGB, 24, 16, true);
    // Half of the 24 pixel width is blue and the rest stays black, so the JPEG is not one plain
    // colour.
    photo.clear ({ 0, 0, 12, 16 }, juce::Colours::blue);
    juce::MemoryOutputStream jpegOut;
    ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (photo, jpegOut));
    const auto jpeg = bytesOf (jpegOut.getMemoryBlock());
    const auto soundJpeg = writeBytes (source.getChildFile ("sound.jpg"), jpeg);
    // Shows that the undamaged JPEG is accepted, so that the refusals below come from the damage
    // and not from the format.
    ASSERT_TRUE (roll->setPlayheadImage (soundJpeg)) << "the sound JPEG loads";

    for (const auto& c : damagedPictures (png, jpeg))
    {
        SCOPED_TRACE (c.name);
        // Each round starts with an empty folder and then stores a good picture, so that the
        // refusal can be seen to keep it.
        playheadFolder().deleteRecursively();
        AppSettings::getInstance().playheadImageFile = {};
        ASSERT_TRUE (roll->setPlayheadImage (makePng ("ok.png", 10, 10)));

        const auto chosen = writeBytes (source.getChildFile (juce::String ("damaged") + c.extension), c.bytes);
        EXPECT_FALSE (roll->setPlayheadImage (chosen));
        EXPECT_TRUE (roll->design.playheadImageError);
        EXPECT_EQ (stored(), juce::StringArray ("head.png"));
        EXPECT_FALSE (roll->playheadPicture.isEmpty());

        // The same bytes as the stored picture, read when a roll is built.
        const auto storedFile = writeBytes (playheadFolder().getChildFile (juce::String ("head") + c.extension), c.bytes);
        AppSettings::getInstance().playheadImageFile = storedFile.getFileName();
        EXPECT_TRUE (PianoRollEditor (seq).playheadPicture.isEmpty());
        // Loading must neither delete nor rewrite a stored file it refuses.
        EXPECT_EQ (bytesOf (storedFile), c.bytes);
    }
}

// An SVG carries pictures of its own: a damaged embedded PNG or JPEG, or a link to another file,
// is dropped before the drawing is built; the rest of the drawing still loads.
TEST_F (PlayheadImageTest, PicturesInsideAnSvgAreCheckedToo)
{
    const auto png = bytesOf (makePng ("inner.png", 6, 6));
    juce::Image photo (juce::Image::RGB, 8, 8, true);
    juce::MemoryOutputStream jpegOut;
    ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (photo, jpegOut));
    // Puts the picture inside a group rather than directly under the root, so the search for
    // pictures has to go into nested elements.
    const auto svgWith = [] (const juce::String& href)
    {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"20\" height=\"10\">"
               "<rect width=\"20\" height=\"10\"/><g><image x=\"0\" y=\"0\" width=\"6\" height=\"6\" xlink:href=\""
               + href + "\"/></g></svg>";
    };
    // Makes a data link that holds the bytes as base64 text, which is how a drawing embeds a
    // picture.
    const auto dataOf = [] (const char* mime, const Bytes& b) { return juce::String ("data:") + mime + ";base64," + juce::Base64::toBase64 (b.data(), b.size()); };

    for (const auto& c : damagedPictures (png, bytesOf (jpegOut.getMemoryBlock())))
    {
        SCOPED_TRACE (c.name);
        const auto svg = svgWith (dataOf (juce::String (c.extension) == ".png" ? "image/png" : "image/jpeg", c.bytes));
        const auto xml = juce::parseXML (svg);
        ASSERT_NE (xml, nullptr);
        // The tree holds one picture, so a result of 1 means that it was dropped.
        EXPECT_EQ (dropUncheckedSvgImages (*xml), 1);
        const auto file = source.getChildFile ("embedded.svg");
        // The file gets the original text, damaged picture included, not the tree changed above,
        // so setPlayheadImage has to do the dropping itself. The rectangle is left, which is why
        // the drawing still loads.
        ASSERT_TRUE (file.replaceWithText (svg));
        EXPECT_TRUE (roll->setPlayheadImage (file));
        EXPECT_FALSE (roll->playheadPicture.isEmpty());
    }

    // A sound embedded picture stays; a link to a file on disk goes.
    const auto sound = juce::parseXML (svgWith (dataOf ("image/png", png)));
    EXPECT_EQ (dropUncheckedSvgImages (*sound), 0);
    // The linked file exists and is a sound PNG, so it is dropped for being a link, not for its
    // content.
    const auto linked = juce::parseXML (svgWith (source.getChildFile ("inner.png").getFullPathName()));
    EXPECT_EQ (dropUncheckedSvgImages (*linked), 1);
}

} // namespace tq::test
