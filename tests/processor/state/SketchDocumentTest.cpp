/*
 * Checks how a TonquillAudioProcessor turns its state into an XML document in a binary container
 * and reads it back. The helpers form a loop: a processor is saved to bytes, the bytes are read as
 * XML, and the XML can be changed, packed again and loaded into the same or another processor.
 * Tests then compare whole byte blocks, single attributes or live fields. A cached notes digest
 * sits beside this path, and its rebuild counter rises when a save has to work the digest out, so
 * tests read the counter before they save. Each test makes its own processors.
 */
#include "model/SketchContainer.h"
#include "model/xml/NoteXml.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/state/SketchStateBytes.h"
#include "../core/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tq
{
namespace
{

// Gives the whole container: four bytes of magic, four of length, the text and a zero byte.
// Comparing two of these blocks therefore compares the complete saved state, not just its XML.
juce::MemoryBlock stateOf(TonquillAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

// Saves afresh on each call, so it can also work out the notes digest and fill its cache. The tree
// it returns is a snapshot: changes made to it reach a processor only through load().
std::unique_ptr<juce::XmlElement> documentOf(TonquillAudioProcessor& p)
{
    const auto block = stateOf(p);
    return readSketchContainerXml(block.getData(), block.getSize());
}

// Packs with the framework's own writer, so hand-made documents do not depend on the processor's
// writer. It takes a parsed element and so cannot produce malformed text; the test for damaged
// containers builds that by hand.
juce::MemoryBlock containerOf(const juce::XmlElement& root)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(root, block);
    return block;
}

// Uses the host's entry point, which returns nothing, so a refused document passes silently here.
// Tests that need the outcome call loadSketchState instead.
void load(TonquillAudioProcessor& p, const juce::XmlElement& root)
{
    const auto block = containerOf(root);
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

// Gives null for text that is not well formed. Most callers dereference the result at once, so the
// literals they pass must parse.
std::unique_ptr<juce::XmlElement> xml(const juce::String& text)
{
    return juce::parseXML(text);
}

// Direct children only, in document order, with repeated tags kept.
std::vector<juce::String> childTags(const juce::XmlElement& e)
{
    std::vector<juce::String> tags;
    for (const auto* c : e.getChildIterator())
        tags.push_back(c->getTagName());
    return tags;
}

// A processor with something in every section the document carries.
void fillSketch(TonquillAudioProcessor& p)
{
    // Three notes here and one between the two states make the four notes that the round trip test
    // counts.
    p.mainSequence.addNote(60, 0.0, 1.0);
    p.mainSequence.addNote(64, 1.0, 0.5);
    p.mainSequence.addNote(67, 2.0, 2.0);
    p.mainSequence.addCCLane(74, "Cutoff");
    p.mainSequence.addState("Verse");
    p.mainSequence.addNote(72, 3.0, 1.0);
    p.mainSequence.addState("Chorus");

    // As the first route, its curve is written as the child triggerModRoute0Curve, which the order
    // test looks for by that name.
    TriggerModRoute route;
    route.source = 2;
    route.target = 3;
    route.curve = { { 0.0, 0.0 }, { 0.5, 0.8 }, { 1.0, 1.0 } };
    p.triggerModRoutes.push_back(route);
    TriggerCue cue;
    cue.note = 48;
    cue.beat = 4.0;
    cue.name = "Lift";
    p.triggerCues.push_back(cue);
    // Both vectors were edited directly, so the call comes after the route and the cue are in
    // place.
    p.republishTriggerData();

    auto& pattern = p.patternList.addPattern("Bass", 8.0);
    pattern.sequence->addNote(36, 0.0, 1.0);
    auto& track = p.patternList.addTrack("Drums");
    auto& clip = p.patternList.addClip(track, 1, pattern.id);
    clip.start = 4.0;

    // Several values differ from what a document without attributes loads, such as an editor width
    // of 1200 against 1000 and a manual loop end of 12 against an effective 16. A value dropped on
    // load would then change the bytes of the next save.
    p.setBuiltInKind(BuiltInInstrumentType::synth);
    p.editorW = 1200;
    p.setTimeSignature(7, 8);
    p.mpePitchBendRange.store(24);
    p.playbackGroove.on.store(true);
    p.playbackGroove.swing.store(0.25f);
    p.loopEndBeat.store(12.0);
    p.loopEndManual.store(true);
    p.triggerNote.store(50);
    p.block.metronome.volume.store(0.5f);

    // View values arrive the way the editor's saved sketches bring them.
    auto doc = documentOf(p);
    doc->setAttribute("viewZoomX", 3.5);
    doc->setAttribute("scaleRoot", 2);
    doc->setAttribute("uiTool", 3);
    doc->setAttribute("uiEDO", 19);
    doc->setAttribute("videoPath", "/videos/clip.mp4");
    doc->setAttribute("tuneRootSrc", 4);
    // addChildElement takes ownership of the raw pointer, hence the release().
    doc->addChildElement(xml(R"(<SavedDesigns><Design name="Warm" colA="-16776961" grad="1"/></SavedDesigns>)").release());
    doc->addChildElement(xml(R"(<CustomNoteSettings><CNS nn="36" name="Kick"/></CustomNoteSettings>)").release());
    doc->addChildElement(xml(R"(<Mobile kind="phone"><Thing a="1"/></Mobile>)").release());
    // Loading into the same processor means that a filled sketch has already been through one save
    // and one load before a test sees it.
    load(p, *doc);
}

// ---- round trip ----

TEST(SketchDocument, RoundTripIsByteIdentical)
{
    // Saves a, loads b from those bytes and saves b. Equal bytes show that whatever the first save
    // wrote was read and written again in the same order and format.
    TonquillAudioProcessor a;
    fillSketch(a);
    const auto first = stateOf(a);

    TonquillAudioProcessor b;
    b.setStateInformation(first.getData(), static_cast<int>(first.getSize()));
    const auto second = stateOf(b);

    // Skips the eight header bytes, and leaves out nine in all so that the closing zero is not
    // part of the string. Comparing text first gives a readable difference when the byte
    // comparison would only say false.
    auto text = [](const juce::MemoryBlock& b) {
        return juce::String::fromUTF8(static_cast<const char*>(b.getData()) + 8, static_cast<int>(b.getSize()) - 9);
    };
    EXPECT_EQ(text(first), text(second));
    EXPECT_TRUE(first == second);

    const auto doc = documentOf(b);
    // The stored value is 3.5; reading it as an integer stops at the point and gives 3.
    EXPECT_EQ(doc->getIntAttribute("viewZoomX"), 3);
    EXPECT_EQ(doc->getIntAttribute("uiEDO"), 19);
    EXPECT_EQ(b.mainSequence.getNumNotes(), 4);
    EXPECT_EQ(b.mainSequence.getCCLanes().size(), 1u);
    ASSERT_EQ(b.triggerCues.size(), 1u);
    EXPECT_EQ(b.triggerCues[0].name, "Lift");
    EXPECT_EQ(b.getBuiltInKind(), BuiltInInstrumentType::synth);
    EXPECT_EQ(b.getTimeSignature(), std::make_pair(7, 8));
}

TEST(SketchDocument, OrderOfTheFirstAttributesAndOfTheChildren)
{
    TonquillAudioProcessor p;
    fillSketch(p);
    const auto doc = documentOf(p);

    // The first eighteen attributes have fixed positions. nativeSha256 can stand among them
    // because the sketch has few notes; past 20000 it is left out and the later names would move
    // up by one.
    const char* leading[] = { "version", "schema", "sketchId", "revisionId", "parentRevisionId", "revisionKind",
                              "createdAt", "displayName", "dirty", "boundPattern", "liveState", "patternCount",
                              "noteCount", "nativeSha256", "voiceBus", "editorW", "editorH", "timeSigNum" };
    for (int i = 0; i < static_cast<int>(std::size(leading)); ++i)
        EXPECT_EQ(doc->getAttributeName(i), leading[i]) << i;

    const auto tags = childTags(*doc);
    const std::vector<juce::String> expected{ "HostedPlugin", "ParamMappings", "FxChain", "MidiGenerator", "VoiceRoutes", "Notes",
                                              "States", "triggerModRoute0Curve", "TriggerCues", "Theme" };
    // Must hold before the next line, which builds a range of expected.size() tags from the start
    // of the list.
    ASSERT_GE(tags.size(), expected.size());
    EXPECT_EQ(std::vector<juce::String>(tags.begin(), tags.begin() + static_cast<long>(expected.size())), expected);
    // The saved look collections and lanes follow the instrument, then the arrangement; the
    // carried "Mobile" element comes last.
    auto pos = [&](const char* tag) { return std::find(tags.begin(), tags.end(), juce::String(tag)) - tags.begin(); };
    // A missing tag gets the position tags.size(). One in the middle of the chain, such as
    // CCLanes, then fails as the left side of the next comparison.
    EXPECT_LT(pos("Theme"), pos("SavedDesigns"));
    EXPECT_LT(pos("SavedDesigns"), pos("videoMarkers"));
    EXPECT_LT(pos("videoMarkers"), pos("CCLanes"));
    EXPECT_LT(pos("CCLanes"), pos("Arrangement"));
    EXPECT_LT(pos("Arrangement"), pos("CustomNoteSettings"));
    EXPECT_EQ(tags.back(), "Mobile");
    EXPECT_EQ(doc->getStringAttribute("version"), "0.9.10.0");
    EXPECT_EQ(doc->getStringAttribute("schema"), "tonquill-sketch/1");
    // fillSketch sets this attribute last before it reloads, and a save by the processor must end
    // with it too.
    EXPECT_EQ(doc->getAttributeName(doc->getNumAttributes() - 1), "tuneRootSrc");
}

// ---- identity and revisions ----

TEST(SketchDocument, IdentityBeforeAndAfterTheFirstSave)
{
    // Follows one sketch through two revisions. The document is read between beginRevision and
    // endRevision as well as after, because that is when the new revision must already show in the
    // saved bytes.
    TonquillAudioProcessor p;
    p.mainSequence.addNote(60, 0.0, 1.0);
    auto doc = documentOf(p);
    const auto sketchId = doc->getStringAttribute("sketchId");
    // Parsing the id and printing it again gives the same text only if it was already in the
    // dashed form: 32 hex digits and 4 dashes, 36 characters.
    EXPECT_TRUE(juce::Uuid(sketchId).toDashedString() == sketchId && sketchId.length() == 36) << sketchId;
    // The fallback "absent" differs from the expected empty string, so these attributes have to be
    // present and empty, not missing.
    for (const auto* a : { "revisionId", "parentRevisionId", "revisionKind", "createdAt" })
        EXPECT_EQ(doc->getStringAttribute(a, "absent"), "") << a;
    EXPECT_EQ(doc->getStringAttribute("displayName"), "Untitled");
    EXPECT_EQ(doc->getIntAttribute("dirty"), 1);

    // From here until endRevision the document already names the new revision and counts as clean.
    // The parent is empty since no revision came before.
    p.beginRevision("save");
    doc = documentOf(p);
    const auto firstRevision = doc->getStringAttribute("revisionId");
    EXPECT_EQ(doc->getStringAttribute("sketchId"), sketchId);
    EXPECT_EQ(doc->getIntAttribute("dirty"), 0);
    EXPECT_EQ(doc->getStringAttribute("revisionKind"), "save");
    EXPECT_EQ(doc->getStringAttribute("parentRevisionId"), "");
    EXPECT_TRUE(doc->getStringAttribute("createdAt").containsOnly("0123456789"));
    p.endRevision(true);

    // Ending with true keeps the revision: the id is the one seen while it was open, not a newly
    // made one.
    doc = documentOf(p);
    EXPECT_EQ(doc->getStringAttribute("revisionId"), firstRevision);
    EXPECT_EQ(doc->getIntAttribute("dirty"), 0);

    // The edit gives the second revision something to hold; its parent must be the id of the
    // first. Once it has ended, one more note makes the document dirty again.
    p.mainSequence.addNote(62, 1.0, 1.0);
    p.beginRevision("autosave");
    doc = documentOf(p);
    EXPECT_EQ(doc->getStringAttribute("parentRevisionId"), firstRevision);
    EXPECT_EQ(doc->getStringAttribute("revisionKind"), "autosave");
    p.endRevision(true);
    EXPECT_EQ(documentOf(p)->getIntAttribute("dirty"), 0);
    p.mainSequence.addNote(63, 1.0, 1.0);
    EXPECT_EQ(documentOf(p)->getIntAttribute("dirty"), 1);
}

// The name of the sketch file without its extension wins, then the instance name; with neither,
// the name is "Untitled", as the identity test shows. So "My Song.tq" gives "My Song" although the
// instance is still called "Lead".
TEST(SketchDocument, DisplayNameComesFromTheFileThenTheInstanceName)
{
    test::ScratchFolder folder;
    const auto file = folder.child("My Song.tq");
    file.replaceWithText("x");
    TonquillAudioProcessor p;
    p.instanceName = "Lead";
    EXPECT_EQ(documentOf(p)->getStringAttribute("displayName"), "Lead");
    EXPECT_EQ(documentOf(p)->getStringAttribute("instanceName"), "Lead");
    p.setSketchFile(file);
    EXPECT_EQ(documentOf(p)->getStringAttribute("displayName"), "My Song");
}

TEST(SketchDocument, LoadedIdentityIsAdoptedAndAMissingOneIsMade)
{
    TonquillAudioProcessor p;
    load(p, *xml(R"(<Tonquill sketchId="0c8e3c0e-95a1-4f3c-9d51-6c1d2a3b4c5d" revisionId="r2" parentRevisionId="r1"
                     revisionKind="saveas" createdAt="1700000000000"/>)"));
    // A reference to the live record, so the checks after the second load see the new values
    // without fetching it again.
    const auto& r = p.getRevisionRecord();
    EXPECT_EQ(r.sketchId, "0c8e3c0e-95a1-4f3c-9d51-6c1d2a3b4c5d");
    EXPECT_EQ(r.revisionId, "r2");
    EXPECT_EQ(r.parentRevisionId, "r1");
    EXPECT_EQ(r.revisionKind, "saveas");
    EXPECT_EQ(r.createdAt, "1700000000000");

    // Without a sketchId the document gets a fresh 36 character id, not the one from the load
    // before, and its revisionId is dropped: "r9" is not kept for a sketch that has just been
    // given a new identity.
    load(p, *xml(R"(<Tonquill revisionId="r9"/>)"));
    EXPECT_EQ(r.sketchId.length(), 36);
    EXPECT_NE(r.sketchId, "0c8e3c0e-95a1-4f3c-9d51-6c1d2a3b4c5d");
    EXPECT_EQ(r.revisionId, "");
}

// ---- the notes hash ----

void fillNotes(NoteSequence& s, int count)
{
    // The content depends on count alone. Keys run from 36 to 83 and start over, so note 47 has
    // key 83 and note 48 has key 36 again. Starts are a quarter beat apart: 5000 notes fill 1250
    // beats. A count of zero empties the sequence.
    NoteList notes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        notes[static_cast<size_t>(i)].nn = 36 + i % 48;
        notes[static_cast<size_t>(i)].start = i * 0.25;
        notes[static_cast<size_t>(i)].len = 0.25;
    }
    s.setNotes(notes);
}

// The limit is inclusive: 20000 notes still get a digest of 64 characters, the length of a SHA-256
// in hex, while 20001 notes leave the attribute out altogether. The note count stays exact on both
// sides.
TEST(SketchDocument, NotesHashUpToTwentyThousandNotes)
{
    TonquillAudioProcessor p;
    fillNotes(p.mainSequence, 20000);
    auto doc = documentOf(p);
    EXPECT_EQ(doc->getIntAttribute("noteCount"), 20000);
    EXPECT_EQ(doc->getStringAttribute("nativeSha256").length(), 64);

    fillNotes(p.mainSequence, 20001);
    doc = documentOf(p);
    EXPECT_EQ(doc->getIntAttribute("noteCount"), 20001);
    EXPECT_FALSE(doc->hasAttribute("nativeSha256"));
}

// The first state after a change works the digest out while its text is written; its bytes are
// those of the next state, which takes the digest from the cache, and its digest is the one
// the document gives when it works it out at once.
TEST(SketchDocument, StateWithTheDigestWorkedOutIsTheSameBytesAsWithItCached)
{
    // The row whose instance name contains the attribute's own text makes sure that the digest
    // does not land inside another value. The larger counts cover long note lists, and the last
    // row a digest that is not taken from the main sequence.
    const struct
    {
        const char* what;
        int numNotes;
        const char* instanceName;
        bool boundPattern;
    } cases[] = {
        {"no notes", 0, "", false},
        {"a few notes", 3, "Lead", false},
        {"notes written in parts", 5000, "", false},
        {"a name that reads like the attribute",
         5, "nativeSha256=\"0000000000000000000000000000000000000000000000000000000000000000\"", false},
        {"the bound pattern's notes", 2500, "", true},
    };
    for (const auto& c : cases)
    {
        TonquillAudioProcessor p;
        p.instanceName = c.instanceName;
        fillNotes(p.mainSequence, c.numNotes);
        if (c.boundPattern)
        {
            // One note more than the main sequence, 2501 against 2500, so a digest of the wrong
            // sequence would differ from the expected one.
            auto& pattern = p.patternList.addPattern("Other", 4.0);
            fillNotes(*pattern.sequence, c.numNotes + 1);
            p.boundPatternId.store(pattern.id);
        }
        // Read before the first state. The first adds one rebuild and the second none, so the two
        // together must raise the counter by exactly one.
        const int builds = p.getNativeShaCache().rebuilds;
        const auto first = stateOf(p);
        const auto second = stateOf(p);
        EXPECT_EQ(p.getNativeShaCache().rebuilds, builds + 1) << c.what;
        EXPECT_TRUE(first == second) << c.what;

        // Reading the first state back also shows that putting the digest in later left the XML
        // well formed and the instance name unchanged.
        const auto written = readSketchContainerXml(first.getData(), first.getSize());
        ASSERT_NE(written, nullptr) << c.what;
        EXPECT_EQ(written->getStringAttribute("instanceName"), c.instanceName) << c.what;
        // The sequence the digest covers. The lookup can be dereferenced because a bound pattern
        // was added to the list a few lines above.
        auto& sequence = c.boundPattern ? *p.patternList.findPattern(p.boundPatternId.load())->sequence : p.mainSequence;
        sequence.setNotes(sequence.getNotes());  // a new revision: the cache no longer holds
        // The cache was just made stale, so this digest is worked out anew and does not merely
        // repeat the value the first state stored.
        EXPECT_EQ(written->getStringAttribute("nativeSha256"), p.buildSketchDocument()->getStringAttribute("nativeSha256"))
            << c.what;
    }
}

// A state shares the notes it writes; an edit after it reaches the next state and leaves the
// shared notes as they were.
// The state handed over in pieces: each byte once, no piece the whole text, the pieces up to
// the digest last while it is worked out, and the same bytes as the joined state.
TEST(SketchDocument, StateInPiecesIsTheJoinedStateWithoutAJoinedCopy)
{
    // One call of the writer's callback. The bytes are copied, so the checks do not depend on the
    // data pointer staying valid after the call.
    struct Write
    {
        std::size_t offset;
        std::string bytes;
    };
    TonquillAudioProcessor p;
    fillNotes(p.mainSequence, 5000);
    // The order matters: the first pass works the digest out, and the second finds it cached
    // because the same processor's notes have not changed in between.
    for (const bool digestCached : {false, true})
    {
        const int builds = p.getNativeShaCache().rebuilds;
        std::vector<Write> writes;
        ASSERT_TRUE(writeStateInPieces(p, [&](std::size_t offset, const char* data, std::size_t size) {
            writes.push_back({offset, std::string(data, size)});
            return true;
        }));
        EXPECT_EQ(p.getNativeShaCache().rebuilds, builds + (digestCached ? 0 : 1));
        // Taken after the counter is checked, so this save cannot influence the rebuild count of
        // the writer under test.
        const auto joined = stateOf(p);

        // The pieces may arrive in any order, so they are copied to their offsets in a buffer of
        // the final size. The second vector counts the writes per byte: 0 would be a gap and 2 an
        // overlap.
        std::string assembled(joined.getSize(), '\0');
        std::vector<int> times(joined.getSize(), 0);
        std::size_t largest = 0;
        for (const auto& w : writes)
        {
            // Stops the test before the copy below could run past the end of the buffer.
            ASSERT_LE(w.offset + w.bytes.size(), assembled.size()) << digestCached;
            std::memcpy(assembled.data() + w.offset, w.bytes.data(), w.bytes.size());
            for (std::size_t i = 0; i < w.bytes.size(); ++i)
                ++times[w.offset + i];
            largest = std::max(largest, w.bytes.size());
        }
        EXPECT_TRUE(std::all_of(times.begin(), times.end(), [](int n) { return n == 1; })) << digestCached;
        EXPECT_EQ(std::memcmp(assembled.data(), joined.getData(), joined.getSize()), 0) << digestCached;
        EXPECT_LT(largest, joined.getSize()) << digestCached;
        EXPECT_GE(writes.size(), 4u) << digestCached;

        // The search text is 15 characters long: a space, the 12 of the name, then = and a quote.
        // The 64 digits therefore start at digestAt + 15.
        const auto digestAt = assembled.find(" nativeSha256=\"");
        ASSERT_NE(digestAt, std::string::npos);
        EXPECT_EQ(assembled.substr(digestAt + 15, 64), p.getNativeShaCache().hash.toStdString());
        const auto& last = writes.back();
        // Tests whether the start of the attribute lies in the last piece, as a half-open range.
        // While the digest is worked out, that piece comes last and the first write is not at
        // offset 0; with a cached digest the pieces start at 0 and the last one lies elsewhere.
        const bool lastHoldsDigest = last.offset <= digestAt && digestAt < last.offset + last.bytes.size();
        EXPECT_EQ(lastHoldsDigest, !digestCached);
        EXPECT_EQ(writes.front().offset == 0, digestCached);
    }

    // A write that fails ends it; the next state is whole.
    int calls = 0;
    // The callback accepts the first piece (1 < 2) and refuses the second (2 < 2 is false). A
    // count that stays at 2 shows that the writer did not call again after the refusal.
    EXPECT_FALSE(writeStateInPieces(p, [&](std::size_t, const char*, std::size_t) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
    const auto after = stateOf(p);
    EXPECT_NE(readSketchContainerXml(after.getData(), after.getSize()), nullptr);
}

// After a load the notes digest is worked out ahead: the first state has it at once (its
// pieces come in order) while nothing it covers changed since, and works it out itself after
// a change of the notes or the tempo. Either way it is the digest of the notes as they are.
TEST(SketchDocumentConcurrency, TheFirstStateAfterALoadTakesTheDigestWorkedOutAheadUnlessItsNotesChanged)
{
    // One saved sketch serves every case; only what happens between the load and the first state
    // differs.
    TonquillAudioProcessor source;
    fillNotes(source.mainSequence, 4000);
    const auto saved = stateOf(source);
    // The digest covers the tempo as well as the notes, so either change makes the one worked out
    // ahead useless. takenAhead is what the order of the pieces should reveal.
    const struct
    {
        const char* what;
        std::function<void(TonquillAudioProcessor&)> change;
        bool takenAhead;
    } cases[] = {
        {"nothing changed", [](TonquillAudioProcessor&) {}, true},
        {"the tempo", [](TonquillAudioProcessor& p) { p.tempoBpm.store(97.0); }, false},
        {"a note", [](TonquillAudioProcessor& p) { p.mainSequence.addNote(70, 1.0, 0.5); }, false},
    };
    for (const auto& c : cases)
    {
        TonquillAudioProcessor p;
        ASSERT_TRUE(p.loadSketchState(saved.getData(), saved.getSize(), true).wasOk()) << c.what;
        // Applied straight after the load, without waiting, so the change may come while the
        // digest is still being worked out.
        c.change(p);
        std::vector<std::size_t> offsets;
        std::string bytes;
        ASSERT_TRUE(writeStateInPieces(p, [&](std::size_t offset, const char* data, std::size_t size) {
            offsets.push_back(offset);
            // A piece may lie beyond what has arrived so far. The gap is filled with zeros until
            // the earlier pieces overwrite it.
            if (bytes.size() < offset + size)
                bytes.resize(offset + size);
            std::memcpy(bytes.data() + offset, data, size);
            return true;
        })) << c.what;
        ASSERT_FALSE(offsets.empty());
        // A first piece at offset 0 is the sign that the digest was at hand; when it has to be
        // worked out, the start of the text is held back.
        EXPECT_EQ(offsets.front() == 0, c.takenAhead) << c.what;

        // A processor that never loaded anything gives the reference digest. It needs both the
        // notes and the tempo of p, or the case with tempo 97 would not match.
        TonquillAudioProcessor fresh;
        fresh.mainSequence.setNotes(p.mainSequence.getNotes());
        fresh.tempoBpm.store(p.tempoBpm.load());
        const auto written = readSketchContainerXml(bytes.data(), bytes.size());
        ASSERT_NE(written, nullptr) << c.what;
        EXPECT_EQ(written->getStringAttribute("nativeSha256"), fresh.buildSketchDocument()->getStringAttribute("nativeSha256"))
            << c.what;
    }

    // A processor that goes while its digest is still worked out.
    for (int i = 0; i < 3; ++i)
    {
        // Destroyed at the end of each pass, right after the load returns. There is nothing more
        // to check: the destructor has to cope with the unfinished work without crashing or
        // hanging.
        TonquillAudioProcessor p;
        ASSERT_TRUE(p.loadSketchState(saved.getData(), saved.getSize(), true).wasOk());
    }
}

TEST(SketchDocument, EditsAfterAStateShowInTheNextOneOnly)
{
    TonquillAudioProcessor p;
    fillNotes(p.mainSequence, 3000);
    // A copy from before the edit, which supplies both the id to change and the old velocity to
    // put back later.
    const auto notes = p.mainSequence.getNotes();
    // Holds the shared list across the save and the edit, so the edit has to go to a separate list
    // and not to this one.
    const auto shared = p.mainSequence.shareNotes();
    const auto before = stateOf(p);

    p.mainSequence.setNoteVelocity(notes[1500].id, 5);
    const auto edited = documentOf(p);
    ASSERT_NE(edited, nullptr);
    const auto* list = edited->getChildByName("Notes");
    ASSERT_NE(list, nullptr);
    // Makes sure that child 1500 exists before it is read below.
    ASSERT_EQ(list->getNumChildElements(), 3000);
    EXPECT_EQ(readNotesXml(*list->getChildElement(1500)).vel, 5);
    EXPECT_EQ((*shared)[1500].vel, notes[1500].vel);

    // With the velocity put back, the state must equal the first one byte for byte. What is saved
    // depends on the content of the notes, not on how many edits led there.
    p.mainSequence.setNoteVelocity(notes[1500].id, notes[1500].vel);
    EXPECT_TRUE(stateOf(p) == before);
}

TEST(SketchDocument, NotesHashIsCachedUntilTheNotesOrTheBoundPatternChange)
{
    TonquillAudioProcessor p;
    p.mainSequence.addNote(60, 0.0, 1.0);
    const auto first = documentOf(p)->getStringAttribute("nativeSha256");
    // Read after the first document has filled the cache, so the repeated save right below must
    // not raise it.
    const int builds = p.getNativeShaCache().rebuilds;
    EXPECT_EQ(documentOf(p)->getStringAttribute("nativeSha256"), first);
    EXPECT_EQ(p.getNativeShaCache().rebuilds, builds);

    // Binding another pattern changes which notes the digest covers. That costs one rebuild,
    // although the main sequence was not touched.
    auto& pattern = p.patternList.addPattern("Other", 4.0);
    pattern.sequence->addNote(40, 0.0, 1.0);
    p.boundPatternId.store(pattern.id);
    const auto doc = documentOf(p);
    EXPECT_EQ(p.getNativeShaCache().rebuilds, builds + 1);
    EXPECT_NE(doc->getStringAttribute("nativeSha256"), first);
    EXPECT_EQ(doc->getIntAttribute("boundPattern"), pattern.id);

    // The digest now covers the bound pattern, so an edit of the main sequence leaves the cached
    // value valid.
    p.mainSequence.addNote(61, 0.0, 1.0);  // not the bound sequence
    (void) documentOf(p);
    EXPECT_EQ(p.getNativeShaCache().rebuilds, builds + 1);
}

TEST(SketchDocument, UnknownBoundPatternCountsTheMainSequence)
{
    TonquillAudioProcessor p;
    p.mainSequence.addNote(60, 0.0, 1.0);
    p.mainSequence.addNote(62, 0.0, 1.0);
    // No pattern has this id. The document falls back to the main sequence and writes 0 in place
    // of the unknown id, so 999 does not survive a save.
    p.boundPatternId.store(999);
    const auto doc = documentOf(p);
    EXPECT_EQ(doc->getIntAttribute("boundPattern"), 0);
    EXPECT_EQ(doc->getIntAttribute("noteCount"), 2);
}

// ---- parameter mappings ----

TEST(SketchDocument, ParamMappingsAreWrittenEvenWhenEmpty)
{
    TonquillAudioProcessor p;
    const auto doc = documentOf(p);
    const auto* mappings = doc->getChildByName("ParamMappings");
    // A missing child would be null, so this tells an empty element from one that was not written.
    ASSERT_NE(mappings, nullptr);
    EXPECT_EQ(mappings->getNumChildElements(), 0);
}

TEST(SketchDocument, ParamMappingsLoadOnlyValidSlotsAndKeepUnnamedOnes)
{
    TonquillAudioProcessor p;
    // Mapped before the load and not mentioned in the document; the load must leave it alone.
    p.mapParameter(5, 3, "Cutoff", -1);
    // The tag of a child does not matter, only its attributes: <Anything> loads slot 3 like a
    // <Slot>. Its missing fxSlot becomes -1. Index 128 is out of range and skipped, and a
    // hostedParam of -1 leaves slot 4 unmapped.
    load(p, *xml(R"(<Tonquill><ParamMappings>
        <Slot index="2" hostedParam="7" fxSlot="1" name="Mix" value="0.25"/>
        <Anything index="3" hostedParam="4" name="Drive" value="0.5"/>
        <Slot index="128" hostedParam="1" name="Too far"/>
        <Slot index="4" hostedParam="-1" name="Unmapped"/>
      </ParamMappings></Tonquill>)"));

    auto* two = p.getMappableParameter(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->getTargetIndex(), 7);
    EXPECT_EQ(two->getTargetSlot(), 1);
    EXPECT_NEAR(two->get(), 0.25f, 1e-6);
    EXPECT_EQ(p.getMappableParameter(3)->getTargetIndex(), 4);
    EXPECT_EQ(p.getMappableParameter(3)->getTargetSlot(), -1);
    EXPECT_FALSE(p.getMappableParameter(4)->isMapped());
    EXPECT_EQ(p.getMappableParameter(5)->getTargetIndex(), 3);

    const auto doc = documentOf(p);
    const auto* mappings = doc->getChildByName("ParamMappings");
    // Only mapped slots are written, in rising order: 2 and 3 from the document and 5 from before
    // the load. The third child therefore has index 5.
    ASSERT_EQ(mappings->getNumChildElements(), 3);
    EXPECT_EQ(mappings->getChildElement(0)->getIntAttribute("index"), 2);
    EXPECT_EQ(mappings->getChildElement(2)->getIntAttribute("index"), 5);
}

// ---- loading ----

TEST(SketchDocument, OlderRootLoadsLikeTheCurrentOne)
{
    TonquillAudioProcessor source;
    fillSketch(source);
    auto doc = documentOf(source);

    TonquillAudioProcessor current, older;
    // The same element goes to both processors and is renamed only after the first load, so the
    // root tag is the only difference. Its sketchId is shared too, which is why the saved bytes
    // can be compared.
    load(current, *doc);
    doc->setTagName("Orrowin");
    load(older, *doc);
    EXPECT_TRUE(stateOf(current) == stateOf(older));
    EXPECT_TRUE(older.hasRestoredState.load());
}

TEST(SketchDocument, DamagedContainersAreRefusedAndChangeNothing)
{
    TonquillAudioProcessor source;
    fillSketch(source);
    const auto good = stateOf(source);

    // Copies the good state and replaces one byte. Byte 0 belongs to the magic. Byte 7 is the top
    // byte of the little-endian length, so 0x80 there sets the sign bit.
    auto withByte = [&](size_t index, std::uint8_t value) {
        auto b = good;
        static_cast<std::uint8_t*>(b.getData())[index] = value;
        return b;
    };
    // The header still promises the full length, but the text ends halfway, with elements left
    // open.
    juce::MemoryBlock truncated(good.getData(), good.getSize() / 2);
    juce::MemoryBlock invalid;
    {
        // Written by hand because the text must not parse: <Notes> is never closed. The length
        // leaves out the closing zero, while the append includes it, as in a regular container.
        // The width of 3 must not reach the processor.
        const std::uint32_t magic = kSketchContainerMagic;
        const char text[] = "<Tonquill editorW=\"3\"><Notes></Tonquill>";
        const std::uint32_t length = sizeof(text) - 1;
        invalid.append(&magic, 4);
        invalid.append(&length, 4);
        invalid.append(text, sizeof(text));
    }
    // Well formed and correctly packed, so only the root tag can be the reason to refuse it.
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary(*xml("<Other editorW=\"3\"/>"), foreign);

    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases{
        { "wrong magic", withByte(0, 0x00) },
        { "negative length", withByte(7, 0x80) },
        { "truncated text", truncated },
        { "invalid XML", invalid },
        { "foreign root", foreign },
        { "empty", juce::MemoryBlock() },
    };
    for (const auto& [name, bytes] : cases)
    {
        TonquillAudioProcessor p;
        // Gives the processor a note, undo history and an unusual width, so that a partial load
        // would show in at least one of them.
        p.mainSequence.addNote(50, 0.0, 1.0);
        p.mainSequence.pushUndo();
        p.editorW = 1234;
        const auto before = stateOf(p);
        const auto result = p.loadSketchState(bytes.getData(), bytes.getSize(), true);
        EXPECT_TRUE(result.failed()) << name;
        EXPECT_TRUE(result.getErrorMessage().isNotEmpty()) << name;
        // The same bytes go through the host's entry point as well. It reports nothing, so the
        // checks after it compare the state, the restored flag and the undo history, which the
        // saved bytes alone need not reveal.
        p.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
        EXPECT_TRUE(stateOf(p) == before) << name;
        EXPECT_FALSE(p.hasRestoredState.load()) << name;
        EXPECT_TRUE(p.mainSequence.canUndo()) << name;
    }
}

// As the framework's reader: the zero byte after the text is not needed, and a length past the
// data reads the text the data holds.
TEST(SketchDocument, ContainersTheFrameworkReadsLoad)
{
    TonquillAudioProcessor source;
    fillSketch(source);
    const auto good = stateOf(source);
    juce::MemoryBlock withoutZero(good.getData(), good.getSize() - 1);
    auto longLength = good;
    // A top byte of 0x7f gives a positive length of more than two thousand million, far past the
    // data. With 0x80 it would be negative, which is refused.
    static_cast<std::uint8_t*>(longLength.getData())[7] = 0x7f;

    for (const auto* bytes : {&withoutZero, &longLength})
    {
        TonquillAudioProcessor p;
        ASSERT_TRUE(p.loadSketchState(bytes->getData(), bytes->getSize(), true).wasOk());
        EXPECT_TRUE(stateOf(p) == good);
    }
}

TEST(SketchDocument, NotesInTheDocumentReplaceNotesCuesAndHistory)
{
    TonquillAudioProcessor p;
    // Notes, history and cues all start out non-empty, so each of the three loads below can show
    // what it keeps and what it clears.
    p.mainSequence.addNote(50, 0.0, 1.0);
    p.mainSequence.pushUndo();
    p.triggerCues.resize(2);

    // A settings-only document leaves notes, cues and history.
    load(p, *xml(R"(<Tonquill editorW="900"/>)"));
    EXPECT_EQ(p.mainSequence.getNumNotes(), 1);
    EXPECT_EQ(p.triggerCues.size(), 2u);
    EXPECT_TRUE(p.mainSequence.canUndo());
    // Reads and clears the flag, so the check at the end of the test cannot pass on what this load
    // set.
    EXPECT_TRUE(p.stateLoadedPending.exchange(false));

    // An import into the open sketch stays undoable.
    const auto withNotes = containerOf(*xml(R"(<Tonquill><Notes><Note nn="70"/><Note nn="71"/></Notes></Tonquill>)"));
    ASSERT_TRUE(p.loadSketchState(withNotes.getData(), withNotes.getSize(), false).wasOk());
    // The document has a Notes element but no cues, and the old cues still go: the presence of
    // Notes makes the load replace both.
    EXPECT_EQ(p.mainSequence.getNumNotes(), 2);
    EXPECT_TRUE(p.mainSequence.canUndo());
    EXPECT_TRUE(p.triggerCues.empty());

    // A host restore clears it; loading twice gives new note ids again.
    p.mainSequence.pushUndo();
    // The next load brings the same bytes, so a different id for the first note shows that ids are
    // made on load and not taken from the document.
    const auto idsBefore = p.mainSequence.getNotes()[0].id;
    p.setStateInformation(withNotes.getData(), static_cast<int>(withNotes.getSize()));
    EXPECT_FALSE(p.mainSequence.canUndo());
    EXPECT_FALSE(p.mainSequence.canRedo());
    EXPECT_NE(p.mainSequence.getNotes()[0].id, idsBefore);
    EXPECT_TRUE(p.stateLoadedPending.load());
}

// Each load must move the parameter, even when the same empty document is loaded twice, so the two
// values are compared with each other. The nudge stays small: the value remains within 0.02 of
// 0.5.
TEST(SketchDocument, LoadNudgesTheUndoGuard)
{
    TonquillAudioProcessor p;
    auto* guard = p.getUndoGuardParameter();
    ASSERT_NE(guard, nullptr);
    load(p, *xml("<Tonquill/>"));
    const float first = guard->get();
    load(p, *xml("<Tonquill/>"));
    EXPECT_NE(guard->get(), first);
    EXPECT_TRUE(std::abs(guard->get() - 0.5f) < 0.02f);
}

TEST(SketchDocument, MobileElementsAreCarriedOnlyWithNotes)
{
    const char* mobile = R"(<Mobile kind="a"><X y="1"/></Mobile>)";
    TonquillAudioProcessor p;
    // An empty Notes element is enough for the elements to be carried; what counts is that it is
    // there, not that it holds notes.
    auto doc = xml(juce::String("<Tonquill><Notes/>") + mobile + R"(<Mobile kind="b"/></Tonquill>)");
    load(p, *doc);
    auto written = documentOf(p);
    const int n = written->getNumChildElements();
    ASSERT_GE(n, 2);
    // Both elements end the document in their original order, so n - 2 is kind "a" and n - 1 is
    // kind "b". The false makes the order of attributes count in the comparison.
    EXPECT_TRUE(written->getChildElement(n - 2)->isEquivalentTo(xml(mobile).get(), false));
    EXPECT_EQ(written->getChildElement(n - 1)->getStringAttribute("kind"), "b");

    TonquillAudioProcessor q;
    load(q, *xml(juce::String("<Tonquill>") + mobile + "</Tonquill>"));
    EXPECT_EQ(documentOf(q)->getChildByName("Mobile"), nullptr);
}

// ---- transport, output and device attributes ----

struct AttributeCase
{
    // Put into the root tag as it stands, and also printed as the name of the case when a check
    // fails.
    const char* attributes;
    std::function<void(TonquillAudioProcessor&)> check;
    // XML placed inside the root element. The default lets rows that need only attributes leave it
    // out.
    const char* children = "";
};

TEST(SketchDocument, LoadClampsAndDefaults)
{
    using P = TonquillAudioProcessor;
    // Out-of-range values are treated in two ways. A time signature is judged as a pair: 7/6 and
    // 33/4 both become 4/4, and no valid half is kept. The MPE bend ranges are clamped to 1 to 96,
    // while monoBendRange takes 200 as it is.
    const std::vector<AttributeCase> cases{
        { R"(timeSigNum="7" timeSigDen="8")", [](P& p) { EXPECT_EQ(p.getTimeSignature(), std::make_pair(7, 8)); } },
        { R"(timeSigNum="7" timeSigDen="6")", [](P& p) { EXPECT_EQ(p.getTimeSignature(), std::make_pair(4, 4)); } },
        { R"(timeSigNum="33" timeSigDen="4")", [](P& p) { EXPECT_EQ(p.getTimeSignature(), std::make_pair(4, 4)); } },
        { R"(mpeManagerBendRange="0")", [](P& p) { EXPECT_EQ(p.block.mpeManagerBendRange.load(), 1); } },
        { R"(mpeManagerBendRange="200")", [](P& p) { EXPECT_EQ(p.block.mpeManagerBendRange.load(), 96); } },
        { R"(mpePitchBendRange="0")", [](P& p) { EXPECT_EQ(p.mpePitchBendRange.load(), 1); } },
        { R"(mpePitchBendRange="200")", [](P& p) { EXPECT_EQ(p.mpePitchBendRange.load(), 96); } },
        { R"(monoBendRange="200")", [](P& p) { EXPECT_EQ(p.monoBendRange.load(), 200); } },
        { R"(multiChLo="12" multiChHi="8")", [](P& p) {
             // An upper channel below the lower one is raised to it: 12 and 8 load as 12 and 12.
             EXPECT_EQ(p.multiChLo.load(), 12);
             EXPECT_EQ(p.multiChHi.load(), 12);
         } },
        { R"(midiClickCh="0" midiClickNote="127")", [](P& p) {
             // Both ends are clamped: channel 0 becomes 1 and note 127 becomes 120.
             EXPECT_EQ(p.block.metronome.midiChannel.load(), 1);
             EXPECT_EQ(p.block.metronome.midiNote.load(), 120);
         } },
        { "", [](P& p) {
             // Without the attribute the channel is 16, not the 1 that an explicit 0 is clamped
             // to. A missing value and a bad one are different cases.
             EXPECT_EQ(p.block.metronome.midiChannel.load(), 16);
             EXPECT_EQ(p.editorW, 1000);
             EXPECT_EQ(p.editorH, 650);
             EXPECT_TRUE(p.triggerLoopWhileHeld.load());
             EXPECT_TRUE(p.loopMarkerGhosted.load());
             // The effective end is 16 unless the manual flag is set. Two rows further down use
             // loopEndBeat 8 to show this: it counts with loopEndManual 1 and is passed over with
             // 0.
             EXPECT_EQ(p.readTransportSnapshot().loopEndEffective, 16.0);
         } },
        { R"(stateAutoTiming="5")", [](P& p) { EXPECT_EQ(p.block.stateAutoTiming.load(), 2); } },
        { R"(midiInIgnoreHost="1")", [](P& p) { EXPECT_FALSE(p.block.midiInIgnoreHost.load()); } },
        { R"(loopEndManual="1" loopEndBeat="8")", [](P& p) { EXPECT_EQ(p.readTransportSnapshot().loopEndEffective, 8.0); } },
        { R"(loopEndManual="0" loopEndBeat="8")", [](P& p) { EXPECT_EQ(p.readTransportSnapshot().loopEndEffective, 16.0); } },
        { R"(tempoBpm="90")", [](P& p) { EXPECT_EQ(p.tempoBpm.load(), 120.0); } },  // the host keeps its tempo
        { R"(grooveSwing="0.3" grooveDiv="8")", [](P& p) {
             EXPECT_FLOAT_EQ(p.playbackGroove.swing.load(), 0.3f);
             EXPECT_EQ(p.playbackGroove.division.load(), 8);
         } },
        { R"(triggerEnabled="1" playbackMode="0")", [](P& p) { EXPECT_EQ(p.block.playbackMode.load(), 1); },
          R"(<TriggerCues><Cue note="40"/></TriggerCues>)" },
        { R"(triggerEnabled="0" playbackMode="0")", [](P& p) { EXPECT_EQ(p.block.playbackMode.load(), 0); },
          R"(<TriggerCues><Cue note="40"/></TriggerCues>)" },
        { R"(triggerEnabled="1" playbackMode="0")", [](P& p) { EXPECT_EQ(p.block.playbackMode.load(), 0); } },
    };
    // The last three rows belong together: a playbackMode of 0 becomes 1 only when triggerEnabled
    // is 1 and the document also has a cue. Take away either and it stays 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        TonquillAudioProcessor p;
        const auto doc = xml(juce::String("<Tonquill ") + c.attributes + ">" + c.children + "</Tonquill>");
        // load() dereferences the document, so a row with a typing error must stop here.
        ASSERT_NE(doc, nullptr);
        load(p, *doc);
        c.check(p);
    }
}

TEST(SketchDocument, SketchPathOnlyNamesAnExistingSketchFile)
{
    test::ScratchFolder folder;
    const auto sketch = folder.child("song.tq");
    const auto other = folder.child("notes.txt");
    sketch.replaceWithText("x");
    other.replaceWithText("x");
    folder.child("dir.tq").createDirectory();

    // Only the first path is accepted: absolute, existing, a regular file and ending in .tq. Each
    // of the others breaks one of these conditions or is empty.
    const std::vector<std::pair<juce::String, juce::File>> cases{
        { sketch.getFullPathName(), sketch },
        { other.getFullPathName(), {} },
        { folder.child("gone.tq").getFullPathName(), {} },
        { folder.child("dir.tq").getFullPathName(), {} },
        { "song.tq", {} },
        { "", {} },
    };
    for (const auto& [path, expected] : cases)
    {
        TonquillAudioProcessor p;
        // A file is set beforehand, so an empty result shows that a bad path clears it and not
        // merely that nothing was ever set.
        p.setSketchFile(other);
        auto doc = xml("<Tonquill/>");
        doc->setAttribute("sketchPath", path);
        load(p, *doc);
        EXPECT_EQ(p.getSketchFile(), expected) << path;
    }

    // Absent: the file stays.
    TonquillAudioProcessor p;
    p.setSketchFile(sketch);
    load(p, *xml("<Tonquill/>"));
    EXPECT_EQ(p.getSketchFile(), sketch);
}

TEST(SketchDocument, SoloCountFollowsTheLoadedNotes)
{
    TonquillAudioProcessor p;
    // The document gives no count of its own, so the 1 has to come from looking through the notes,
    // of which one in two is solo.
    load(p, *xml(R"(<Tonquill><Notes><Note nn="60" solo="1"/><Note nn="61"/></Notes></Tonquill>)"));
    const auto doc = documentOf(p);
    EXPECT_EQ(doc->getChildByName("Notes")->getNumChildElements(), 2);
    EXPECT_EQ(p.soloCount.load(), 1);
}

}  // namespace
}  // namespace tq

namespace tq
{
namespace
{

// Damaged copies of a full sketch (bytes changed, cut or repeated) go through the whole loader:
// each either loads or is refused, and none crashes or trips the sanitizers.
TEST(SketchDocument, DamagedCopiesOfARealSketchLoadOrAreRefused)
{
    TonquillAudioProcessor source;
    fillSketch(source);
    const auto good = stateOf(source);
    const auto* bytes = static_cast<const std::uint8_t*>(good.getData());

    // A fixed seed, so a failing round can be repeated with the same damage.
    juce::Random random(20261217);
    // One processor takes all 300 rounds, so each load meets whatever state the rounds before it
    // left.
    TonquillAudioProcessor p;
    int loaded = 0;
    for (int round = 0; round < 300; ++round)
    {
        std::vector<std::uint8_t> copy(bytes, bytes + good.getSize());
        // Each kind of damage gets 100 rounds.
        switch (round % 3)
        {
            case 0:
                // The limit is drawn again on each pass, so at least one byte and at most eight
                // are changed. Offsets start at 8 and leave the header whole, which sends the
                // damage to the XML and not to the magic check.
                for (int k = 0; k < 1 + random.nextInt(8); ++k)
                    copy[static_cast<size_t>(8 + random.nextInt(static_cast<int>(copy.size()) - 8))] =
                        static_cast<std::uint8_t>(random.nextInt(256));
                break;
            case 1:
                // The new size runs from 0 to one byte less than the full state, so the cut may
                // also fall inside the header.
                copy.resize(static_cast<size_t>(random.nextInt(static_cast<int>(copy.size()))));
                break;
            default:
            {
                // The repeated piece starts after the header and before the closing zero. It has
                // up to 63 bytes, fewer near the end, and may be empty.
                const auto at = static_cast<size_t>(8 + random.nextInt(static_cast<int>(copy.size()) - 9));
                const auto n = std::min<size_t>(static_cast<size_t>(random.nextInt(64)), copy.size() - at);
                copy.insert(copy.begin() + static_cast<long>(at), copy.begin() + static_cast<long>(at),
                            copy.begin() + static_cast<long>(at + n));
                // The text has grown, so its length, without the eight header bytes and the zero,
                // is written back into bytes 4 to 7. With the old value the reader would stop
                // short of the new end.
                const auto length = static_cast<std::uint32_t>(copy.size() - 9);
                std::memcpy(copy.data() + 4, &length, 4);
                break;
            }
        }
        if (p.loadSketchState(copy.data(), copy.size(), true).wasOk())
            ++loaded;
        // Whether the copy was loaded or refused, the processor must still be able to save a
        // document that can be read.
        juce::MemoryBlock after;
        p.getStateInformation(after);
        ASSERT_NE(readSketchContainerXml(after.getData(), after.getSize()), nullptr) << round;
    }
    // Guards against a loader that refuses everything, which would pass all the checks above.
    EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace tq

namespace tq
{
namespace
{

TEST(SketchDocument, AnOpenedFileIsTheSketchFileWhateverItsDocumentNames)
{
    test::ScratchFolder folder;
    // Has to exist: a plain load accepts a sketchPath only if it names an existing sketch file,
    // and this one should be acceptable and still lose to the opened file.
    const auto elsewhere = folder.child("elsewhere.tq");
    elsewhere.replaceWithText("x");
    const auto opened = folder.child("opened.tq");

    TonquillAudioProcessor source;
    source.mainSequence.addNote(60, 0.0, 1.0);
    source.setSketchFile(elsewhere);
    const auto bytes = stateOf(source);
    ASSERT_TRUE(opened.replaceWithData(bytes.getData(), bytes.getSize()));

    TonquillAudioProcessor p;
    ASSERT_TRUE(p.openSketchFile(opened).wasOk());
    EXPECT_EQ(p.getSketchFile(), opened);
    EXPECT_EQ(p.mainSequence.getNumNotes(), 1);
    // The source was never marked as saved, yet a sketch just opened from disk counts as clean,
    // and its name comes from the opened file.
    EXPECT_EQ(documentOf(p)->getIntAttribute("dirty"), 0);
    EXPECT_EQ(documentOf(p)->getStringAttribute("displayName"), "opened");

    // A file that is not a sketch changes nothing and says why.
    const auto text = folder.child("text.tq");
    text.replaceWithText("just words");
    const auto result = p.openSketchFile(text);
    // A failed open must leave the earlier file in place, or a later save could go to a file that
    // was never loaded.
    EXPECT_TRUE(result.failed());
    EXPECT_TRUE(result.getErrorMessage().isNotEmpty());
    EXPECT_EQ(p.getSketchFile(), opened);
    EXPECT_TRUE(p.openSketchFile(folder.child("missing.tq")).failed());
}

}  // namespace
}  // namespace tq

namespace tq
{
namespace
{

TEST(SketchDocument, ASavedSketchLoadsClean)
{
    // Both directions are needed: a load that always cleared the dirty mark, or always set it,
    // would pass one of them.
    for (const bool saved : { true, false })
    {
        TonquillAudioProcessor a;
        a.mainSequence.addNote(60, 0.0, 1.0);
        if (saved)
            a.markNotesSaved();
        const auto bytes = stateOf(a);
        ASSERT_EQ(documentOf(a)->getIntAttribute("dirty"), saved ? 0 : 1);

        TonquillAudioProcessor b;
        b.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
        EXPECT_EQ(documentOf(b)->getIntAttribute("dirty"), saved ? 0 : 1) << saved;
        // The comparison covers the rest of the document too, so keeping the dirty mark may not
        // alter anything else that is saved.
        EXPECT_TRUE(stateOf(b) == bytes) << saved;
    }
}

}  // namespace
}  // namespace tq
