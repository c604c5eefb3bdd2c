// The sampler panel with a WAV written by the test: drops, knobs with their steps, pills,
// menus, markers with and without Shift, zoom and scroll, painted at two sizes.

#include "instruments/panels/BuiltInSamplerPanel.h"
#include "instruments/panels/PanelTestSupport.h"
#include "instruments/panels/SynthPanelPainter.h"

#include "support/ImageBytes.h"
#include "support/RenamedFiles.h"
#include "support/SkinChoice.h"
#include "support/SpecialFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

// One second at the 48 kHz that writeWav uses; frameX relies on it as the length of the sample.
constexpr int frames = 48000;

// Every test runs once per panel size. Positions are given in the panel's own units and pass
// through toComponent on their way into a mouse event, so the same numbers hold at both sizes.
class SamplerPanelTest : public test::PanelTest, public ::testing::WithParamInterface<juce::Point<int>>
{
public:
    void SetUp() override
    {
        PanelTest::SetUp();
        // The random part of the name keeps test processes that run at the same time out of each
        // other's files.
        dir = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("tq-sampler-panel-" + juce::Uuid().toString());
        dir.deleteRecursively();
        dir.createDirectory();
        sampler = std::make_unique<BuiltInSampler>();
        sampler->prepareToPlay(48000.0);
        panel = std::make_unique<BuiltInSamplerPanel>();
        // No menu is opened. The launcher keeps the menu and its completion, so a test can look at
        // the items and choose one by calling menuDone with its id.
        panel->menuLauncher = [this](juce::PopupMenu m, juce::Rectangle<int>, std::function<void(int)> done) {
            menu = std::move(m);
            menuDone = std::move(done);
            ++menus;
        };
        panel->setProcessor(sampler.get());
        panel->setSize(GetParam().x, GetParam().y);
    }
    void TearDown() override
    {
        // The panel was given a plain pointer to the sampler, so it has to go first. The folder is
        // deleted once nothing uses its files.
        panel.reset();
        sampler.reset();
        dir.deleteRecursively();
        PanelTest::TearDown();
    }

    // A 1 s mono sine at 100 Hz, half a frame late: its sign changes at every multiple of 240 frames.
    juce::File writeWav(const juce::String& name)
    {
        auto file = dir.getChildFile(name);
        juce::AudioBuffer<float> buffer(1, frames);
        // The half frame keeps every sample away from exactly 0: half a period is 240 frames, so
        // frame 239 is still positive and frame 240 already negative.
        for (int i = 0; i < frames; ++i)
            buffer.setSample(0, i, float(0.5 * std::sin(2 * juce::MathConstants<double>::pi * 100.0 * (i + 0.5) / 48000.0)));
        juce::WavAudioFormat format;
        // The writer owns the stream. It is destroyed on return, which completes the WAV header
        // and closes the file before the caller opens it.
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format.createWriterFor(new juce::FileOutputStream(file), 48000.0, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer(buffer, 0, frames);
        return file;
    }
    void load()
    {
        panel->filesDropped({ writeWav("tone.wav").getFullPathName() }, 0, 0);
        ASSERT_TRUE(sampler->isSampleLoaded());
        // Painting with the sample in place comes first, because tests read the boxes of knobs,
        // pills and markers straight after load().
        paint();
    }
    juce::Image paint() { return test::paintComponent(*panel); }
    juce::Point<float> at(juce::Point<float> d) const { return panel->toComponent(d); }
    juce::MouseEvent event(juce::Point<float> d, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        return test::rollMouseEvent(*panel, at(d).x, at(d).y, mods);
    }
    void press(juce::Point<float> d) { panel->mouseDown(event(d)); }
    // Takes the pointer's position, not the distance from the last event, so a test that drags in
    // steps passes growing offsets from the press.
    void drag(juce::Point<float> d, bool shift = false)
    {
        panel->mouseDrag(event(d, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier
                                                     | (shift ? juce::ModifierKeys::shiftModifier : 0))));
    }
    // The release arrives at (0, 0), far from the control, and the dragged value must not follow
    // it there.
    void lift() { panel->mouseUp(event({ 0, 0 })); }
    void wheel(juce::Point<float> d, float deltaY)
    {
        juce::MouseWheelDetails w {};
        w.deltaY = deltaY;
        panel->mouseWheelMove(event(d), w);
    }
    // An unknown id gives an empty rectangle, whose centre is (0, 0).
    juce::Rectangle<float> knob(int id) const
    {
        for (const auto& k : panel->getKnobHits())
            if (k.id == id)
                return { k.x, k.y, k.w, k.h };
        return {};
    }
    juce::Rectangle<float> pill(int id) const
    {
        for (const auto& p : panel->getPills())
            if (p.id == id)
                return { p.x, p.y, p.w, p.h };
        return {};
    }
    // Holds while the whole sample is in view: the waveform is 940 units wide and starts at 10, so
    // frame 12000 is at 10 + 0.25 * 940 = 245.
    float frameX(int frame) const { return 10.0f + float(frame) / frames * 940.0f; }

