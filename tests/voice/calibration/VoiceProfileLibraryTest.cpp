// The profile library over a redirected documents folder, and a profile applied to the engine.

#include "CalibrationRig.h"

#include "support/PythonWith.h"
#include "voice/calibration/VoiceProfileLibrary.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{
using testcal::Folders;
using testcal::measure;
using testcal::Rig;

// Profiles are written to, listed in, loaded from and deleted from a library folder that the
// fixture redirects, and a separate current file holds the profile in use. Loading or restoring a
// profile also applies it, so the tests read the tracker and recorder as well as the files. Where
// two files could answer, they carry different pitch ranges, and the range found afterwards tells
// which one was used. The later tests skip the files: they fill a profile, apply it and check
// formant ranges, vowel anchors, templates, gates and pitch limits.
void touch (const juce::File& f, const juce::String& text = "<VoiceProfile name=\"\"/>")
{
    // The library folder or a subfolder of it may not exist yet, and the write below needs its
    // parent.
    f.getParentDirectory().createDirectory();
    ASSERT_TRUE (f.replaceWithText (text));
}

TEST (VoiceProfileLibrary, ListsOneNamePerFileInNaturalOrder)
{
    Folders folders;
    const auto lib = folders.library();
    // The two Take files collapse into one name and the text file is left out. Numbers compare by
    // value and case is ignored, so "voice 2" comes before "Voice 3" and "Voice 10" comes last.
    for (const char* name : { "Voice 10.tvc", "voice 2.xml", "Voice 3.tvc", "Take.tvc", "Take.xml", "notes.txt" })
        touch (lib.getChildFile (name));
    // Subfolders are not searched, so Deep must not appear in the list.
    touch (lib.getChildFile ("Sub/Deep.tvc"));
    EXPECT_EQ (listVoiceProfiles(), juce::StringArray ({ "Take", "voice 2", "Voice 3", "Voice 10" }));
}

TEST (VoiceProfileLibrary, EmptyLibraryListsNothingAndCreatesFolders)
{
    Folders folders;
    EXPECT_TRUE (listVoiceProfiles().isEmpty());
    // Listing an empty library must still leave its folder in place for later saves.
    EXPECT_TRUE (folders.library().isDirectory());
    EXPECT_EQ (getVoiceProfileFile(), folders.currentFile());
}

TEST (VoiceProfileLibrary, ResolvesTvcBeforeXmlAndRefusesEscapingNames)
{
    Folders folders;
    const auto lib = folders.library();
    touch (lib.getChildFile ("Both.tvc"));
    touch (lib.getChildFile ("Both.xml"));
    touch (lib.getChildFile ("Old.xml"));
    struct Case
    {
        const char* name;
        juce::File expected;
    };
    // Separators are removed from a name, not followed: "../Voice Presets/VoiceProfile" turns into
    // one file name inside the library. Names with nothing usable left, such as ".." or "/:?",
    // give an empty File. An unknown name resolves to a .tvc path, which is where a new profile
    // would go.
    const Case cases[] = {
        { "Both", lib.getChildFile ("Both.tvc") },
        { "Old", lib.getChildFile ("Old.xml") },
        { "New", lib.getChildFile ("New.tvc") },
        { "../Voice Presets/VoiceProfile", lib.getChildFile ("..Voice PresetsVoiceProfile.tvc") },
        { "", {} },
        { "..", {} },
        { "/:?", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (resolveVoiceProfileFile (c.name), c.expected);
    }
}

TEST (VoiceProfileLibrary, SaveAsWritesTheLibraryFileAndDropsTheXmlTwin)
{
    Folders folders;
    const auto lib = folders.library();
    // An older .xml of the same name would otherwise remain beside the new .tvc as a second,
    // outdated copy.
    touch (lib.getChildFile ("Mine.xml"));
    VoiceProfile p;
    measure (p, 0, 310.0f, 880.0f);
    p.pitchLoNote = 40.0f;
    p.pitchHiNote = 70.0f;
    // Outer spaces are trimmed and the colon and question mark removed, which leaves "Mine". The
    // cleaned name is also written back into the profile.
    ASSERT_TRUE (saveVoiceProfileAs (p, "  Mi:ne?  "));
    EXPECT_EQ (p.name, "Mine");
    EXPECT_FALSE (lib.getChildFile ("Mine.xml").exists());
    const auto file = lib.getChildFile ("Mine.tvc");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (folders.currentFile().existsAsFile());

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.fromFirstOccurrenceOf ("?>", false, false).trimStart().startsWith ("<VoiceProfile name=\"Mine\""));
    // With every CRLF pair taken out, any newline still present would be a bare one, so this
    // proves the line endings are uniform.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    // No temporary file may be left behind in the library after a successful save.
    EXPECT_TRUE (lib.findChildFiles (juce::File::findFiles, false, "*tmp*").isEmpty());

    // An independent reader sees the same document.
    const auto python = test::findPythonWith ("xml.etree.ElementTree");
    ASSERT_TRUE (python.isNotEmpty());
    juce::ChildProcess child;
    // Arguments are passed as an array, so the script and a path containing spaces need no
    // quoting.
    ASSERT_TRUE (child.start (juce::StringArray { python, "-c",
                                                  "import sys,xml.etree.ElementTree as E;r=E.parse(sys.argv[1]).getroot();"
                                                  "print(r.tag,r.get('name'),r.get('pitchHiNote'),len(r.findall('Vowel')),"
                                                  "r.find('Vowel').get('f1'))",
                                                  file.getFullPathName() }));
    // All five Vowel elements are written although one vowel was measured, and whole numbers
    // appear without a decimal point.
    EXPECT_EQ (child.readAllProcessOutput().trim(), "VoiceProfile Mine 70 5 310");
}

