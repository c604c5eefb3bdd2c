// Voice presets: the file format, a full round trip and the load rules.

#include "platform/AppFolders.h"
#include "support/HostileInput.h"
#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceTracker.h"
#include "voice/presets/VoicePreset.h"
#include "support/ScratchTempFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace tq
{
namespace
{

// The target is built from the members above it and the checks read those members after a load, so
// the target works on them rather than on copies. That is why it is declared last.
struct PresetRig
{
    VoiceTracker tracker;
    InputRecorder recorder;
    VoicePanelState state;
    bool trace = true;
    VoicePresetTarget target { tracker, recorder, state, trace, false };

    // parseXML gives null for text that isn't well formed and the result is dereferenced at once,
    // so broken XML can't go through here. Tests for it write a file and call applyVoicePresetFile
    // instead.
    VoicePresetLoad load (const juce::String& xmlText) { return applyVoicePresetXml (target, *juce::parseXML (xmlText)); }
};

// The attributes are pasted in as they stand, so the caller supplies the quotes and any escaping.
// An empty string still gives an Engine element, which differs from having none: the loader then
// applies its rules for missing attributes.
juce::String engineXml (const juce::String& attributes)
{
    return "<TQVoicePreset version=\"1\"><Engine " + attributes + "/></TQVoicePreset>";
}

// Every attribute of every element changed from its written value: 0 and 1 swap, integers
// grow by 1, decimals by 0.25; the special keys get values inside their load rules.
void changeEveryValue (juce::XmlElement& root)
{
    // These keys can't follow the general rule. A list such as 0,0,0 would be taken for a decimal
    // and turn into the single number 0.25, and a limited value could be pushed out of its range
    // and be clamped on load. The values here stay within the limits that LoadRules checks, for
    // example 30 within 2 to 60 for exprSpacingMs, and routeSlots holds no duplicate.
    const std::map<juce::String, juce::String> special {
        { "routeSlots", "3,0,10" }, { "routeSpacingMs", "30,8,4,0,15,30,8,4,0,15,30" },
        { "exprSpacingMs", "30" }, { "trigWait", "3" }, { "levelWindowMs", "10" },
        { "routeReleaseMs", "1,250,500,1000,2000,0,1,250,500,1000,2000," },
        { "routeCcScope", "1,2,3,0,1,2,3,0,1,2,3," }, { "routeInvert", "1,0,1,0,1,0,1,0,1,0,1," },
        { "stripExtra", "120" } };
    // The order of the branches matters. 0 and 1 are tested before whole numbers so that a switch
    // at 1 becomes 0, not 2, which could still read as on. After that 12 becomes 13, and 0.45
    // falls through to the last branch and becomes 0.7.
    for (auto* e : root.getChildIterator())
        for (int i = 0; i < e->getNumAttributes(); ++i)
        {
            // Setting an attribute that already exists replaces its value in place, so the index
            // and the count stay right while the loop edits the element it walks.
            const auto name = e->getAttributeName (i);
            const auto v = e->getAttributeValue (i);
            juce::String changed;
            if (special.count (name) != 0)
                changed = special.at (name);
            else if (v == "0" || v == "1")
                changed = v == "0" ? "1" : "0";
            else if (v.containsOnly ("-0123456789"))
                changed = juce::String (v.getIntValue() + 1);
            else
                changed = juce::String (v.getDoubleValue() + 0.25, 6);
            e->setAttribute (name, changed);
        }
    // Three pads get a curve of three points each, with y falling from 1 through 0.85 to 0.5. Old
    // points go first, so the count is three whatever the writer put there. The writer emits a pad
    // element even for an empty list, which the lookup by name relies on.
    for (const char* pad : { "PadDyn", "PadJaw", "PadPunch" })
    {
        auto* e = root.getChildByName (pad);
        e->deleteAllChildElements();
        for (float x : { 0.0f, 0.3f, 1.0f })
        {
            auto* pt = e->createNewChildElement ("Pt");
            pt->setAttribute ("x", x);
            pt->setAttribute ("y", 1.0f - x * 0.5f);
            pt->setAttribute ("bend", 0.25f);
        }
    }
}

// Values travel from a changed document into one rig, from there to a file, and from the file into
// a second rig. Both rigs are then written out again and compared as XML, so an attribute added to
// the writer is covered without being named here. The expected side comes from the first rig after
// its load, not from the edited text, so a value adjusted by a load rule still matches.
TEST (VoicePreset, SavingAndLoadingRestoresEveryValue)
{
    PresetRig written;
    auto doc = makeVoicePresetXml (written.target);
    changeEveryValue (*doc);
    const auto first = written.load (doc->toString());  // the changed values into the rig
    ASSERT_TRUE (first.loaded);
    // The monitor switch comes back in the load result as an optional, so the caller has to carry
    // it over. Without this step the file would hold the rig's initial false and the check for
    // true below would fail.
    written.target.previewMonitor = first.previewMonitor.value_or (false);

    const tq::test::ScratchTempFile file (".tvp");
    ASSERT_TRUE (saveVoicePreset (written.target, file.getFile()));
    // This rig starts from its defaults, so a changed value found in it must have come from the
    // file.
    PresetRig read;
    const auto result = applyVoicePresetFile (read.target, file.getFile());
    ASSERT_TRUE (result.loaded);
    EXPECT_TRUE (result.hadEngine);
    EXPECT_EQ (result.previewMonitor, std::optional<bool> (true));

    const auto expected = makeVoicePresetXml (written.target);
    const auto actual = makeVoicePresetXml (read.target);
    for (auto* e : expected->getChildIterator())
    {
        // Elements are matched by name, so their order doesn't matter here. The assertion ends the
        // test before a missing element is dereferenced.
        const auto* a = actual->getChildByName (e->getTagName());
        ASSERT_NE (a, nullptr) << e->getTagName();
        for (int i = 0; i < e->getNumAttributes(); ++i)
        {
            const auto name = e->getAttributeName (i);
            // Both have checks of their own. previewMonitor is delivered through the result, so
            // the second target still holds false, and Auto-Gain is forced off by loading.
            if (name == "autoGain" || name == "previewMonitor")
                continue;
            const auto want = e->getAttributeValue (i), got = a->getStringAttribute (name);
            // Lists and whole numbers must match as text. Decimals are compared as numbers,
            // because their last printed digits may differ after a trip through float.
            if (want.containsAnyOf (",") || want.containsOnly ("-0123456789"))
                EXPECT_EQ (got, want) << name;
            else
                EXPECT_NEAR (got.getDoubleValue(), want.getDoubleValue(), 1e-5) << name;
        }
        EXPECT_EQ (a->getNumChildElements(), e->getNumChildElements()) << e->getTagName();
    }
    // What differs by rule: Auto-Gain comes back off.
    EXPECT_FALSE (read.recorder.autoGain.load());
    // The lock is kept twice, in the recorder and in its analyser. The XML carries it as one
    // attribute, so comparing documents can't show whether both copies were set.
    EXPECT_FLOAT_EQ (read.recorder.getAnalyser().templateLock.load(), read.recorder.templateLock.load());
    EXPECT_EQ (read.state.routeSlots, (std::vector<int> { 3, 0, 10 }));
    EXPECT_EQ (read.state.padPoints[PadJaw].size(), 3u);
}

// Checks the stored bytes first and then has Python's own XML parser read the file, so the format
// is judged by something other than the code that wrote it. The expected lines are the defaults of
// a fresh rig. Needs python3 on the path.
TEST (VoicePreset, TheFileReadsAsPlainXmlInWriterOrder)
{
    PresetRig rig;
    const tq::test::ScratchTempFile file (".tvp");
    ASSERT_TRUE (saveVoicePreset (rig.target, file.getFile()));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.getFile().loadFileAsData (bytes));
    const auto raw = bytes.toString();
    EXPECT_TRUE (raw.startsWith ("<?xml"));
    EXPECT_TRUE (raw.contains ("\r\n"));
    // With the CR LF pairs taken out, a newline that is left over would be one written without its
    // carriage return.
    EXPECT_FALSE (raw.replace ("\r\n", "").containsChar ('\n'));

    // The script sits beside the scratch file under a name derived from it, so two runs at once
    // don't share one.
    const auto script = file.getFile().getSiblingFile (file.getFile().getFileNameWithoutExtension() + "_check.py");
    // Eight print calls give the eight lines checked below, so a new print needs a new expectation
    // and a new count. The attribute dictionary keeps file order, which is what lets the name
    // lists test the writer's order.
    ASSERT_TRUE (script.replaceWithText (
        "import sys, xml.etree.ElementTree as ET\n"
        "root = ET.parse(sys.argv[1]).getroot()\n"
        "print(root.tag, root.get('version'))\n"
        "print(','.join(c.tag for c in root))\n"
        "e = root.find('Engine')\n"
        "print(len(e.attrib))\n"
        "print(','.join(list(e.attrib)[:6]), list(e.attrib)[-1])\n"
        "print(e.get('routeReleaseMs'), e.get('routeInvert'), e.get('routeCcScope'))\n"
        "print(e.get('routeSpacingMs'), '[' + e.get('routeSlots') + ']')\n"
        "print(','.join(root.find('UI').attrib))\n"
        "print(len(root.find('PadDyn')))\n"));
    juce::ChildProcess python;
    ASSERT_TRUE (python.start (juce::StringArray { "python3", script.getFullPathName(), file.getFile().getFullPathName() }));
    const auto lines = juce::StringArray::fromLines (python.readAllProcessOutput().trim());
    // Deleted before the next assertion, since a failing ASSERT returns from the test and would
    // leave the script behind.
    script.deleteFile();
    // ChildProcess also collects the error stream by default, so a Python traceback ends up in
    // these lines, breaks the count and is printed with the failure.
    ASSERT_EQ (lines.size(), 8) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0], "TQVoicePreset 1");
    EXPECT_EQ (lines[1], "Layout,Engine,Recorder,UI,PadDyn,PadLoud,PadMouth,PadNoise,PadTongue,PadJaw,PadPitch,PadGrowl,"
                         "PadReso,PadBend,PadClip,PadPunch");
    // The number of Engine attributes. Adding a setting to the writer changes it, and a new last
    // attribute changes the next line too.
    EXPECT_EQ (lines[2], "82");
    EXPECT_EQ (lines[3], "sensitivity,octaveShift,semitoneShift,gateOn,gateOff,pressureEnabled punchTarget");
    // These three lists have 11 entries and end with a comma, while routeSpacingMs in the next
    // line has 11 without one. The difference is part of the format.
    EXPECT_EQ (lines[4], "0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,");
    // The brackets make an empty routeSlots visible in the output.
    EXPECT_EQ (lines[5], "0,0,0,0,0,0,0,0,0,0,0 []");
    EXPECT_EQ (lines[6], "style,scale,curvePreset,flatNotes,anchorQuiet,recNotes,voiceTrace,recExpr,recTrigs,monNotes,"
                         "monExpr,monTrigs,gateSame,scan,previewMonitor,scaleSel,previewPlayback");
    EXPECT_EQ (lines[7], "0");  // an empty point list writes an empty element
}