    juce::File dir;
    std::unique_ptr<BuiltInSampler> sampler;
    std::unique_ptr<BuiltInSamplerPanel> panel;
    juce::PopupMenu menu;
    std::function<void(int)> menuDone;
    int menus = 0;
};

TEST_P(SamplerPanelTest, DropsLoadSampleFilesOnly)
{
    const auto text = dir.getChildFile("notes.txt");
    text.replaceWithText("not audio");
    EXPECT_FALSE(panel->isInterestedInFileDrag({ text.getFullPathName() }));
    panel->filesDropped({ text.getFullPathName() }, 0, 0);
    EXPECT_FALSE(sampler->isSampleLoaded());

    // The extension counts in capitals too, and one sample file among others is enough for the
    // drag to be of interest.
    const auto upper = writeWav("TONE.WAV");
    const auto other = writeWav("second.wav");
    EXPECT_TRUE(panel->isInterestedInFileDrag({ text.getFullPathName(), upper.getFullPathName() }));
    // The extension must end the path; here it belongs to a folder in the middle.
    EXPECT_FALSE(BuiltInSamplerPanel::isSampleFile("/music/take.wav/readme"));
    panel->fileDragEnter({ upper.getFullPathName() }, 0, 0);
    EXPECT_TRUE(panel->isFileDragHovering());
    // Of several dropped files the first sample file is loaded: the text before it is passed over
    // and second.wav after it is ignored.
    panel->filesDropped({ text.getFullPathName(), upper.getFullPathName(), other.getFullPathName() }, 0, 0);
    EXPECT_FALSE(panel->isFileDragHovering());
    ASSERT_TRUE(sampler->isSampleLoaded());
    EXPECT_EQ(sampler->getSampleName(), "TONE");

    // The chooser's completion: a folder or an empty path does nothing.
    BuiltInSamplerPanel::handleChosenFile(panel.get(), dir);
    BuiltInSamplerPanel::handleChosenFile(panel.get(), juce::File());
    EXPECT_EQ(sampler->getSampleName(), "TONE");
    BuiltInSamplerPanel::handleChosenFile(panel.get(), other);
    EXPECT_EQ(sampler->getSampleName(), "second");
}

TEST_P(SamplerPanelTest, KnobDragsStepsAndClamps)
{
    load();
    // A semitone takes 4 units. Without the carried remainder the four equal events of 3 units
    // would each do the same, giving 0 or 4 semitones but not 3.
    const auto semi = knob(4).getCentre();
    press(semi);
    // A slow drag, 3 units per event: the remainder carries, so 12 units give three semitones.
    for (int i = 1; i <= 4; ++i)
        drag(semi - juce::Point<float>(0, 3.0f * float(i)));
    lift();
    EXPECT_EQ(sampler->getSemitone(), 3);
    // Moves under 2 units are left for later.
    const auto oct = knob(3).getCentre();
    press(oct);
    drag(oct - juce::Point<float>(0, 1.5f));
    EXPECT_EQ(sampler->getOctave(), 0);
    drag(oct - juce::Point<float>(0, 8.0f));
    EXPECT_EQ(sampler->getOctave(), 1);
    lift();

    // Wheel: 0.125 gives 5 units: level +0.75 dB, semitone +1, octave unchanged.
    wheel(knob(5).getCentre(), 0.125f);
    EXPECT_NEAR(sampler->getLevel(), 0.75f, 1e-5);
    wheel(knob(3).getCentre(), 0.125f);
    EXPECT_EQ(sampler->getOctave(), 1);

    const auto cutoff = knob(22).getCentre();
    sampler->setFilterCutoff(1000.0);
    press(cutoff);
    // 10 units upwards add 50 Hz to 1000 Hz. The next drag goes far past the end of the range and
    // must stop at exactly 20000.
    drag(cutoff - juce::Point<float>(0, 10));
    EXPECT_NEAR(sampler->getFilterCutoff(), 1050.0, 0.01);
    drag(cutoff - juce::Point<float>(0, 5000));
    EXPECT_DOUBLE_EQ(sampler->getFilterCutoff(), 20000.0);
    lift();
    const auto dec = knob(12).getCentre();
    press(dec);
    // Dragging down lowers the value, and the decay stops at 1 ms instead of reaching 0.
    drag(dec + juce::Point<float>(0, 2000));
    EXPECT_DOUBLE_EQ(sampler->getDecay(), 0.001);
    lift();
}