TEST (VoiceProfileLibrary, SaveAsRefusesANameOfRemovedCharacters)
{
    Folders folders;
    VoiceProfile p;
    p.name = "Before";
    // Nothing remains of this name once the forbidden characters are gone. The refusal must come
    // before any change, so the profile keeps its old name and neither the library nor the current
    // file is written.
    EXPECT_FALSE (saveVoiceProfileAs (p, "<>:?*|"));
    EXPECT_FALSE (saveVoiceProfileAs (p, "   "));
    EXPECT_EQ (p.name, "Before");
    EXPECT_TRUE (listVoiceProfiles().isEmpty());
    EXPECT_FALSE (folders.currentFile().exists());
}

TEST (VoiceProfileLibrary, FailedWriteReportsFalseAndKeepsTheOldFile)
{
    Folders folders;
    VoiceProfile p;
    ASSERT_TRUE (saveVoiceProfileAs (p, "Keep"));
    const auto file = folders.library().getChildFile ("Keep.tvc");
    const auto before = file.loadFileAsString();
    // A folder where the target's folder should be makes every write fail.
    EXPECT_FALSE (writeVoiceProfileFile (p, file.getChildFile ("inside.tvc")));
    EXPECT_FALSE (writeVoiceProfileFile (p, {}));
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST (VoiceProfileLibrary, LoadPrefersTvcFillsAnEmptyNameAndRewritesTheCurrentFile)
{
    Rig rig;
    const auto lib = rig.library();
    // The file has no name of its own, so the name it was requested by, "Twin", is filled in. The
    // .xml differs in its range, which would reveal it if it were read instead.
    touch (lib.getChildFile ("Twin.tvc"), "<VoiceProfile name=\"\" pitchLoNote=\"40\" pitchHiNote=\"60\"/>");
    touch (lib.getChildFile ("Twin.xml"), "<VoiceProfile name=\"Twin\" pitchLoNote=\"10\" pitchHiNote=\"20\"/>");
    ASSERT_TRUE (loadVoiceProfileFile (rig.target(), "Twin"));
    EXPECT_EQ (rig.profile.name, "Twin");
    EXPECT_FLOAT_EQ (rig.profile.pitchLoNote, 40.0f);
    // Loading goes on to apply the profile: the range from the file must have reached the tracker.
    EXPECT_FLOAT_EQ (rig.tracker.pitchRangeHigh.load(), 60.0f);
    VoiceProfile current;
    ASSERT_TRUE (readVoiceProfileFile (rig.currentFile(), current));
    EXPECT_EQ (current.name, "Twin");
}

TEST (VoiceProfileLibrary, BadLibraryFilesLeaveTheProfileAlone)
{
    Rig rig;
    const auto lib = rig.library();
    // Broken is an unclosed tag, while Foreign is well-formed XML with the wrong root element.
    // Both must be rejected before the profile in use is touched.
    touch (lib.getChildFile ("Broken.tvc"), "<VoiceProfile name=\"x\"");
    touch (lib.getChildFile ("Foreign.tvc"), "<TQVoicePreset name=\"x\"/>");
    rig.profile.name = "Current";
    for (const char* name : { "Broken", "Foreign", "Missing", "" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (loadVoiceProfileFile (rig.target(), name));
        EXPECT_EQ (rig.profile.name, "Current");
    }
    EXPECT_FALSE (rig.currentFile().exists());
}

TEST (VoiceProfileLibrary, DeleteRemovesOnlyAnExistingFile)
{
    Folders folders;
    // With no .tvc present the name resolves to the .xml, so deletion works on that format too.
    touch (folders.library().getChildFile ("Gone.xml"));
    EXPECT_TRUE (deleteVoiceProfile ("Gone"));
    EXPECT_FALSE (folders.library().getChildFile ("Gone.xml").exists());
    EXPECT_FALSE (deleteVoiceProfile ("Gone"));
}

TEST (VoiceProfileRestore, LibraryTwinWinsAndRewritesTheCurrentFile)
{
    Rig rig;
    // The stored current file points to this library profile by name. The library's range of 45 to
    // 75 must win over the 30 to 50 in the current file, which is then rewritten to match.
    touch (rig.library().getChildFile ("Singer.tvc"), "<VoiceProfile name=\"Singer\" pitchLoNote=\"45\" pitchHiNote=\"75\"/>");
    touch (rig.currentFile(), "<VoiceProfile name=\"Singer\" pitchLoNote=\"30\" pitchHiNote=\"50\"/>");
    restoreVoiceProfile (rig.target());
    EXPECT_FLOAT_EQ (rig.profile.pitchLoNote, 45.0f);
    EXPECT_FLOAT_EQ (rig.tracker.pitchRangeLow.load(), 45.0f);
    VoiceProfile current;
    ASSERT_TRUE (readVoiceProfileFile (rig.currentFile(), current));
    EXPECT_FLOAT_EQ (current.pitchLoNote, 45.0f);
}

TEST (VoiceProfileRestore, WithoutATwinTheStoredProfileIsApplied)
{
    Rig rig;
    // A name that would escape the library reads nothing from outside it.
    touch (rig.root.child ("Documents/Tonquill/evil.tvc"), "<VoiceProfile name=\"evil\" pitchLoNote=\"1\" pitchHiNote=\"9\"/>");
    touch (rig.currentFile(), "<VoiceProfile name=\"../evil\" pitchLoNote=\"30\" pitchHiNote=\"50\"/>");
    restoreVoiceProfile (rig.target());
    // The name stays as stored; it is the lookup that refuses to leave the library. The range of
    // 30 to 50 comes from the current file, not the 1 to 9 of the outside one.
    EXPECT_EQ (rig.profile.name, "../evil");
    EXPECT_FLOAT_EQ (rig.tracker.pitchRangeLow.load(), 30.0f);
    EXPECT_FLOAT_EQ (rig.tracker.pitchRangeHigh.load(), 50.0f);
}

TEST (VoiceProfileRestore, MissingCorruptOrForeignFilesChangeNothing)
{
    // A null entry means that no current file exists, which is a different case from an empty
    // file.
    const char* contents[] = { nullptr, "", "<VoiceProfile pitchLoNote=\"30\"", "<Other pitchLoNote=\"30\" pitchHiNote=\"50\"/>",
                               "\x01\x02 not xml" };
    for (const char* text : contents)
    {
        Rig rig;
        if (text != nullptr)
            touch (rig.currentFile(), text);
        rig.profile.name = "Kept";
        // 41 is neither a default limit nor a value in the files, so any accidental apply would
        // show.
        rig.tracker.pitchRangeLow.store (41.0f);
        restoreVoiceProfile (rig.target());
        EXPECT_EQ (rig.profile.name, "Kept");
        EXPECT_FLOAT_EQ (rig.tracker.pitchRangeLow.load(), 41.0f);
        if (text != nullptr)
        {
            // An unreadable file is left exactly as it was, neither deleted nor overwritten.
            EXPECT_EQ (rig.currentFile().loadFileAsString(), juce::String (text));
        }
    }
}

// ---- applying ---------------------------------------------------------------------------------

TEST (ApplyVoiceProfile, FormantRangeAndBrightnessCurve)
{
    struct Case
    {
        const char* what;
        float f2[5];
        float brightness[5];
        bool allMeasured;
        VoiceFormantSettings expected;
    };
    const float f2[5] = { 800, 900, 1100, 1800, 2300 };
    const float sameF2[5] = { 1000, 1050, 1100, 1150, 1200 };
    const float flat[5] = { 0.3f, 0.3f, 0.3f, 0.3f, 0.3f };
    const float rising[5] = { 0.1f, 0.2f, 0.35f, 0.6f, 0.8f };
    // Four nearly equal points and one far away push the top of the range to 4600 Hz, beyond the
    // 4500 Hz limit.
    const float steep[5] = { 0.0f, 0.01f, 0.02f, 0.03f, 1.0f };
    const float steepF2[5] = { 800, 810, 820, 830, 4600 };
    // The arrays are copied in afterwards because a C array cannot be initialised from another
    // one. The outer limits are the lowest and highest formants widened by 1.12, for example 300 /
    // 1.12 = 267.9 and 700 * 1.12 = 784 Hz. Equal brightness gives no slope to fit, so the
    // measured F2 ends are used if they are far enough apart (800 to 2300) and 700 to 2500 if not
    // (1000 to 1200). The fitted row has its own checks, so its expected values stay unused.
    Case cases[] = {
        { "one vowel missing", {}, {}, false, {} },
        { "one brightness, F2 spans", {}, {}, true, { 300 / 1.12f, 700 * 1.12f, 800 / 1.12f, 2300 * 1.12f, 800, 2300, 0, 1 } },
        { "one brightness, F2 narrow", {}, {}, true, { 300 / 1.12f, 700 * 1.12f, 1000 / 1.12f, 1200 * 1.12f, 700, 2500, 0, 1 } },
        { "fitted", {}, {}, true, {} },
        { "fit above 4500", {}, {}, true, { 300 / 1.12f, 700 * 1.12f, 800 / 1.12f, 4600 * 1.12f, 700, 2500, 0, 1 } },
    };
    std::copy (f2, f2 + 5, cases[1].f2);
    std::copy (flat, flat + 5, cases[1].brightness);
    std::copy (sameF2, sameF2 + 5, cases[2].f2);
    std::copy (flat, flat + 5, cases[2].brightness);
    std::copy (f2, f2 + 5, cases[3].f2);
    std::copy (rising, rising + 5, cases[3].brightness);
    std::copy (steepF2, steepF2 + 5, cases[4].f2);
    std::copy (steep, steep + 5, cases[4].brightness);
    std::copy (f2, f2 + 5, cases[0].f2);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        const float f1[5] = { 300, 450, 700, 500, 320 };
        // In the first case vowel 4 is left out, and a single gap is enough to keep the default
        // settings for everything.
        for (int v = 0; v < (c.allMeasured ? 5 : 4); ++v)
            measure (rig.profile, v, f1[v], c.f2[v], c.brightness[v]);
        applyVoiceProfile (rig.target());
        const auto& r = rig.recorder;
        const auto& a = rig.recorder.getAnalyser();
        // Converted to std::string because comparing two char pointers would compare addresses and
        // not text.
        if (std::string (c.what) == "fitted")
        {
            // A least-squares fit through ln F2 over the brightness ends, widened to the measured F2s.
            EXPECT_NEAR (r.brightnessLow.load(), 0.1f, 1e-6f);
            EXPECT_NEAR (r.brightnessHigh.load(), 0.8f, 1e-6f);
            // For these five points a least-squares line runs from about 779 Hz at brightness 0.1
            // to about 2340 Hz at 0.8, so both bounds hold.
            EXPECT_LE (r.f2PriorLowHz.load(), 800.0f);
            EXPECT_GE (r.f2PriorHighHz.load(), 2300.0f);
            EXPECT_LT (r.f2PriorHighHz.load(), 4500.0f);
            EXPECT_GT (r.f2PriorHighHz.load(), 1.5f * r.f2PriorLowHz.load());
            continue;
        }
        const auto& e = c.expected;
        EXPECT_NEAR (r.f1Min.load(), e.f1Min, 0.01f);
        EXPECT_NEAR (r.f1Max.load(), e.f1Max, 0.01f);
        EXPECT_NEAR (r.f2Min.load(), e.f2Min, 0.01f);
        EXPECT_NEAR (r.f2Max.load(), e.f2Max, 0.01f);
        EXPECT_NEAR (r.f2PriorLowHz.load(), e.darkF2, 0.01f);
        EXPECT_NEAR (r.f2PriorHighHz.load(), e.brightF2, 0.01f);
        EXPECT_NEAR (r.brightnessLow.load(), e.darkBrightness, 1e-6f);
        EXPECT_NEAR (r.brightnessHigh.load(), e.brightBrightness, 1e-6f);
        // The live analyser follows.
        EXPECT_NEAR (a.f1Min.load(), e.f1Min, 0.01f);
        EXPECT_NEAR (a.f2PriorHighHz.load(), e.brightF2, 0.01f);
    }
}

TEST (ApplyVoiceProfile, AnchorsGoToTheEngineSlotsAndUnmeasuredKeepTheirs)
{
    Rig rig;
    for (int i = 0; i < 5; ++i)
    {
        // -1 marks a slot as unwritten, since the anchors expected below lie between 0 and 1.
        rig.tracker.vowelCentreF1[static_cast<size_t> (i)].store (-1.0f);
        rig.tracker.vowelCentreF2[static_cast<size_t> (i)].store (-1.0f);
    }
    // Only OO (low F1, low F2) and EE (low F1, high F2) measured: the default range applies.
    measure (rig.profile, 0, 250.0f, 700.0f);
    measure (rig.profile, 4, 400.0f, 2500.0f);
    applyVoiceProfile (rig.target());
    EXPECT_FLOAT_EQ (rig.tracker.vowelCentreF1[0].load(), 0.0f);
    EXPECT_FLOAT_EQ (rig.tracker.vowelCentreF2[0].load(), 0.0f);
    // Profile vowel 4 lands in engine slot 1. Its 400 Hz is placed within the default F1 range of
    // 250 to 900 Hz, while 2500 Hz is the top of the F2 range and gives 1.
    EXPECT_NEAR (rig.tracker.vowelCentreF1[1].load(), logRatio01 (400.0f, 250.0f, 900.0f), 1e-6f);
    EXPECT_FLOAT_EQ (rig.tracker.vowelCentreF2[1].load(), 1.0f);
    for (size_t i : { 2u, 3u, 4u })
        EXPECT_FLOAT_EQ (rig.tracker.vowelCentreF1[i].load(), -1.0f);
}

TEST (ApplyVoiceProfile, ShapeTableInProfileOrderLowBeforeHigh)
{
    Rig rig;
    auto& p = rig.profile;
    for (int v = 0; v < 5; ++v)
        measure (p, v, 300.0f + 100.0f * v, 900.0f + 300.0f * v);
    // Each register holds a shape, an f0 and a repetition count. Vowel 1 has a high register alone
    // and vowel 3 has both, so with the two excluded ones below three entries remain.
    p.vowels[1].registers[1] = { { 0.5f }, 330.0f, 1 };
    p.vowels[3].registers[0] = { { 0.25f }, 150.0f, 1 };
    p.vowels[3].registers[1] = { { 0.75f }, 300.0f, 2 };
    p.vowels[4].registers[0] = { { 1.0f }, 0.0f, 1 };  // no f0: not captured
    p.vowels[2].registers[0] = { { 1.0f }, 200.0f, 1 };
    p.vowels[2].reps = 0;                                // vowel not measured
    applyVoiceProfile (rig.target());
    const auto table = rig.recorder.getAnalyser().vowelTemplates();
    ASSERT_EQ (table.count, 3);
    EXPECT_EQ (table.vowel[0], 1);
    EXPECT_FLOAT_EQ (table.f0Hz[0], 330.0f);
    // Entries 1 and 2 are both vowel 3, with the low register at 150 Hz ahead of the high one at
    // 300 Hz.
    EXPECT_EQ (table.vowel[1], 3);
    EXPECT_FLOAT_EQ (table.shape[1][0], 0.25f);
    EXPECT_EQ (table.vowel[2], 3);
    EXPECT_FLOAT_EQ (table.f0Hz[2], 300.0f);
    // AH is not measured, so the default formant range places the vowels.
    EXPECT_NEAR (table.jaw[1], logRatio01 (600.0f, 250.0f, 900.0f), 1e-6f);

    // A profile without shapes empties the table.
    VoiceProfile fresh;
    p.moveAssign (fresh);
    applyVoiceProfile (rig.target());
    EXPECT_EQ (rig.recorder.getAnalyser().vowelTemplates().count, 0);
}

TEST (ApplyVoiceProfile, ChainAndGainRules)
{
    struct Case
    {
        bool haveChain, autoGain;
        float inputGainDb;
        float gateOn, gain;
    };
    // The gain is applied when a chain was saved, Auto-Gain is off and a real gain was recorded;
    // otherwise the recorder keeps its 2 dB. The gate depends on the chain alone.
    const Case cases[] = {
        { false, false, 6.0f, 0.5f, 2.0f },   // no chain: gates and gain untouched
        { true, false, 6.0f, 0.1f, 6.0f },    // chain and manual gain
        { true, true, 6.0f, 0.1f, 2.0f },     // Auto-Gain keeps the gain
        { true, false, 999.0f, 0.1f, 2.0f },  // gain not recorded
    };
    for (const auto& c : cases)
    {
        Rig rig;
        // The starting gate and gain differ from the profile's values, so an untouched setting can
        // be told from an applied one. The profile's -20 dB becomes a linear 0.1.
        rig.tracker.gateOn.store (0.5f);
        rig.recorder.gainDb.store (2.0f);
        rig.recorder.autoGain.store (c.autoGain);
        rig.profile.haveChain = c.haveChain;
        rig.profile.gateOnDb = -20.0f;
        rig.profile.gateOffDb = -100.0f;
        rig.profile.loudFloorDb = -33.0f;
        rig.profile.inputGainDb = c.inputGainDb;
        applyVoiceProfile (rig.target());
        EXPECT_NEAR (rig.tracker.gateOn.load(), c.gateOn, 1e-6f);
        EXPECT_FLOAT_EQ (rig.recorder.gainDb.load(), c.gain);
        if (c.haveChain)
        {
            // -100 dB counts as silence and becomes exactly 0, not the 0.00001 that the plain
            // conversion would give.
            EXPECT_FLOAT_EQ (rig.tracker.gateOff.load(), 0.0f);
            EXPECT_FLOAT_EQ (rig.tracker.loudnessFloorDb.load(), -33.0f);
            EXPECT_FLOAT_EQ (rig.tracker.loudnessCeilingDb.load(), 0.0f);
        }
    }
}

TEST (ApplyVoiceProfile, PitchRangeNeedsMoreThanOneSemitone)
{
    // Each row is the low and high note in the profile, then the range expected in the tracker. A
    // span of exactly 1 semitone (40 to 41) is refused and leaves 36 to 84, while 1.5 semitones is
    // accepted.
    const float ranges[][4] = { { 40, 41, 36, 84 }, { 40, 41.5f, 40, 41.5f }, { 0, 0, 36, 84 } };
    for (const auto& r : ranges)
    {
        Rig rig;
        rig.profile.pitchLoNote = r[0];
        rig.profile.pitchHiNote = r[1];
        applyVoiceProfile (rig.target());
        EXPECT_FLOAT_EQ (rig.tracker.pitchRangeLow.load(), r[2]);
        EXPECT_FLOAT_EQ (rig.tracker.pitchRangeHigh.load(), r[3]);
    }
}

TEST (FactoryVoices, RowsCarryFormantsAndRangeOnly)
{
    struct Row
    {
        int id;
        const char* name;
        float ooF1, eeF2, lo, hi;
    };
    // The last two rows lie outside the valid ids of 1 to 5: 0 falls back to the first voice and 9
    // to the last.
    const Row rows[] = { { 1, "Adult male", 300, 2290, 38, 72 },          { 2, "Adult female", 370, 2790, 48, 84 },
                         { 3, "Deep male (bass)", 280, 2100, 33, 64 },    { 4, "High female (soprano)", 400, 3020, 53, 89 },
                         { 5, "Child", 430, 3200, 55, 86 },               { 0, "Adult male", 300, 2290, 38, 72 },
                         { 9, "Child", 430, 3200, 55, 86 } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.id);
        const auto p = makeFactoryVoiceProfile (r.id);
        EXPECT_EQ (p.name, r.name);
        EXPECT_FLOAT_EQ (p.vowels[0].f1, r.ooF1);
        EXPECT_FLOAT_EQ (p.vowels[4].f2, r.eeF2);
        EXPECT_FLOAT_EQ (p.pitchLoNote, r.lo);
        EXPECT_FLOAT_EQ (p.pitchHiNote, r.hi);
        EXPECT_TRUE (p.hasAllVowels());
        // Without levels or a chain, applying a factory voice leaves the user's gates and input
        // gain as they are.
        EXPECT_FALSE (p.haveLevels || p.haveChain);
        EXPECT_EQ (p.vowels[2].registers[0].reps, 0);
    }
}

} // namespace
} // namespace tq
