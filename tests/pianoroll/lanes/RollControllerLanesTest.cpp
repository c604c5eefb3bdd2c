// Controller lanes: the lane menu's items and results, the picker's items and decoding, lane
// names by the label rule, and MIDI learn end to end through the processor's block.

#include "pianoroll/core/RollProcessorFixture.h"

#include "pianoroll/commands/RollMenus.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Drives controller lanes through the roll's own handlers and reads the outcome back from its lane
// cache. Lanes are added to the processor's main sequence, flushed, and then cached, in that
// order, because the roll looks them up in the cache. Menu and picker results are plain integers,
// which the tests feed straight to the handlers. Learn takes three steps: start it on a lane, run
// a processor block that carries a controller message, then ask the roll to complete it.
class RollControllerLanesTest : public RollProcessorTest
{
protected:
    void SetUp() override
    {
        RollProcessorTest::SetUp();
        bind();
    }

    int addLane (int cc, const std::string& name = "")
    {
        const int id = processor->mainSequence.addCCLane (cc, name);
        processor->mainSequence.flushPendingCCLanesAndPurge();
        roll->refreshCCLaneCache();
        return id;
    }

    // Refreshes the cache first, so a test sees changes made since the last look. The reference
    // may point into that cache, so use it at once and do not hold it across another refresh.
    const CCAutomationLane& lane (int id)
    {
        roll->refreshCCLaneCache();
        const auto* l = roll->findCachedLane (id);
        // EXPECT rather than ASSERT, since ASSERT can be used only in functions that return void;
        // the fallback lane below lets the caller go on.
        EXPECT_NE (l, nullptr);
        static CCAutomationLane none;
        return l != nullptr ? *l : none;
    }

    // Runs one stereo block of 128 samples with the message at sample 3, the way MIDI from a host
    // comes in.
    void runBlock (const juce::MidiMessage& m)
    {
        juce::AudioBuffer<float> audio (2, 128);
        juce::MidiBuffer midi;
        midi.addEvent (m, 3);
        processor->processBlock (audio, midi);
    }

    // Searches the top level only, by exact text. The result refers into items, so the list must
    // outlive it; a missing name fails the test and yields an empty item.
    static const RollMenuItem& sub (const RollMenuItems& items, const juce::String& name)
    {
        for (const auto& item : items)
            if (item.text == name)
                return item;
        ADD_FAILURE() << name;
        static RollMenuItem none;
        return none;
    }
};