TEST_P(SamplerPanelTest, PillsAndFilterBox)
{
    load();
    const auto loop = pill(2).getCentre();
    const int start = sampler->getLoopMode();
    // Each press moves on to the next loop mode, and the third one is back at the first.
    for (int i = 0; i < 3; ++i)
    {
        press(loop);
        lift();
    }
    EXPECT_EQ(sampler->getLoopMode(), start);
    // Type 9 is the last one, so the next press has to wrap round to 0.
    sampler->setFilterType(9);
    press(pill(21).getCentre());
    lift();
    EXPECT_EQ(sampler->getFilterType(), 0);
    const bool on = sampler->getFilterOn();
    // The box and pill 20 switch the same flag: the box flips it and the pill flips it back.
    press(panel->getFilterBox().getCentre());
    EXPECT_NE(sampler->getFilterOn(), on);
    press(pill(20).getCentre());
    lift();
    EXPECT_EQ(sampler->getFilterOn(), on);
    press(pill(6).getCentre());
    lift();
    EXPECT_EQ(sampler->getInterpolation(), 0);
}

TEST_P(SamplerPanelTest, MenusSetRootAndInitializeKeepingTheSample)
{
    load();
    press(panel->getRootBox().getCentre());
    ASSERT_EQ(menus, 1);
    // The 128 MIDI notes are grouped by octave: ten full groups of 12 and a last one of 8, which
    // makes 11 submenus.
    ASSERT_EQ(menu.getNumItems(), 11);
    juce::PopupMenu::MenuItemIterator it(menu);
    int lastSubCount = 0;
    while (it.next())
        if (auto* sub = it.getItem().subMenu.get())
            lastSubCount = sub->getNumItems();
    EXPECT_EQ(lastSubCount, 8);
    // Item ids are the note plus one, because a popup menu reports 0 when it is dismissed. Id 70
    // is therefore note 69.
    menuDone(70);
    EXPECT_EQ(sampler->getRootNote(), 69);

    // Three settings are moved off their defaults so that the reset shows. The sample and its root
    // note are not part of the reset and must survive it.
    sampler->setOctave(2);
    sampler->setAttack(1.0);
    sampler->setFilterOn(false);
    press(panel->getSettingsBounds().getCentre());
    ASSERT_EQ(menus, 2);
    menuDone(1);
    EXPECT_EQ(sampler->getOctave(), 0);
    EXPECT_DOUBLE_EQ(sampler->getAttack(), 0.005);
    EXPECT_TRUE(sampler->getFilterOn());
    EXPECT_TRUE(sampler->isSampleLoaded());
    EXPECT_EQ(sampler->getRootNote(), 69);

    // A menu can be answered after its panel has been destroyed. The fixture still holds the
    // completion, which must notice that and not touch the panel.
    panel.reset();
    menuDone(1);  // the panel is gone: nothing
}

TEST_P(SamplerPanelTest, MarkersWithAndWithoutShift)
{
    load();
    sampler->setLoopMode(1);
    sampler->setLoopRange(12000, 36000);
    paint();
    const auto startBox = panel->getMarkerBox(0);
    ASSERT_FALSE(startBox.isEmpty());
    press(startBox.getCentre());
    drag({ frameX(10000), 90 });
    lift();
    // One unit of the waveform covers 48000 / 940, about 51 frames, so a tolerance of 60 allows a
    // little more than one unit of rounding.
    EXPECT_NEAR(sampler->getStart(), 10000, 60);
    // With Shift the start goes to the nearest sign change: 10100 is 20 frames past 42 * 240 =
    // 10080 and 220 short of the next one at 10320. The crossing lies between two frames, hence
    // the tolerance of 1.
    press(panel->getMarkerBox(0).getCentre());
    drag({ frameX(10100), 90 }, true);  // snaps to the sign change at 10080
    lift();
    EXPECT_NEAR(sampler->getStart(), 10080, 1);

    paint();
    press(panel->getMarkerBox(3).getCentre());
    drag({ frameX(30000), 90 });
    lift();
    EXPECT_NEAR(sampler->getLoopEnd(), 30000, 60);

    // The crossfade handle: dragging left lengthens it by the distance from the loop end.
    paint();
    ASSERT_FALSE(panel->getMarkerBox(4).isEmpty());
    press(panel->getMarkerBox(4).getCentre());
    drag({ frameX(sampler->getLoopEnd() - 2000), 140 });
    lift();
    EXPECT_NEAR(sampler->getLoopCrossfade(), 2000, 60);
    // Right of the loop end the distance would be negative, so the crossfade stops at 0.
    press(panel->getMarkerBox(4).getCentre());
    drag({ frameX(47000), 140 });
    lift();
    EXPECT_EQ(sampler->getLoopCrossfade(), 0);
}

