// The Link panel with real processors in this program: its size alone and with peers, a new
// peer starting hidden, ghost notes only for shown peers, the MIDI button twice, a refused swap,
// the synth swap confirmation, the merge drag (one undo step in the grid, nothing outside,
// collected by instance), the rename and the standalone build without Link.

#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/core/RollProcessorFixture.h"
#include "pianoroll/link/RollLinkPanel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tq
{
namespace
{

// Exercises the Link panel of one roll against other live processors in the same program. Tests
// add peers, paint a slot into an image, and then press at the rectangles the panel reports, so a
// paint has to come before a press whenever peers or layout have changed. Results are read from
// the roll, the panel, the processors and the shared instance registry. The last test compares
// pixels to check when the cached ghost picture is redrawn.
class LinkPanel : public test::RollProcessorTest
{
protected:
    void SetUp() override
    {
        RollProcessorTest::SetUp();
        bind();
        roll->setSize (1400, 900);
        roll->linkPanelOpen = true;
        // A borrowed pointer looked up for this roll. A test that binds again has to look it up
        // again.
        link = RollLinkPanel::of (*roll);
        ASSERT_NE (link, nullptr);
    }
    void TearDown() override
    {
        // The roll goes first because its panel refers to peers by plain pointer, in the row
        // buttons and the hidden set. The peers go before the base fixture cleans up.
        roll.reset();
        peers.clear();
        RollProcessorTest::TearDown();
    }

    // Notes are one beat long and follow each other: { 70, 71, 72 } start at beats 0, 1 and 2. An
    // empty list gives a peer without notes. The returned reference survives later calls because
    // the vector holds pointers, so its growth does not move the processors.
    TonquillAudioProcessor& addPeer (std::initializer_list<int> pitches)
    {
        peers.push_back (std::make_unique<TonquillAudioProcessor>());
        double at = 0.0;
        for (const int p : pitches)
            peers.back()->mainSequence.addNote (p, at++, 1.0);
        return *peers.back();
    }

    juce::Image paint (PaintSlot slot)
    {
        // The image starts cleared, so an alpha of 0 at a pixel means the slot drew nothing there.
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll->refreshNoteCache();
        roll->paintSlots[slot](g);
        return image;
    }

    // Calls the press handler directly, either the panel's or the confirmation card's. The result
    // tells whether the press was consumed.
    bool pressAt (juce::Point<float> at, bool confirm = false)
    {
        RollPointer p;
        p.position = p.pressPosition = at;
        p.modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        p.clickCount = 1;
        return confirm ? link->pressSwapConfirm (p) : link->pressPanel (p);
    }

    // The reference points into rowButtons, so callers copy the rectangle or centre they need at
    // once instead of holding it across a paint.
    const RollLinkPanel::RowButtons& row (const TonquillAudioProcessor& peer)
    {
        for (const auto& rb : link->rowButtons)
            if (rb.instance == &peer)
                return rb;
        ADD_FAILURE() << "no row for the peer";
        // ADD_FAILURE does not end the function, so an empty static row gives the caller something
        // valid to refer to.
        static RollLinkPanel::RowButtons none;
        return none;
    }

    std::vector<std::unique_ptr<TonquillAudioProcessor>> peers;
    RollLinkPanel* link = nullptr;
};

TEST_F (LinkPanel, HeightFollowsTheInstancesAndAloneItSaysSo)
{
    paint (PaintSlot::linkPanel);
    EXPECT_FLOAT_EQ (roll->linkPanelRect.getHeight(), 136.0f);
    EXPECT_TRUE (link->rowButtons.empty());
    addPeer ({ 60 });
    addPeer ({ 62 });
    paint (PaintSlot::linkPanel);
    // Two rows of 60 account for 120 of the 216, leaving 96 for the rest. The height of 136
    // without peers is 40 more than that, so the empty state has a height of its own.
    EXPECT_FLOAT_EQ (roll->linkPanelRect.getHeight(), 216.0f);
    EXPECT_FLOAT_EQ (roll->linkPanelRect.getWidth(), 300.0f);
    ASSERT_EQ (link->rowButtons.size(), 2u);
    EXPECT_FLOAT_EQ (link->rowButtons[1].row.getY() - link->rowButtons[0].row.getY(), 60.0f);
    EXPECT_EQ (roll->countOtherInstances(), 2);
}

TEST_F (LinkPanel, ANewPeerStartsHiddenAndItsGhostsShowOnlyOnceItsEyeOpens)
{
    roll->scrollRows = 50.0f;
    roll->viewStartBeat = 0.0f;
    paint (PaintSlot::linkPanel);  // this instance looks at Link
    auto& peer = addPeer ({ 64 });
    paint (PaintSlot::linkPanel);
    EXPECT_EQ (link->hiddenPeers.count (&peer), 1u);

    // The peer's note covers beats 0 to 1 on pitch 64. Beat 0.5 and half a row down is its middle,
    // well away from edges where rounding could miss it.
    const juce::Point<int> inGhost (juce::roundToInt (roll->beatToX (0.5)),
                                    juce::roundToInt (roll->pitchToY (64.0) + roll->getRowHeight() * 0.5f));
    EXPECT_EQ (paint (PaintSlot::linkedGhostNotes).getPixelAt (inGhost.x, inGhost.y).getAlpha(), 0);

    const auto eye = row (peer).row;
    // The eye is reached by an offset from the row's corner, as the test takes no separate
    // rectangle for it.
    ASSERT_TRUE (pressAt ({ eye.getX() + 12.0f, eye.getY() + 14.0f }));
    EXPECT_EQ (link->hiddenPeers.count (&peer), 0u);
    EXPECT_GT (paint (PaintSlot::linkedGhostNotes).getPixelAt (inGhost.x, inGhost.y).getAlpha(), 0);
    // The choice is the registry's: a fresh synchronisation keeps the peer shown.
    EXPECT_EQ (InstanceLinkRegistry::getInstance().syncViewState (processor.get()).count (&peer), 0u);
}

TEST_F (LinkPanel, TheMidiButtonTwiceLinksAndUnlinks)
{
    // One own note against two in the peer lets the size of the note cache tell whose notes the
    // roll shows.
    processor->mainSequence.addNote (50, 0.0, 1.0);
    auto& peer = addPeer ({ 70, 72 });
    paint (PaintSlot::linkPanel);
    ASSERT_TRUE (pressAt (row (peer).midi.getCentre()));
    EXPECT_EQ (processor->getLinkNotesSource(), &peer);
    EXPECT_EQ (roll->noteCache.size(), 2u);
    EXPECT_EQ (roll->getModalBlockerMessage(), "Restore the Link MIDI swap first - states are per instance");
    paint (PaintSlot::linkPanel);
    EXPECT_FALSE (link->selfEyeBounds.isEmpty()) << "the own eye shows while linked";
    // The same button now acts as an unlink, and the roll goes back to its own note 50.
    ASSERT_TRUE (pressAt (row (peer).midi.getCentre()));
    EXPECT_EQ (processor->getLinkNotesSource(), nullptr);
    ASSERT_EQ (roll->noteCache.size(), 1u);
    EXPECT_EQ (roll->noteCache[0].nn, 50);
}

TEST_F (LinkPanel, TakingFromAnInstanceThatHoldsOursShowsTheHint)
{
    auto& peer = addPeer ({ 70 });
    // The peer takes this processor's notes first, so a link the other way would have both
    // instances using each other.
    peer.linkNotesFrom (*processor);
    InstanceLinkRegistry::getInstance().renameInstance (&peer, "Bass");
    paint (PaintSlot::linkPanel);
    pressAt (row (peer).midi.getCentre());
    EXPECT_EQ (processor->getLinkNotesSource(), nullptr);
    EXPECT_EQ (roll->timerState.linkNotice, "Bass is already using your MIDI");
    EXPECT_FLOAT_EQ (roll->timerState.linkNoticeLevel, 1.0f);
    // Ends the peer's link while both processors are still alive.
    peer.unlinkNotes();
}

TEST_F (LinkPanel, TheSynthButtonAsksFirstAndTheConfirmationSwaps)
{
    auto& peer = addPeer ({});
    // The two processors get different instruments, otherwise a swap would leave nothing to
    // observe.
    peer.setBuiltInKind (BuiltInInstrumentType::sampler);
    processor->setBuiltInKind (BuiltInInstrumentType::synth);
    paint (PaintSlot::linkPanel);
    ASSERT_TRUE (pressAt (row (peer).synth.getCentre()));
    ASSERT_TRUE (roll->linkSwap.open);
    EXPECT_FALSE (roll->linkSwap.restore);
    EXPECT_EQ (roll->linkSwap.peerName, InstanceLinkRegistry::getInstance().getInstanceName (&peer));

    // Outside the card closes without swapping; the confirm button swaps.
    roll->linkSwap.cardRect = { 100, 100, 420, 240 };
    // The rectangles are set by hand because no card is painted here. The card covers x 100 to 520
    // and y 100 to 340, so (10, 10) is outside it, while (200, 150) is inside but above both
    // buttons.
    roll->linkSwap.confirmRect = { 380, 290, 120, 36 };
    roll->linkSwap.cancelRect = { 250, 290, 120, 36 };
    EXPECT_TRUE (pressAt ({ 10, 10 }, true));
    EXPECT_FALSE (roll->linkSwap.open);
    EXPECT_EQ (processor->getBuiltInKind(), BuiltInInstrumentType::synth);
    pressAt (row (peer).synth.getCentre());
    bool closed = false;
    // The flag shows that confirming a swap also asks for the hosted editor to be closed.
    roll->onCloseHostedEditor = [&closed] { closed = true; };  // what the editor installs
    EXPECT_TRUE (pressAt ({ 200, 150 }, true)) << "inside the card: consumed";
    EXPECT_TRUE (roll->linkSwap.open);
    pressAt (roll->linkSwap.confirmRect.getCentre(), true);
    EXPECT_TRUE (closed);
    EXPECT_FALSE (roll->linkSwap.open);
    EXPECT_EQ (processor->getLinkSynthPartner(), &peer);
    EXPECT_EQ (processor->getBuiltInKind(), BuiltInInstrumentType::sampler);

    paint (PaintSlot::linkPanel);
    // With a synth partner in place the same button opens the card in restore mode, and confirming
    // brings back the own instrument.
    pressAt (row (peer).synth.getCentre());
    EXPECT_TRUE (roll->linkSwap.restore);
    pressAt (roll->linkSwap.confirmRect.getCentre(), true);
    EXPECT_EQ (processor->getBuiltInKind(), BuiltInInstrumentType::synth);
}

TEST_F (LinkPanel, AMergeDroppedInTheGridIsOneUndoStepAndOutsideNothing)
{
    auto& peer = addPeer ({ 70, 71, 72 });
    auto& twin = addPeer ({ 40 });
    const auto name = InstanceLinkRegistry::getInstance().getInstanceName (&peer);
    // The twin holds one note and the peer three, so notes gathered by the shared name could not
    // be relied on to number exactly three.
    InstanceLinkRegistry::getInstance().renameInstance (&twin, name);  // same Link name, other instance

    // The outside drop runs first, while the sequence is still empty. The later grid drop can then
    // expect exactly three notes.
    for (const bool inGrid : { false, true })
    {
        SCOPED_TRACE (inGrid ? "dropped in the grid" : "dropped outside");
        // Starting the drag closes the panel, so each pass opens it again before painting.
        roll->linkPanelOpen = true;
        paint (PaintSlot::linkPanel);
        ASSERT_TRUE (pressAt (row (peer).thumbnail.getCentre()));
        EXPECT_TRUE (roll->linkDragActive);
        EXPECT_FALSE (roll->linkPanelOpen);
        EXPECT_EQ (link->drag.notes.size(), 3u) << "collected by instance, not by name";
        EXPECT_TRUE (link->dragTo ({ 300, 300 }));

        const int undo = processor->mainSequence.getUndoDepth();
        const auto area = roll->getRollContentArea();
        // Ten pixels left of the content area is enough to count as outside the grid.
        const auto at = inGrid ? area.getCentre() : juce::Point<float> (area.getX() - 10.0f, area.getY() + 5.0f);
        auto up = test::rollMouseEvent (*roll, at.x, at.y);
        roll->mouseUp (up);
        EXPECT_FALSE (roll->linkDragActive);
        EXPECT_TRUE (link->drag.notes.empty());
        EXPECT_EQ (processor->mainSequence.getUndoDepth(), undo + (inGrid ? 1 : 0));
        EXPECT_EQ (processor->mainSequence.getNumNotes(), inGrid ? 3 : 0);
    }
    const auto notes = processor->mainSequence.getNotes();
    EXPECT_EQ (notes[0].nn, 70);
    // The peer's third note started at beat 2 and still does, although the drop was at the centre
    // of the grid.
    EXPECT_DOUBLE_EQ (notes[2].start, 2.0) << "the drop point does not move them";
}

TEST_F (LinkPanel, RenameTrimsAndABlankNameBecomesTonquill)
{
    struct Row { const char* typed; const char* stored; };
    // Spaces are trimmed first, so a name of spaces alone becomes empty and takes the default. The
    // registry and the processor must both hold the result.
    for (const auto& r : { Row { "  Lead  ", "Lead" }, Row { "   ", "Tonquill" } })
    {
        roll->commitInstanceRename (r.typed);
        EXPECT_EQ (InstanceLinkRegistry::getInstance().getInstanceName (processor.get()), r.stored);
        EXPECT_EQ (processor->instanceName, r.stored);
    }
    paint (PaintSlot::linkPanel);
    // The hover regions are checked after a paint, and the name box has to match the panel's own
    // row.
    EXPECT_EQ (roll->hover.regions.linkInstanceName, "Tonquill");
    EXPECT_EQ (roll->hover.regions.linkNameBox, link->selfRowBounds);
}

TEST_F (LinkPanel, PressesOutsideLeaveItOpenAndTheCloseButtonClosesIt)
{
    paint (PaintSlot::linkPanel);
    EXPECT_FALSE (pressAt ({ 5.0f, 5.0f }));
    EXPECT_TRUE (roll->linkPanelOpen);
    EXPECT_TRUE (pressAt (roll->linkPanelRect.getCentre()));
    EXPECT_TRUE (pressAt ({ roll->linkPanelRect.getX() + 100.0f, roll->linkPanelRect.getY() + 20.0f }));
    EXPECT_TRUE (link->panelDragging);
    EXPECT_TRUE (link->dragTo ({ roll->linkPanelRect.getX() + 60.0f, roll->linkPanelRect.getY() + 40.0f }));
    // The press was at (100, 20) from the panel's corner and the drag ends at (60, 40), so the
    // offset is the difference, (-40, 20).
    EXPECT_EQ (link->panelOffset, juce::Point<float> (-40.0f, 20.0f));
    // Painting again brings closeBounds to the panel's moved position before it is pressed.
    paint (PaintSlot::linkPanel);
    EXPECT_TRUE (pressAt (link->closeBounds.getCentre()));
    EXPECT_FALSE (roll->linkPanelOpen);
}

TEST_F (LinkPanel, TheStandaloneBuildHasNoLink)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    // Binding to the replaced processor calls for the panel's open flag and the link pointer to be
    // set again.
    bind();
    roll->linkPanelOpen = true;
    link = RollLinkPanel::of (*roll);
    addPeer ({ 60 });
    paint (PaintSlot::linkPanel);
    EXPECT_TRUE (link->rowButtons.empty());
    EXPECT_FALSE (pressAt ({ 700.0f, 100.0f }));
    EXPECT_EQ (paint (PaintSlot::linkedGhostNotes).getPixelAt (700, 300).getAlpha(), 0);
}

// The ghost picture is drawn again when a shown peer's notes, the shown set or the view change,
// and not for a repaint or a rename; its pixels are a fresh roll's, and only its drawn tiles are
// blended, with the pixels of the whole picture blended over the roll.
TEST_F (LinkPanel, TheGhostPictureFollowsWhatItShowsAndNothingElse)
{
    roll->scrollRows = 50.0f;
    roll->viewStartBeat = 0.0f;
    paint (PaintSlot::linkPanel);
    auto& a = addPeer ({ 64, 66, 69, 71 });
    auto& b = addPeer ({ 60, 62 });
    // A pitch curve on the first note makes the picture include a bend as well as plain notes.
    a.mainSequence.setNotePitchPoints (a.mainSequence.getNotes().front().id, { { 0.0, 0.0 }, { 0.5, 1.5 }, { 1.0, -0.5 } });
    paint (PaintSlot::linkPanel);
    auto& registry = InstanceLinkRegistry::getInstance();
    // New peers start hidden, so the set is emptied in the registry and in the panel. Both are
    // changed together so that they agree on who is shown.
    registry.storeHiddenPeers (processor.get(), {});
    link->hiddenPeers.clear();

    juce::Image backdrop (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), false, juce::SoftwareImageType());
    {
        juce::Graphics g (backdrop);
        // The backdrop is opaque and its colour varies across the image, so blending errors show
        // up against differing colours.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff102030), 0.0f, 0.0f, juce::Colour (0xffa09070), 1400.0f, 900.0f, false));
        g.fillAll();
    }
    const auto sameBytes = [] (const juce::Image& x, const juce::Image& y)
    {
        const juce::Image::BitmapData a (x, juce::Image::BitmapData::readOnly), b (y, juce::Image::BitmapData::readOnly);
        // Compares only the pixel bytes of each line, leaving out any padding at its end. Both
        // images must have the same size and format, which holds for the images made in this test.
        for (int row = 0; row < a.height; ++row)
            if (std::memcmp (a.getLinePointer (row), b.getLinePointer (row), static_cast<size_t> (a.width * a.pixelStride)) != 0)
                return false;
        return true;
    };
    // The ghosts of a roll of its own on the same processor and view, its first ghost paint.
    const auto fresh = [&]
    {
        // A new roll has no picture from earlier paints. It copies the size, scroll, zoom and note
        // width, so a difference in pixels means that the tested roll kept an outdated picture.
        PianoRollEditor other (processor->mainSequence);
        other.setSize (roll->getWidth(), roll->getHeight());
        other.scanLayers = &processor->scanLayers;
        other.processor = processor.get();
        other.scrollRows = roll->scrollRows;
        other.viewStartBeat = roll->viewStartBeat;
        other.zoomX = roll->zoomX;
        other.noteWidthFactor = roll->noteWidthFactor;
        juce::Image image (juce::Image::ARGB, other.getWidth(), other.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        other.paintSlots[PaintSlot::linkedGhostNotes](g);
        return image;
    };
    const auto check = [&] (const char* what, bool redrawn)
    {
        SCOPED_TRACE (what);
        // The counter is read around a single paint, so the difference is 1 for a redraw and 0
        // when the kept picture was used. The later paint into the tiled copy is not counted.
        const int before = link->ghostPictureDraws;
        const auto ghosts = paint (PaintSlot::linkedGhostNotes);
        EXPECT_EQ (link->ghostPictureDraws - before, redrawn ? 1 : 0);
        EXPECT_TRUE (sameBytes (ghosts, fresh()));
        // over the roll: the drawn tiles alone give what the whole picture gives
        auto tiled = backdrop.createCopy(), whole = backdrop.createCopy();
        {
            juce::Graphics g (tiled);
            roll->paintSlots[PaintSlot::linkedGhostNotes](g);
        }
        {
            juce::Graphics g (whole);
            g.drawImageAt (ghosts, 0, 0);
        }
        EXPECT_TRUE (sameBytes (tiled, whole));
        // Guards against an empty pass: if no ghosts were drawn, the two blended images would
        // match each other and the backdrop too.
        EXPECT_FALSE (sameBytes (tiled, backdrop));
    };

    // The steps build on each other, since each check leaves an up-to-date picture behind. Only
    // the change made just before a check can then cause its redraw.
    check ("the first paint", true);
    check ("a repaint", false);
    registry.renameInstance (&a, "Renamed");
    check ("a peer renamed", false);
    // The new note sits at beat 2 in a shown peer, so the picture has to change without any change
    // to the view.
    a.mainSequence.addNote (67, 2.0, 1.0);
    check ("a note added to a shown peer", true);
    link->hiddenPeers.insert (&b);
    // The hidden set is stored in the registry as well, so a later synchronisation does not bring
    // the peer back.
    registry.storeHiddenPeers (processor.get(), link->hiddenPeers);
    check ("a peer hidden", true);
    roll->viewStartBeat = 0.5f;
    check ("the view scrolled", true);
    roll->noteWidthFactor *= 2.0f;
    check ("the notes thickened", true);
    // Confirms that the picture settles again after the changes and is not redrawn on each paint
    // from then on.
    check ("a repaint after all that", false);
}

}  // namespace
}  // namespace tq