// One load rule: before puts the rig into a starting state and may be left empty, while check is
// called without a test and must be set. A starting value that differs from the default shows
// whether loading kept, clamped or reset it.
struct RuleCase
{
    const char* name;
    juce::String xml;
    std::function<void (PresetRig&)> before;
    std::function<void (PresetRig&)> check;
};

TEST (VoicePreset, LoadRules)
{
    // Limits apply to the value that ends up in the rig, not just to what the file says: an Engine
    // element without exprSpacingMs still brings a stored 100 down to 60. In the route list
    // 3,3,12,-1,0 the second 3 is a duplicate and 12 and -1 are no valid kinds, which leaves 3,0.
    const std::vector<RuleCase> cases {
        { "print detail clamps", engineXml ("exprSpacingMs=\"1\""), {}, [] (PresetRig& r) { EXPECT_EQ (r.state.exprSpacingMs, 2); } },
        { "print detail high", engineXml ("exprSpacingMs=\"500\""), {}, [] (PresetRig& r) { EXPECT_EQ (r.state.exprSpacingMs, 60); } },
        { "print detail clamps when missing", engineXml (""), [] (PresetRig& r) { r.state.exprSpacingMs = 100; },
          [] (PresetRig& r) { EXPECT_EQ (r.state.exprSpacingMs, 60); } },
        { "per-route print detail", engineXml ("routeSpacingMs=\"0,1,45,99\""),
          [] (PresetRig& r) { r.state.routeSpacingMs.fill (8); },
          [] (PresetRig& r) {
              // Zero is a value of its own and isn't raised to the minimum of 2, while 1 is. 99
              // drops to 60, and routes beyond the end of the list keep their earlier 8.
              EXPECT_EQ (r.state.routeSpacingMs[0], 0);
              EXPECT_EQ (r.state.routeSpacingMs[1], 2);
              EXPECT_EQ (r.state.routeSpacingMs[2], 45);
              EXPECT_EQ (r.state.routeSpacingMs[3], 60);
              EXPECT_EQ (r.state.routeSpacingMs[4], 8);
              EXPECT_EQ (r.state.routeSpacingMs[10], 8);
          } },
        { "trigWait low", engineXml ("trigWait=\"0\""), {}, [] (PresetRig& r) { EXPECT_EQ (r.tracker.trigWait.load(), 1); } },
        { "trigWait high", engineXml ("trigWait=\"9\""), {}, [] (PresetRig& r) { EXPECT_EQ (r.tracker.trigWait.load(), 3); } },
        { "level window", engineXml ("levelWindowMs=\"50\""), {},
          [] (PresetRig& r) { EXPECT_FLOAT_EQ (r.recorder.levelWindowMs.load(), 21.0f); } },
        { "bad route kinds", engineXml ("routeSlots=\"3,3,12,-1,0\""), {},
          [] (PresetRig& r) { EXPECT_EQ (r.state.routeSlots, (std::vector<int> { 3, 0 })); } },
        { "no route order in Engine", engineXml ("sensitivity=\"0.5\""), [] (PresetRig& r) { r.state.routeSlots = { 0, 1 }; },
          [] (PresetRig& r) { EXPECT_TRUE (r.state.routeSlots.empty()); } },
        { "UI only keeps the route order", "<TQVoicePreset><UI scan=\"1\"/></TQVoicePreset>",
          [] (PresetRig& r) { r.state.routeSlots = { 0, 1 }; },
          [] (PresetRig& r) {
              // The route order is cleared by an Engine element that lacks it, as in the case
              // before, but stays when the file has no Engine at all. A file with just UI settings
              // therefore leaves the engine alone, sensitivity included.
              EXPECT_EQ (r.state.routeSlots, (std::vector<int> { 0, 1 }));
              EXPECT_TRUE (r.state.scan);
              EXPECT_FLOAT_EQ (r.tracker.sensitivity.load(), 0.45f);
          } },
        { "legacy ccScope", engineXml ("ccScope=\"2\""), [] (PresetRig& r) { r.tracker.routeCcScope[4] = 2; },
          [] (PresetRig& r) {
              // The old single setting lands one higher in the per-route list: 2 becomes 3 in
              // entry 0, which was still 0. Entry 4 was already set and keeps its 2.
              EXPECT_EQ (r.tracker.routeCcScope[0].load(), 3);
              EXPECT_EQ (r.tracker.routeCcScope[4].load(), 2);
          } },
        { "lists leave empty elements", engineXml ("routeReleaseMs=\"250,,1000,\" routeInvert=\"0,7\""),
          [] (PresetRig& r) { r.tracker.routeReleaseMs[1] = 500; },
          [] (PresetRig& r) {
              // An empty element still takes up a position: in 250,,1000, the second entry keeps
              // its 500 and 1000 goes to the third. For the invert list a number other than 0,
              // here 7, counts as on.
              EXPECT_EQ (r.tracker.routeReleaseMs[0].load(), 250);
              EXPECT_EQ (r.tracker.routeReleaseMs[1].load(), 500);
              EXPECT_EQ (r.tracker.routeReleaseMs[2].load(), 1000);
              EXPECT_TRUE (r.tracker.routeInvert[1].load());
          } },
        { "card weights and strip", "<TQVoicePreset><LAYOUT cardAudio=\"0.1\" cardVowel=\"10\" stripExtra=\"-5\"/></TQVoicePreset>",
          [] (PresetRig& r) { r.state.cardWeights[2] = 9.0f; },
          [] (PresetRig& r) {
              // Card weights are held between 0.35 and 6, and the strip's extra units don't go
              // below 0. The element is written LAYOUT here, so this case also shows that element
              // names match in any case.
              EXPECT_FLOAT_EQ (r.state.cardWeights[0], 0.35f);
              EXPECT_FLOAT_EQ (r.state.cardWeights[1], 6.0f);
              EXPECT_FLOAT_EQ (r.state.cardWeights[2], 6.0f);  // clamped though missing
              EXPECT_EQ (r.state.cardRowExtraUnits, 0);
          } },
        { "short curve", "<TQVoicePreset><PadJaw><Pt x=\"0.2\" y=\"0.2\"/></PadJaw>"
                         "<padloud><A x=\"0\" y=\"1\"/><B x=\"0.5\"/><C x=\"1\" y=\"0\" bend=\"0.5\"/></padloud></TQVoicePreset>",
          [] (PresetRig& r) { r.state.padPoints[PadJaw] = { { 0, 0, 0 }, { 1, 1, 0 } }; },
          [] (PresetRig& r) {
              // A curve of one point is refused and the two points already there stay.
              EXPECT_EQ (r.state.padPoints[PadJaw].size(), 2u);
              EXPECT_FLOAT_EQ (r.state.padPoints[PadJaw][1].x, 1.0f);
              // The points are read by position and their tag names don't matter. B has no y and
              // gets 0. Element names ignore case, unlike attribute names: the later case with a
              // capital S in Sensitivity leaves the default 0.45.
              ASSERT_EQ (r.state.padPoints[PadLoud].size(), 3u);
              EXPECT_FLOAT_EQ (r.state.padPoints[PadLoud][1].y, 0.0f);
              EXPECT_FLOAT_EQ (r.state.padPoints[PadLoud][2].bend, 0.5f);
          } },
        { "root in lower case", "<tqvoicepreset><engine octaveShift=\"-1\"/></tqvoicepreset>", {},
          [] (PresetRig& r) { EXPECT_EQ (r.tracker.octaveShift.load(), -1); } },
        { "number forms", engineXml ("semitoneShift=\"2.7\" noiseCC=\"abc\" gateOn=\"x\" cc14bit=\" yes\" noteSnapKey=\"no\" "
                                     "tuneGate=\"True\" releaseMs=\"-4\" retrigGuardMs=\" +12\""),
          {},
          [] (PresetRig& r) {
              // Whole numbers are cut, not rounded, so 2.7 gives 2. An attribute that is present
              // but holds no number gives 0, and a leading space or plus sign is accepted.
              // Switches take words such as yes and True besides digits.
              EXPECT_EQ (r.tracker.semitoneShift.load(), 2);
              EXPECT_EQ (r.tracker.noiseCC.load(), 0);
              EXPECT_FLOAT_EQ (r.tracker.gateOn.load(), 0.0f);
              EXPECT_TRUE (r.tracker.cc14bit.load());
              EXPECT_FALSE (r.tracker.noteSnapKey.load());
              EXPECT_TRUE (r.tracker.tuneGate.load());
              EXPECT_FLOAT_EQ (r.tracker.releaseMs.load(), -4.0f);  // no clamp
              EXPECT_EQ (r.tracker.retrigGuardMs.load(), 12);
          } },
        { "attribute names are exact", engineXml ("Sensitivity=\"0.9\""), {},
          [] (PresetRig& r) { EXPECT_FLOAT_EQ (r.tracker.sensitivity.load(), 0.45f); } },
        { "recorder turns Auto-Gain off", "<TQVoicePreset><Recorder hpfHz=\"80\" autoGain=\"1\"/></TQVoicePreset>",
          [] (PresetRig& r) { r.recorder.autoGain = true; },
          [] (PresetRig& r) {
              // Auto-Gain was on before the load and the file asks for it too, so being off can
              // come from nothing but the rule. The filter value in the same element is still
              // applied.
              EXPECT_FALSE (r.recorder.autoGain.load());
              EXPECT_FLOAT_EQ (r.recorder.hpfHz.load(), 80.0f);
              EXPECT_FLOAT_EQ (r.recorder.lpfHz.load(), 0.0f);
          } },
        { "template lock both copies", engineXml ("templateLock=\"0.3\""), {},
          [] (PresetRig& r) {
              EXPECT_FLOAT_EQ (r.recorder.templateLock.load(), 0.3f);
              EXPECT_FLOAT_EQ (r.recorder.getAnalyser().templateLock.load(), 0.3f);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh rig per case keeps one case's starting state out of the next.
        PresetRig rig;
        if (c.before)
            c.before (rig);
        // A load that is refused ends the whole table, not just this case. The trace above names
        // the case in the message.
        ASSERT_TRUE (rig.load (c.xml).loaded);
        c.check (rig);
    }
}

TEST (VoicePreset, AForeignOrBrokenFileChangesNothing)
{
    const tq::test::ScratchTempFile profile (".tvp"), broken (".tvp");
    ASSERT_TRUE (profile.getFile().replaceWithText ("<VoiceProfile><Engine sensitivity=\"0.9\"/></VoiceProfile>"));
    ASSERT_TRUE (broken.getFile().replaceWithText ("<TQVoicePreset><Engine sensitivity=\"0.9\""));
    for (const auto& f : { profile.getFile(), broken.getFile(), juce::File ("/nonexistent/x.tvp") })
    {
        PresetRig rig;
        // A list that isn't empty, because clearing an empty one would go unnoticed.
        rig.state.routeSlots = { 2 };
        EXPECT_FALSE (applyVoicePresetFile (rig.target, f).loaded);
        EXPECT_FLOAT_EQ (rig.tracker.sensitivity.load(), 0.45f);
        EXPECT_EQ (rig.state.routeSlots, std::vector<int> { 2 });
    }
}

// Crafted files (100,000 nested elements, a processing instruction that hangs the framework's
// parser, malformed UTF-8) change nothing or read tolerantly; each in a child, so a crash or a
// hang fails the case.
TEST (VoicePreset, CraftedFilesNeitherCrashNorHang)
{
    const tq::test::ScratchTempFile file (".tvp");
    for (const auto& text : test::hostileXmlTexts ("TQVoicePreset"))
    {
        ASSERT_TRUE (test::writeBytes (file.getFile(), text.bytes));
        // The rig is built inside the child, so a load that goes wrong can't disturb the test
        // process. What the body returns is whether the load agreed with the text's readable flag,
        // since some of these texts are expected to load.
        const auto end = test::runInChild ([&] {
            PresetRig rig;
            return applyVoicePresetFile (rig.target, file.getFile()).loaded == text.readable;
        });
        EXPECT_EQ (end, "finished") << text.name;
    }
}

// The framework's number reading overflows on an exponent of many digits; such a value reads as
// no number, as "inf" does.
TEST (VoicePreset, AnExponentTooLongReadsAsNoNumber)
{
    PresetRig longExponent, none;
    longExponent.load (engineXml ("sensitivity=\"0.5e999999999999\""));
    none.load (engineXml ("sensitivity=\"inf\""));
    // The two results are compared with each other, so the test doesn't fix which number an
    // unreadable value turns into. A NaN would fail, as it equals nothing.
    EXPECT_EQ (longExponent.tracker.sensitivity.load(), none.tracker.sensitivity.load());
}

TEST (VoicePreset, AFailedWriteKeepsTheOldFile)
{
    const tq::test::ScratchTempFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory().wasOk());
    const auto blocker = folder.getFile().getChildFile ("plain");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    PresetRig rig;
    // The target's parent is a plain file, so neither the folder nor the preset can be created
    // there.
    EXPECT_FALSE (saveVoicePreset (rig.target, blocker.getChildFile ("A.tvp")));  // the folder is a file
    const auto old = folder.getFile().getChildFile ("Old.tvp");
    // Here the preset's own name is taken by a directory, which a save must not remove or replace.
    ASSERT_TRUE (old.createDirectory().wasOk());
    EXPECT_FALSE (saveVoicePreset (rig.target, old));  // a folder in the way stays
    EXPECT_TRUE (old.isDirectory());
    folder.getFile().deleteRecursively();
}

TEST (VoicePreset, ExtensionsAndTheFolder)
{
    // Whatever follows the last dot counts as the extension and is replaced, so My.Voice loses its
    // second half. An existing tvp ending is recognised in any case and keeps its spelling.
    EXPECT_EQ (withPresetExtension (juce::File ("/p/My.Voice")).getFileName(), "My.tvp");
    EXPECT_EQ (withPresetExtension (juce::File ("/p/Lead.TVP")).getFileName(), "Lead.TVP");
    EXPECT_EQ (withPresetExtension (juce::File ("/p/Bass")).getFileName(), "Bass.tvp");

    const tq::test::ScratchTempFile docs;
    // Points the documents folder at the scratch path while this object lives, so the test doesn't
    // touch the user's real presets.
    const platform::ScopedFolderOverride redirect (platform::UserFolder::documents, docs.getFile());
    const auto folder = getVoicePresetsFolder();
    EXPECT_EQ (folder, docs.getFile().getChildFile ("Tonquill/Voice Presets"));
    // Nothing in the test made this folder, so asking for its path is what creates it.
    EXPECT_TRUE (folder.isDirectory());
    for (const char* name : { "b.tvp", "A.tvp", "VoiceProfile.xml", "c.TXT" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("x"));
    // The listing keeps the two tvp files and returns A before b although b was created first.
    const auto files = listVoicePresets (folder);
    ASSERT_EQ (files.size(), 2);
    EXPECT_EQ (files[0].getFileName(), "A.tvp");
    EXPECT_EQ (files[1].getFileName(), "b.tvp");
    docs.getFile().deleteRecursively();
}

} // namespace
} // namespace tq