TEST_P(SamplerPanelTest, ZoomAndScroll)
{
    load();
    // The middle of the waveform, 10 + 940 / 2. A wheel step of 1 keeps 80 % of the view, so 48000
    // frames become 38400.
    const juce::Point<float> mid(480, 94);
    wheel(mid, 1.0f);
    EXPECT_EQ(panel->getViewEnd() - panel->getViewStart(), int(frames * 0.8));
    // About 24 steps shrink the view to its minimum of 256 frames; the remaining ones must change
    // nothing.
    for (int i = 0; i < 60; ++i)
        wheel(mid, 1.0f);
    EXPECT_EQ(panel->getViewEnd() - panel->getViewStart(), 256);
    // Scrolling right moves towards the beginning.
    const int before = panel->getViewStart();
    paint();
    // The drag covers 470 units, half the waveform's width, and so moves the view by half of its
    // 256 frames, 128, without passing the start of the sample.
    press({ 300, 94 });
    drag({ 300 + 470, 94 });
    lift();
    EXPECT_EQ(panel->getViewStart(), std::max(0, before - 128));
    for (int i = 0; i < 60; ++i)
        wheel(mid, -1.0f);
    EXPECT_EQ(panel->getViewStart(), 0);
    // Zoomed out completely, the view is stored as 0 to 0, which stands for the whole sample.
    EXPECT_EQ(panel->getViewEnd(), 0);
    // Markers outside the view are not drawn or hit.
    sampler->setPlayRange(40000, 45000);
    // Two steps near the left edge leave 48000 * 0.64 = 30720 frames from about the beginning, so
    // the start marker at 40000 is out of view.
    wheel({ 11, 94 }, 1.0f);
    wheel({ 11, 94 }, 1.0f);
    paint();
    EXPECT_TRUE(panel->getMarkerBox(0).isEmpty());
}

// What is no sample says why under the waveform, named, and the sample that plays stays until
// a file loads.
TEST_P(SamplerPanelTest, SpecialFilesSayWhyAndKeepTheSample)
{
    load();
    // Cuts out the row under the waveform as pixels. A clipped image shares the memory of the full
    // one, so a copy is made for the comparison by bytes.
    const auto hintRow = [this] {
        const auto image = paint();
        const auto area = juce::Rectangle<float>(10, 145, 940, 10);
        const auto from = at(area.getTopLeft()).toInt(), to = at(area.getBottomRight()).toInt();
        return image.getClippedImage({ from.x, from.y, to.x - from.x, to.y - from.y }).createCopy();
    };
    // The row before any refusal, which every later picture of it must differ from.
    const auto quiet = hintRow();
    const auto folder = dir.getChildFile("folder.wav");
    ASSERT_TRUE(folder.createDirectory().wasOk());
    // All of these carry the .wav extension, so the name alone lets them through. The devices
    // would deliver bytes without end and opening a pipe without a writer can block, so they have
    // to be refused by their kind, before any reading. The 300 MB file is sparse and takes hardly
    // any disk space.
    const std::pair<juce::File, juce::String> cases[] = {
        { test::makeLinkToZeroDevice(dir, "zero.wav"), "not a regular file" },
        { test::makeLinkTo(dir, "random.wav", "/dev/urandom"), "not a regular file" },
        { test::makeNamedPipe(dir, "pipe.wav"), "not a regular file" },
        { folder, "not a regular file" },
        { test::makeSparseFile(dir, "empty.wav", 0), "empty file" },
        { test::makeSparseFile(dir, "zeros.wav", juce::int64(300) << 20), "not an audio format that can be decoded" },
        { test::makeRenamedPicture(dir, "png.wav"), "not an audio format that can be decoded" },
    };
    // Comparing the address of the record shows that the sample was left in place, not loaded
    // again under the same name.
    const auto* record = sampler->getCurrent();
    for (const auto& [file, reason] : cases)
    {
        ASSERT_NE(file, juce::File()) << reason;
        SCOPED_TRACE(file.getFileName());
        panel->filesDropped({ file.getFullPathName() }, 0, 0);
        EXPECT_EQ(panel->getLoadError(), "Could not load " + file.getFileName() + ": " + reason);
        EXPECT_TRUE(sampler->isSampleLoaded());
        EXPECT_EQ(sampler->getCurrent(), record);
        EXPECT_EQ(sampler->getSampleName(), "tone");
        EXPECT_FALSE(test::sameBytes(hintRow(), quiet)) << "the reason is not drawn";
    }
    // A file picked in the chooser is refused with the same message as a dropped one, and the next
    // file that loads clears it.
    BuiltInSamplerPanel::handleChosenFile(panel.get(), test::makeLinkToZeroDevice(dir, "chosen.wav"));
    EXPECT_EQ(panel->getLoadError(), "Could not load chosen.wav: not a regular file");
    panel->filesDropped({ writeWav("next.wav").getFullPathName() }, 0, 0);
    EXPECT_EQ(sampler->getSampleName(), "next");
    EXPECT_TRUE(panel->getLoadError().isEmpty());
}