TEST_F (RollControllerLanesTest, LaneMenuShowsLearnStateChannelAndColour)
{
    const int a = addLane (1), b = addLane (74);
    // The lane is edited in the sequence itself, so the cache has to be refreshed before the menu
    // is asked for.
    if (auto* l = processor->mainSequence.getCCLaneForEdit (a))
    {
        l->ch = 10;
        l->color = 0xff8b5cf6;  // Violet
    }
    roll->refreshCCLaneCache();
    roll->startControllerLearn (a);

    const auto items = roll->getCcLaneMenuItems (a);
    EXPECT_EQ (items[0].id, 3);
    EXPECT_EQ (items[0].text, "Cancel Learn");
    EXPECT_TRUE (items[1].isSeparator());
    EXPECT_EQ (items[2].text, "Change CC Number...");
    const auto& channels = sub (items, "MIDI Channel").subItems;
    ASSERT_EQ (channels.size(), 16u);
    // Channel items carry 100 plus the channel, so channel 10 is id 110 and must be the only one
    // ticked.
    for (const auto& c : channels)
        EXPECT_EQ (c.ticked, c.id == 110) << c.text;
    EXPECT_EQ (channels[9].text, "Channel 10");
    const auto& colours = sub (items, "Colour").subItems;
    ASSERT_EQ (colours.size(), 10u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (colours[static_cast<size_t> (i)].ticked, i == 2);
    EXPECT_EQ (colours[2].text, "Violet");
    EXPECT_EQ (colours[9].id, 299);
    EXPECT_EQ (items.back().text, "Delete Lane");

    EXPECT_TRUE (roll->getCcLaneMenuItems (b)[0].text.endsWith (" Learn")) << "other lanes offer learn";
    // "Cancel Learn" also ends with " Learn", so the check above would not tell the two apart on
    // its own.
    EXPECT_NE (roll->getCcLaneMenuItems (b)[0].text, "Cancel Learn");
    // An id that belongs to no lane gives an empty menu.
    EXPECT_TRUE (roll->getCcLaneMenuItems (12345).empty());
}

TEST_F (RollControllerLanesTest, LaneMenuResults)
{
    const int id = addLane (1, "Mod");
    // 103 is 100 plus channel 3.
    roll->handleCcLaneMenuResult (id, 103);
    EXPECT_EQ (lane (id).ch, 3);
    roll->handleCcLaneMenuResult (id, 205);
    EXPECT_EQ (lane (id).color, 0xffef4444u);
    // 0 is what a popup menu returns when it is dismissed, and it must change nothing.
    roll->handleCcLaneMenuResult (id, 0);
    EXPECT_EQ (lane (id).ch, 3);

    // Learn from the menu, then cancel it there; the name stays.
    roll->handleCcLaneMenuResult (id, 3);
    EXPECT_EQ (roll->expr.ccLearnLaneId, id);
    roll->handleCcLaneMenuResult (id, 3);
    EXPECT_EQ (roll->expr.ccLearnLaneId, -1);
    EXPECT_EQ (lane (id).name, "Mod");

    // Deleting the shown and learning lane: the panel goes back to Velocity, learn ends.
    roll->expressionLaneTab = kExpressionController;
    roll->expressionCcLaneId = id;
    // Learn is started again so that the deletion, result 2, happens while the lane is both shown
    // and learning.
    roll->handleCcLaneMenuResult (id, 3);
    roll->handleCcLaneMenuResult (id, 2);
    // Looked up without a refresh, so the handler itself must have updated the cache; lane() would
    // report the missing lane as a failure.
    EXPECT_EQ (roll->findCachedLane (id), nullptr);
    EXPECT_EQ (roll->expressionLaneTab, kExpressionVelocity);
    EXPECT_EQ (roll->expressionCcLaneId, -1);
    EXPECT_EQ (roll->expr.ccLearnLaneId, -1);
}

// Ids from 5000 stand for mapped parameters and decode to -1000 minus the slot, so 5005 gives
// -1005. Ids from 100 stand for controllers, so 227 gives 127. Since 100 decodes to the valid code
// 0, "nothing picked" needs an empty optional and not a zero.
TEST_F (RollControllerLanesTest, PickerIdsDecodeToControllerCodes)
{
    struct Case { int id; std::optional<int> code; };
    const Case cases[] = { { 5000, -1000 }, { 5005, -1005 }, { 5127, -1127 }, { 100, 0 },  { 227, 127 },
                           { 1, -1 },       { 2, -2 },       { 3, -99 },      { 4, std::nullopt }, { 0, std::nullopt } };
    for (const auto& c : cases)
        EXPECT_EQ (PianoRollEditor::decodePickerId (c.id), c.code) << c.id;

    std::vector<int> picked;
    roll->pickerCallback = [&] (int code) { picked.push_back (code); };
    // 4 and 0 decode to nothing and must not reach the callback; 105 arrives as controller 5.
    for (const int id : { 4, 0, 105 })
        roll->decodePickerResult (id);
    EXPECT_EQ (picked, std::vector<int> { 5 });
}

TEST_F (RollControllerLanesTest, PickerListsMappedParametersOrOffersToLearnOne)
{
    auto items = roll->getControllerPickerItems();
    ASSERT_NE (findRollMenuItem (items, 4), nullptr);
    EXPECT_FALSE (findRollMenuItem (items, 4)->enabled);
    EXPECT_EQ (findRollMenuItem (items, 4)->text, "Plugin Parameters (learn one first)");

    // The first argument decides both id and label: slot 0 gives 5000 and "Param 1", slot 5 gives
    // 5005 and "Param 6". The unmapped slots between them are not listed.
    processor->mapParameter (0, 3, {}, -1);
    processor->mapParameter (5, 7, {}, -1);
    // The list is built afresh on each call, so it has to be fetched again to show the new
    // mappings.
    items = roll->getControllerPickerItems();
    EXPECT_EQ (findRollMenuItem (items, 4), nullptr);
    const auto& params = sub (items, "Plugin Parameters").subItems;
    ASSERT_EQ (params.size(), 2u);
    EXPECT_EQ (params[0].id, 5000);
    EXPECT_EQ (params[0].text, "Param 1");
    EXPECT_EQ (params[1].id, 5005);
    EXPECT_EQ (params[1].text, "Param 6");

    // Every controller 0..127 is reachable once through the four groups; the top list shows
    // only named controllers below 20.
    for (int n = 0; n < 128; ++n)
        EXPECT_NE (findRollMenuItem (items, 100 + n), nullptr) << n;
    EXPECT_EQ (sub (items, "96-127 (Data/Misc)").subItems.size(), 32u);
    EXPECT_EQ (items.back().text, "Channel Pressure (Aftertouch)");
    EXPECT_EQ (items[items.size() - 2].text, "Pitch Bend");
}

// The same lane is picked for again and again, so each pick must replace the name left by the one
// before. Code -1003 is slot 3, which is labelled "Param 4".
TEST_F (RollControllerLanesTest, PickedControllersNameTheLaneByTheLabelRule)
{
    const int id = addLane (1);
    struct Case { int code; juce::String name; };
    const Case cases[] = { { -1, "Pitch Bend" }, { -2, "Aftertouch" }, { 74, juce::String (ccControllerName (74)) },
                           { -1003, "Param 4" } };
    for (const auto& c : cases)
    {
        roll->applyPickedController (id, c.code);
        EXPECT_EQ (lane (id).cc, c.code);
        EXPECT_EQ (juce::String (lane (id).name), c.name);
    }
    // Starts learn instead of assigning a controller: the name changes, but the lane keeps -1003
    // from the last pick.
    roll->applyPickedController (id, PianoRollEditor::kPickerLearnCode);
    EXPECT_EQ (roll->expr.ccLearnLaneId, id);
    EXPECT_EQ (lane (id).name, "Learning...");
    EXPECT_EQ (lane (id).cc, -1003) << "the learn code is never stored";
}

// Completion returns true only once a controller message has come in after learn started, and it
// then writes number, channel and name to the lane.
TEST_F (RollControllerLanesTest, LearnTakesTheNextControllerMessageThroughTheBlock)
{
    processor->prepareToPlay (44100.0, 128);
    const int id = addLane (1);
    runBlock (juce::MidiMessage::controllerEvent (1, 7, 100));  // before learn: ignored
    roll->applyPickedController (id, PianoRollEditor::kPickerLearnCode);
    EXPECT_FALSE (roll->completeControllerLearn()) << "nothing arrived since the start";
    EXPECT_EQ (lane (id).name, "Learning...");

    // Pitch bend has no controller number, so it is stored as -1; the channel comes from the
    // message.
    runBlock (juce::MidiMessage::pitchWheel (3, 9000));
    EXPECT_TRUE (roll->completeControllerLearn());
    EXPECT_EQ (lane (id).cc, -1);
    EXPECT_EQ (lane (id).ch, 3);
    EXPECT_EQ (lane (id).name, "Pitch Bend");
    EXPECT_EQ (roll->expr.ccLearnLaneId, -1);

    // A control change on channel 16, and channel pressure.
    roll->startControllerLearn (id);
    runBlock (juce::MidiMessage::controllerEvent (16, 74, 20));
    EXPECT_TRUE (roll->completeControllerLearn());
    EXPECT_EQ (lane (id).cc, 74);
    EXPECT_EQ (lane (id).ch, 16);
    roll->startControllerLearn (id);
    runBlock (juce::MidiMessage::channelPressureChange (2, 50));
    EXPECT_TRUE (roll->completeControllerLearn());
    EXPECT_EQ (lane (id).name, "Aftertouch");

    // Notes do not count; a deleted lane still ends learn.
    roll->startControllerLearn (id);
    // A note leaves learn waiting, so completion returns false.
    runBlock (juce::MidiMessage::noteOn (1, 60, 0.5f));
    EXPECT_FALSE (roll->completeControllerLearn());
    roll->handleCcLaneMenuResult (id, 2);
    // Learn is started on an id whose lane is gone. The next message still completes it, so the
    // roll does not stay in learn with nothing to write to.
    roll->startControllerLearn (id);
    runBlock (juce::MidiMessage::controllerEvent (1, 11, 1));
    EXPECT_TRUE (roll->completeControllerLearn());
    EXPECT_EQ (roll->expr.ccLearnLaneId, -1);
}

// Packs and unpacks each pairing of code and channel to show that the three fields do not disturb
// one another.
TEST (LastControllerPacking, RoundTripsEveryCodeAndChannel)
{
    for (const int code : { -2, -1, 0, 64, 127 })
        for (const int channel : { 1, 9, 16 })
        {
            // The negative codes test that the sign survives, and a count one below the 32-bit
            // maximum that its high bits are neither cut off nor spill into the other fields.
            const LastControllerSeen::Seen s { code, channel, 0xfffffffeu };
            const auto back = LastControllerSeen::unpack (LastControllerSeen::pack (s));
            EXPECT_EQ (back.number, code);
            EXPECT_EQ (back.channel, channel);
            EXPECT_EQ (back.count, s.count);
        }
}

} // namespace
} // namespace tq::test
