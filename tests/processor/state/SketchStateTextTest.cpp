// The state writer writes note lists straight as text and the rest of the document through
// its elements; its bytes must equal the whole element tree written by the framework.

#include "model/xml/ModelXmlFixtures.h"
#include "model/SketchContainer.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace tq
{
namespace
{

// Mixes characters that XML has to escape with UTF-8 sequences of two, three and four bytes. In
// the saved text a tab turns into the numeric reference 9 and é into 233, while the apostrophes
// stay. The text ends in what already looks like an entity, so its ampersand has to be escaped
// again to load as the same characters.
const char* const kAwkwardText = "A \"q\" & <b> 'c'\tT\nL\rR \xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb5 ]]> &amp;";

std::string awkward(const char* prefix)
{
    return std::string(prefix) + " " + kAwkwardText;
}

juce::String awkwardJuce(const char* prefix)
{
    // CharPointer_UTF8 is needed because a juce::String made from a plain char pointer takes the
    // bytes as ASCII. The temporary std::string lives until the end of the full expression, so the
    // pointer stays valid while it is read.
    return juce::String(juce::CharPointer_UTF8(awkward(prefix).c_str()));
}

// Numbers whose text takes every branch of the framework's double formatting.
const double kAwkwardNumbers[] = { -0.0,    0.0,          5e-324,        1e-300,      -2.5e-7,    1e-5,
                                   1.5e-5,  0.1 + 0.2,    1.0 / 3.0,     -2.0 / 3.0,  0.999999999, 123456.7890123456,
                                   999999.5, 1e6,         -1e6,          1e300,       -1.7976931348623157e308,
                                   std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() };

NoteData awkwardNote(int i)
{
    NoteData n = (i % 10 == 0) ? testxml::makeRichNote() : NoteData{};
    // Picks entry (i + k) modulo 19, the table's length. Over 19 consecutive notes a given field
    // meets each number once: k = 0 gives note 13 the 1e6 and note 14 the -1e6, so the starts are
    // not ascending either.
    const auto number = [i](int k) { return kAwkwardNumbers[static_cast<std::size_t>(i + k) % std::size(kAwkwardNumbers)]; };
    n.nn = 20 + i % 90;
    n.start = i * 0.25 + number(0);
    // For a finite entry, fmod and abs keep the length from 0.5 up to, but not including, 3.5,
    // however large the number is.
    n.len = 0.5 + std::abs(std::fmod(number(1), 3.0));
    n.mp = number(2);
    n.vel = 1 + i % 127;
    n.PP.push_back(testxml::pitchPoint(number(3), number(4), number(5), number(6), number(7), number(8), i % 3 == 0));
    n.PressP.push_back(testxml::ccPoint(number(9), number(10), number(11), number(12), number(13), number(14)));
    if (i % 7 == 0)
        n.SlideP.push_back(testxml::ccPoint(0.5, number(15)));
    return n;
}

NoteList awkwardNotes(int count)
{
    NoteList notes;
    for (int i = 0; i < count; ++i)
        notes.push_back(awkwardNote(i));
    return notes;
}

CCAutomationLane awkwardLane(int cc)
{
    CCAutomationLane lane;
    lane.cc = cc;
    lane.ch = 3;
    lane.name = awkward("Lane");
    lane.color = 0x80ff8000;
    lane.defVal = 1.0 / 3.0;
    for (int k = 0; k < 6; ++k)
        lane.points.push_back(testxml::ccPoint(k * 0.75, kAwkwardNumbers[static_cast<std::size_t>(k) % 12], -0.1, 0.0, 0.1, 0.0, k % 2 == 0));
    CCLaneLfo lfo;
    lfo.t0 = 0.5;
    lfo.t1 = 2.5;
    lfo.cy = 3.0;
    lfo.perp = true;
    lfo.CSP = { testxml::ccPoint(0.0, 0.25) };
    lfo.CGP = { testxml::ccPoint(0.5, 0.1), testxml::ccPoint(2.5, 0.9) };
    lane.lfos.push_back(lfo);
    return lane;
}

juce::MemoryBlock containerOf(const juce::XmlElement& root)
{
    // This is the reference side: the framework writes the tree itself, and the processor's own
    // writer is measured against these bytes.
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(root, block);
    return block;
}

std::string textOf(const juce::MemoryBlock& block)
{
    // The block contains a binary length and a closing zero, so the size is passed; a C string
    // would end at the first zero byte.
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

// Every kind of content the document holds: notes in the main sequence (enough to be written
// in several parts), in its states, in patterns and their states; lanes, an arrangement,
// triggers, carried elements of other programs, and texts and numbers that need care.
void fillAwkwardSketch(TonquillAudioProcessor& p)
{
    p.instanceName = awkwardJuce("Instance");
    p.mainSequence.setNotes(awkwardNotes(12));
    p.mainSequence.setCCLanes({ awkwardLane(74), awkwardLane(CCAutomationLane::kPitchBend) });
    p.mainSequence.addState(awkward("Verse"));
    p.mainSequence.setNotes(awkwardNotes(30));
    p.mainSequence.addState(awkward("Chorus"));

    auto& bass = p.patternList.addPattern(awkward("Bass"), 8.0);
    bass.col = 0xff102030;
    bass.sequence->setNotes(awkwardNotes(25));
    bass.sequence->setCCLanes({ awkwardLane(1) });
    bass.sequence->addState(awkward("Pattern state"));
    auto& empty = p.patternList.addPattern(awkward("Empty"), 4.0);
    auto& track = p.patternList.addTrack(awkward("Track"));
    auto& clip = p.patternList.addClip(track, 1, bass.id);
    clip.name = awkward("Clip");
    clip.start = 1.0 / 3.0;
    clip.hasTake = true;
    clip.cues.push_back(TakeCue{ 2, 0.125, -1.0, 60, 3, 99 });
    p.patternList.addClip(track, 2, empty.id).start = 1e-7;
    p.patternList.markers.push_back(ArrangementMarker{ 5e-324, awkward("Marker"), 7, 8 });

    TriggerModRoute route;
    route.source = 2;
    route.target = 3;
    route.anchor = -0.0;
    route.curve = { { 0.0, 0.0 }, { 1.0 / 3.0, 0.8 }, { 1.0, 1e-300 } };
    p.triggerModRoutes.push_back(route);
    TriggerCue cue;
    cue.note = 48;
    cue.beat = 123456.7890123456;
    cue.name = awkwardJuce("Cue");
    p.triggerCues.push_back(cue);
    p.republishTriggerData();
    p.tempoBpm.store(133.33333333333334);
    p.loopEndBeat.store(1e-300);

    // Elements other programs keep in the file come back through a load, with text children.
    juce::MemoryBlock state;
    p.getStateInformation(state);
    auto doc = readSketchContainerXml(state.getData(), state.getSize());
    // ASSERT macros need a function without a return value, so this helper has to stay void. A
    // failure leaves just the helper; the calling test runs on.
    ASSERT_NE(doc, nullptr);
    auto* mobile = doc->createNewChildElement("Mobile");
    mobile->setAttribute("kind", awkwardJuce("phone"));
    mobile->addTextElement(awkwardJuce("text"));
    // VoiceRoutes is already in the saved document, whereas Mobile is created here, so both an
    // extended and an added element go through the load.
    auto* routes = doc->getChildByName("VoiceRoutes");
    ASSERT_NE(routes, nullptr);
    routes->setAttribute("slots", awkwardJuce("route"));
    const auto block = containerOf(*doc);
    ASSERT_TRUE(p.loadSketchState(block.getData(), block.getSize(), true).wasOk());

    // Enough main notes for the list to be written in more than one part.
    p.mainSequence.setNotes(awkwardNotes(4100));
    p.boundPatternId.store(bass.id);
}

TEST(SketchStateText, StateBytesEqualTheWholeElementTreeWrittenByTheFramework)
{
    TonquillAudioProcessor p;
    fillAwkwardSketch(p);

    juce::MemoryBlock state;
    p.getStateInformation(state);
    const std::string text = textOf(state);
    const std::string fromTree = textOf(containerOf(*p.buildSketchDocument()));
    // Equal sizes are a precondition of the std::mismatch call below: with three iterators it
    // reads as far into fromTree as text is long.
    ASSERT_EQ(text.size(), fromTree.size());
    // Comparing inside EXPECT_TRUE keeps gtest from printing both texts, with their 4100 main
    // notes, on a failure; the byte offset is printed in their place.
    EXPECT_TRUE(text == fromTree) << "the first difference is at byte "
                                  << std::mismatch(text.begin(), text.end(), fromTree.begin()).first - text.begin();

    // The fixture holds what it means to: the awkward texts and numbers, and every note list.
    for (const char* piece : { "&quot;q&quot; &amp; &lt;b&gt; 'c'&#9;T&#10;L&#13;R &#233; &#26085;&#26412; &#127925; ]]&gt; &amp;amp;",
                               "\"-0.0\"", "e-324\"", "e-300\"", "e300\"", "\"123456.7890123456\"", "inf",
                               "<Mobile kind=", "<VoiceRoutes slots=\"route", "<Notes/>" })
        EXPECT_NE(text.find(piece), std::string::npos) << piece;
    const auto doc = readSketchContainerXml(state.getData(), state.getSize());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->getChildByName("Notes")->getNumChildElements(), 4100);
    EXPECT_EQ(doc->getChildByName("States")->getNumChildElements(), 2);
    const juce::XmlElement* bass = nullptr;
    for (const auto* pattern : doc->getChildByName("Arrangement")->getChildWithTagNameIterator("Pattern"))
        if (pattern->getStringAttribute("name").startsWith("Bass"))
            bass = pattern;
    ASSERT_NE(bass, nullptr);
    EXPECT_EQ(bass->getChildByName("Notes")->getNumChildElements(), 25);
    EXPECT_NE(bass->getChildByName("States"), nullptr);
    // A SHA-256 digest has 32 bytes, which makes 64 hexadecimal digits.
    EXPECT_EQ(doc->getStringAttribute("nativeSha256").length(), 64);
}

TEST(SketchStateText, APatternNameWithAReferenceToANonCharacterSavesAgain)
{
    // The name is copied through the framework's string counting when the state is written.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tonquill><Notes/>"
                             "<Arrangement><Pattern id=\"1\" name=\"&#x400000;Bass &#xD800;\" adopt=\"1\"/></Arrangement></Tonquill>";
    // The container is put together by hand because containerOf starts from parsed elements, where
    // the character references would already be resolved. It consists of a four-byte mark, the
    // text's length with the lowest byte first (300 would give 44, 1, 0, 0) and the text. The
    // final null is written, but the length doesn't count it.
    juce::MemoryBlock block;
    block.append("VC2!", 4);
    for (int i = 0; i < 4; ++i)
    {
        const char byte = static_cast<char>((text.size() >> (8 * i)) & 0xffu);
        block.append(&byte, 1);
    }
    block.append(text.data(), text.size() + 1);

    TonquillAudioProcessor p;
    ASSERT_TRUE(p.loadSketchState(block.getData(), block.getSize(), true).wasOk());
    const auto* pattern = p.patternList.findPattern(1);
    ASSERT_NE(pattern, nullptr);
    // Both references, one above the Unicode range and one a lone surrogate, load as the
    // replacement character U+FFFD. The literal is split because B and a are hexadecimal digits
    // and would be read as part of the escape before them.
    EXPECT_EQ(pattern->name, "\xef\xbf\xbd" "Bass \xef\xbf\xbd");
    p.boundPatternId.store(1);  // the pattern's name goes into the identity hash
    juce::MemoryBlock state;
    p.getStateInformation(state);
    const auto doc = readSketchContainerXml(state.getData(), state.getSize());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->getStringAttribute("nativeSha256").length(), 64);
}

TEST(SketchStateText, AnEmptySketchWritesTheSameBytesAsTheTree)
{
    TonquillAudioProcessor p;
    juce::MemoryBlock state;
    p.getStateInformation(state);
    EXPECT_TRUE(state == containerOf(*p.buildSketchDocument()));
}

TEST(SketchStateText, LoadingReadsTheSameSketchAsTheWholeElementTree)
{
    TonquillAudioProcessor source;
    fillAwkwardSketch(source);
    juce::MemoryBlock state;
    source.getStateInformation(state);

    // The lists read straight from the text, and the document read whole by the framework.
    TonquillAudioProcessor fast;
    ASSERT_TRUE(fast.loadSketchState(state.getData(), state.getSize(), true).wasOk());
    TonquillAudioProcessor whole;
    const auto doc = readSketchContainerXml(state.getData(), state.getSize());
    ASSERT_NE(doc, nullptr);
    // This path feeds the parsed document to applySketchDocument, while fast went through
    // loadSketchState. Both calls pass true as the last argument, so the way of reading is what
    // differs.
    whole.applySketchDocument(*doc, true);

    // Guards against two equally empty results, which would pass the comparison below.
    EXPECT_EQ(fast.mainSequence.getNumNotes(), 4100);
    juce::MemoryBlock a, b;
    fast.getStateInformation(a);
    whole.getStateInformation(b);
    // The two processors are compared through what they save, so a difference in something that is
    // not part of the state stays unnoticed here.
    EXPECT_TRUE(a == b);
}

}  // namespace
}  // namespace tq