// A refused file whose name is too long for the row under the waveform: the row shows the
// name's start and end around an ellipsis and the whole reason, within the row's width.
TEST_P(SamplerPanelTest, ALongNameIsShortenedInItsMiddleAndTheReasonKept)
{
    load();
    // 241 characters: far too wide for the row, yet within the 255 bytes that common file systems
    // allow for a name. MIDDLE marks the part that has to disappear.
    const auto name = "Take-" + juce::String::repeatedString("Wm", 55) + "-MIDDLE-" + juce::String::repeatedString("Mw", 55)
                      + "-end.wav";
    ASSERT_GT(name.length(), 170);
    const auto file = test::makeSparseFile(dir, name, 0);
    ASSERT_NE(file, juce::File());
    panel->filesDropped({ file.getFullPathName() }, 0, 0);
    const auto full = "Could not load " + name + ": empty file";
    EXPECT_EQ(panel->getLoadError(), full);

    paint();
    const auto shown = panel->getShownLoadError();
    // Widths are measured in the panel's own units, so the limit of 940 is the same at both sizes.
    const auto rowFont = panelFont(makeSairaSemiBoldFont, 8.0f);
    EXPECT_GT(rowFont.getStringWidthFloat(full), 940.0f) << "the whole text does not fit the row";
    EXPECT_LE(rowFont.getStringWidthFloat(shown), 940.0f) << shown;
    EXPECT_TRUE(shown.startsWith("Could not load Take-WmWm")) << shown;
    EXPECT_TRUE(shown.endsWith("MwMw-end.wav: empty file")) << shown;
    // The ellipsis takes three bytes in UTF-8 and has to be marked as such, because juce::String
    // expects plain ASCII from a bare literal.
    EXPECT_TRUE(shown.contains(juce::String(juce::CharPointer_UTF8("\xe2\x80\xa6")))) << shown;
    EXPECT_FALSE(shown.contains("MIDDLE")) << "the middle of the name gives way";

    // A short name is shown whole.
    const auto shortFile = test::makeSparseFile(dir, "short.wav", 0);
    panel->filesDropped({ shortFile.getFullPathName() }, 0, 0);
    paint();
    EXPECT_EQ(panel->getShownLoadError(), "Could not load short.wav: empty file");
}

TEST_P(SamplerPanelTest, PaintsStateOnDarkAndLightSkins)
{
    for (bool light : { false, true })
    {
        // A lightness for which no skin can be selected is passed over.
        if (! test::selectSkinOfLightness(light))
            continue;
        // No sample is loaded in this test, so there are no markers. This picture is the reference
        // for the drop highlight.
        auto empty = paint();
        EXPECT_TRUE(panel->getMarkerBox(0).isEmpty());
        panel->fileDragEnter({ "x.wav" }, 0, 0);
        auto hovering = paint();
        const auto p = at({ 30, 60 });
        EXPECT_NE(empty.getPixelAt(int(p.x), int(p.y)), hovering.getPixelAt(int(p.x), int(p.y)));
        EXPECT_TRUE(panel->getPills().empty());  // nothing below the drop highlight is drawn
        panel->fileDragExit({});
        sampler->setFilterOn(true);
        auto image = paint();
        const auto box = at(panel->getFilterBox().getCentre() + juce::Point<float>(3, 3));
        // The lit box has the same opaque green on dark and light skins.
        EXPECT_EQ(image.getPixelAt(int(box.x), int(box.y)).getARGB(), 0xff22c55eu);
    }
    // Below one second the time is given in milliseconds, with a decimal where it is needed; from
    // there on in seconds with two decimals.
    EXPECT_EQ(BuiltInSamplerPanel::formatSeconds(0.005), "5ms");
    EXPECT_EQ(BuiltInSamplerPanel::formatSeconds(0.0125), "12.5ms");
    EXPECT_EQ(BuiltInSamplerPanel::formatSeconds(1.5), "1.50s");
}

TEST_P(SamplerPanelTest, TabsAndEmptyEngine)
{
    paint();
    int selected = -1;
    panel->onSelectInstrument = [&](int t) { selected = t; };
    // Tab 1 is the sampler itself, so pressing it reports nothing and selected keeps its -1.
    press(panel->getTabBounds(1).getCentre());
    EXPECT_EQ(selected, -1);
    press(panel->getTabBounds(0).getCentre());
    EXPECT_EQ(selected, 0);
    // Without an engine a dropped file is ignored, while the tabs go on working.
    panel->setProcessor(nullptr);
    panel->filesDropped({ writeWav("a.wav").getFullPathName() }, 0, 0);
    EXPECT_FALSE(sampler->isSampleLoaded());
    press(panel->getTabBounds(2).getCentre());
    EXPECT_EQ(selected, 2);
}

// The two sizes differ in their proportions as well, so a position used without conversion would
// miss its target at one of them.
INSTANTIATE_TEST_SUITE_P(Sizes, SamplerPanelTest,
                         ::testing::Values(juce::Point<int>(960, 600), juce::Point<int>(1300, 700)));

}  // namespace
}  // namespace tq

namespace tq
{
namespace
{

TEST(SamplerPeaks, TheBlockSummaryGivesTheSameColumns)
{
    std::vector<float> data(100000);
    // The fixed seed gives the same data in every run; the values lie between -0.7 and 0.9.
    juce::Random random(7);
    for (auto& v : data)
        v = random.nextFloat() * 1.6f - 0.7f;
    for (int i = 5000; i < 7000; ++i)
        data[size_t(i)] = 0.3f;  // an all-positive stretch: its columns' lower point is the zero line
    // The record points into the vector without owning it, so data must keep its size and outlive
    // it.
    SampleRecord record;
    record.left = data.data();
    record.frameCount = int(data.size());
    BuiltInSamplerPanel::PeakSummary summary;
    summary.build(data.data(), int(data.size()));
    struct View
    {
        int start, length;
    };
    // The views cover the whole sample, an uneven start and length, the all-positive stretch, the
    // very end of the data and fewer frames than the 940 columns.
    for (const auto& v : { View { 0, 100000 }, View { 333, 41111 }, View { 5000, 2000 }, View { 99000, 1000 },
                           View { 12345, 256 } })
    {
        std::vector<float> lo1, hi1, lo2, hi2;
        // Scanned once from the samples and once with the summary. The summary is a shortcut, so
        // the columns must be exactly equal, not just close.
        BuiltInSamplerPanel::scanPeaks(record, v.start, v.length, 940, 940.0f, lo1, hi1);
        BuiltInSamplerPanel::scanPeaks(record, v.start, v.length, 940, 940.0f, lo2, hi2, &summary);
        EXPECT_EQ(lo1, lo2) << v.start;
        EXPECT_EQ(hi1, hi2) << v.start;
    }
    std::vector<float> lo, hi;
    // At 2000 / 940, about 2.1 frames a column, column 10 starts near frame 5021, well inside the
    // stretch of 0.3. Its upper point is 0.3, and the lower one is drawn down to 0.
    BuiltInSamplerPanel::scanPeaks(record, 5000, 2000, 940, 940.0f, lo, hi, &summary);
    EXPECT_FLOAT_EQ(lo[10], 0.0f);
    EXPECT_FLOAT_EQ(hi[10], 0.3f);
}

}  // namespace
}  // namespace tq
