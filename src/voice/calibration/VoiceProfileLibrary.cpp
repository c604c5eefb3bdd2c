/*
 * Keeps voice profiles on disk, offers built-in voices and turns a profile into live recorder and
 * tracker settings. Named profiles live in their own folder, while one separate file mirrors the
 * current profile; loading from or saving to the library rewrites it, and restoring starts from
 * it. Applying reads everything from the target's profile, so the profile has to be filled in
 * first. The formant ranges derived from the vowels are shared by the recorder limits, the
 * tracker's vowel centres and the templates.
 */
#include "voice/calibration/VoiceProfileLibrary.h"

#include "model/xml/XmlText.h"
#include "platform/AppFolders.h"
#include "platform/SafeFileWrite.h"
#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceTracker.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
juce::File tonquillDocumentsFolder()
{
    return platform::getDocumentsOrHomeFolder().getChildFile (platform::applicationFolderName);
}

juce::File createdFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

struct FactoryVoice
{
    const char* name;
    float formants[VoiceProfile::kVowels][2];  // F1, F2 per vowel OO, OH, AH, EH, EE
    float lowNote, highNote;
};

const FactoryVoice kFactoryVoices[numFactoryVoices] = {
    { "Adult male", { { 300, 870 }, { 497, 910 }, { 730, 1090 }, { 530, 1840 }, { 270, 2290 } }, 38, 72 },
    { "Adult female", { { 370, 950 }, { 555, 1035 }, { 850, 1220 }, { 610, 2330 }, { 310, 2790 } }, 48, 84 },
    { "Deep male (bass)", { { 280, 800 }, { 460, 840 }, { 670, 1000 }, { 490, 1690 }, { 250, 2100 } }, 33, 64 },
    { "High female (soprano)", { { 400, 1030 }, { 600, 1120 }, { 920, 1320 }, { 660, 2520 }, { 335, 3020 } }, 53, 89 },
    { "Child", { { 430, 1170 }, { 600, 1410 }, { 1030, 1370 }, { 690, 2610 }, { 370, 3200 } }, 55, 86 },
};

// The engine keeps its vowel anchors in the order OO, EE, EH, AH, OH.
constexpr int kAnchorSlot[VoiceProfile::kVowels] = { 0, 4, 3, 2, 1 };

// Levels at or below -100 dB become exactly zero; -40 dB becomes 0.01.
float dbToLevel (float db) { return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f); }

// A range of one semitone or less counts as not measured.
bool hasPitchRange (const VoiceProfile& p) { return p.pitchHiNote > p.pitchLoNote + 1.0f; }
} // namespace

juce::File getVoiceProfilesFolder() { return createdFolder (tonquillDocumentsFolder().getChildFile ("Voice Profiles")); }

juce::File getVoiceProfileFile() { return getVoicePresetsFolder().getChildFile ("VoiceProfile.xml"); }

juce::String legalVoiceProfileName (const juce::String& name)
{
    return juce::File::createLegalFileName (name).trim();
}

// Returns an empty File for an unusable name. Otherwise the result may be a .tvc path that does
// not exist yet, so callers have to check for the file.
juce::File resolveVoiceProfileFile (const juce::String& name)
{
    const auto legal = legalVoiceProfileName (name);
    if (legal.isEmpty() || legal == "." || legal == "..")
        return {};
    const auto folder = getVoiceProfilesFolder();
    const auto tvc = folder.getChildFile (legal + ".tvc");
    // Accepts only a direct child of the profiles folder, whatever the name contains.
    if (tvc.getParentDirectory() != folder)
        return {};
    // The .tvc file wins when both formats exist under one name.
    if (tvc.existsAsFile())
        return tvc;
    const auto xml = folder.getChildFile (legal + ".xml");
    if (xml.existsAsFile())
        return xml;
    return tvc;
}

juce::StringArray listVoiceProfiles()
{
    juce::StringArray names;
    const auto folder = getVoiceProfilesFolder();
    for (const char* pattern : { "*.tvc", "*.xml" })
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, pattern))
            names.addIfNotAlreadyThere (f.getFileNameWithoutExtension());
    names.sortNatural();
    return names;
}

juce::String voiceProfileXmlText (const VoiceProfile& profile)
{
    auto format = juce::XmlElement::TextFormat();
    format.newLineChars = "\r\n";
    format.lineWrapLength = 60;
    return saveVoiceProfile (profile)->toString (format);
}

bool writeVoiceProfileFile (const VoiceProfile& profile, const juce::File& file)
{
    if (file == juce::File())
        return false;
    const auto text = voiceProfileXmlText (profile).toStdString();
    return platform::writeBytesViaTempFile (text.data(), text.size(), file);
}

// Changes out only after the file has parsed and its root tag matches, so a failed read leaves the
// caller's profile as it was.
bool readVoiceProfileFile (const juce::File& file, VoiceProfile& out)
{
    if (file == juce::File() || ! file.existsAsFile())
        return false;
    const auto root = parseXmlFile (file);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("VoiceProfile"))
        return false;
    // Loading into a fresh profile keeps old values in out from mixing with the file's.
    VoiceProfile fresh;
    loadVoiceProfile (fresh, *root);
    out.moveAssign (fresh);
    return true;
}

bool saveCurrentVoiceProfile (const VoiceProfile& profile)
{
    return writeVoiceProfileFile (profile, getVoiceProfileFile());
}

bool loadVoiceProfileFile (VoiceProfileTarget target, const juce::String& name)
{
    const auto file = resolveVoiceProfileFile (name);
    VoiceProfile loaded;
    if (! readVoiceProfileFile (file, loaded))
        return false;
    // A file without a name takes the requested one, so restoreVoiceProfile can later find it in
    // the library.
    if (loaded.name.trim().isEmpty())
        loaded.name = legalVoiceProfileName (name);
    target.profile.moveAssign (loaded);
    applyVoiceProfile (target);
    // Makes this the profile that the next restoreVoiceProfile call starts from.
    saveCurrentVoiceProfile (target.profile);
    return true;
}

bool saveVoiceProfileAs (VoiceProfile& profile, const juce::String& name)
{
    const auto legal = legalVoiceProfileName (name);
    if (legal.isEmpty() || legal == "." || legal == "..")
        return false;
    // Set before writing so that the file carries the new name.
    profile.name = legal;
    const auto folder = getVoiceProfilesFolder();
    if (! writeVoiceProfileFile (profile, folder.getChildFile (legal + ".tvc")))
        return false;
    // The older .xml is removed only once the .tvc is written, so a failed write does not cost the
    // earlier copy.
    const auto xml = folder.getChildFile (legal + ".xml");
    if (xml.existsAsFile())
        xml.deleteFile();
    saveCurrentVoiceProfile (profile);
    return true;
}

bool deleteVoiceProfile (const juce::String& name)
{
    const auto file = resolveVoiceProfileFile (name);
    return file.existsAsFile() && file.deleteFile();
}

void restoreVoiceProfile (VoiceProfileTarget target)
{
    VoiceProfile stored;
    if (! readVoiceProfileFile (getVoiceProfileFile(), stored))
        return;
    // The stored copy is put in place first; the library file of the same name then replaces it if
    // it loads. If that file is missing or unreadable, the stored copy is applied instead.
    target.profile.moveAssign (stored);
    const auto name = target.profile.name.trim();
    if (name.isNotEmpty() && resolveVoiceProfileFile (name).existsAsFile() && loadVoiceProfileFile (target, name))
        return;
    applyVoiceProfile (target);
}

juce::String factoryVoiceName (int id) { return kFactoryVoices[std::clamp (id - 1, 0, numFactoryVoices - 1)].name; }

// Ids start at 1; 0 and below also give the first voice, and ids past the end give the last.
VoiceProfile makeFactoryVoiceProfile (int id)
{
    const auto& row = kFactoryVoices[std::clamp (id - 1, 0, numFactoryVoices - 1)];
    VoiceProfile p;
    p.name = row.name;
    for (int v = 0; v < VoiceProfile::kVowels; ++v)
    {
        p.vowels[v].f1 = row.formants[v][0];
        p.vowels[v].f2 = row.formants[v][1];
        p.vowels[v].reps = 1;
    }
    p.pitchLoNote = row.lowNote;
    p.pitchHiNote = row.highNote;
    return p;
}

VoiceFormantSettings formantSettingsFor (const VoiceProfile& p)
{
    VoiceFormantSettings s;
    // The default settings stand unless all vowels are present, since a span from some of them
    // would be too narrow.
    if (! p.hasAllVowels())
        return s;

    float f1Lo = 1e9f, f1Hi = 0.0f, f2Lo = 1e9f, f2Hi = 0.0f, bMin = 1e9f, bMax = -1e9f;
    for (const auto& v : p.vowels)
    {
        f1Lo = std::min (f1Lo, v.f1);
        f1Hi = std::max (f1Hi, v.f1);
        f2Lo = std::min (f2Lo, v.f2);
        f2Hi = std::max (f2Hi, v.f2);
        bMin = std::min (bMin, v.brightness);
        bMax = std::max (bMax, v.brightness);
    }
    // Leaves a 12% margin beyond the extreme vowels. For the adult male voice, F1 from 270 to 730
    // Hz becomes about 241 to 818.
    s.f1Min = f1Lo / 1.12f;
    s.f1Max = f1Hi * 1.12f;
    s.f2Min = f2Lo / 1.12f;
    s.f2Max = f2Hi * 1.12f;

    // Fits a straight line of log F2 against brightness, giving the F2 to expect at the darkest
    // and brightest vowel. With less than 0.05 of variation a slope would mean little, so the
    // measured F2 extremes are used instead.
    if (bMax - bMin >= 0.05f)
    {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& v : p.vowels)
        {
            const double x = std::clamp (v.brightness, 0.0f, 1.0f), y = std::log (v.f2);
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double n = VoiceProfile::kVowels, den = n * sxx - sx * sx;
        // The raw values can differ while the clamped ones are equal, for example when all lie
        // above 1. The denominator is then zero, and returning here avoids the division.
        if (std::abs (den) < 1e-9)
        {
            s.darkBrightness = bMin;
            s.brightBrightness = bMax;
            return s;
        }
        const double slope = (n * sxy - sx * sy) / den, intercept = (sy - slope * sx) / n;
        // The fit may widen the measured F2 span but not narrow it.
        const float dark = std::min (f2Lo, static_cast<float> (std::exp (slope * bMin + intercept)));
        const float bright = std::max (f2Hi, static_cast<float> (std::exp (slope * bMax + intercept)));
        // An implausible fit leaves all four defaults in place. Dark 800 with bright 1100 fails,
        // because bright must exceed 1200.
        if (bright > 1.5f * dark && dark > 200.0f && bright < 4500.0f)
        {
            s.darkF2 = dark;
            s.brightF2 = bright;
            s.darkBrightness = bMin;
            s.brightBrightness = bMax;
        }
    }
    else if (f2Hi > 1.5f * f2Lo)
    {
        s.darkF2 = f2Lo;
        s.brightF2 = f2Hi;
    }
    return s;
}

void applyVoiceProfile (VoiceProfileTarget target)
{
    const auto& p = target.profile;
    auto& rec = target.recorder;
    auto& tr = target.tracker;
    const auto s = formantSettingsFor (p);

    rec.f1Min.store (s.f1Min);
    rec.f1Max.store (s.f1Max);
    rec.f2Min.store (s.f2Min);
    rec.f2Max.store (s.f2Max);
    rec.f2PriorLowHz.store (s.darkF2);
    rec.f2PriorHighHz.store (s.brightF2);
    rec.brightnessLow.store (s.darkBrightness);
    rec.brightnessHigh.store (s.brightBrightness);

    const bool range = hasPitchRange (p);
    // Without a usable range the tracker gets notes 36 to 84, so limits from an earlier profile do
    // not linger.
    tr.pitchRangeLow.store (range ? p.pitchLoNote : 36.0f);
    tr.pitchRangeHigh.store (range ? p.pitchHiNote : 84.0f);

    VowelTemplateTable table;
    for (int v = 0; v < VoiceProfile::kVowels; ++v)
    {
        const auto& slot = p.vowels[v];
        // Both positions are measured within the widened span stored above, so centres and
        // templates share the recorder's limits.
        const float jaw = logRatio01 (slot.f1, s.f1Min, s.f1Max);
        const float tongue = logRatio01 (slot.f2, s.f2Min, s.f2Max);
        // An unmeasured vowel leaves the tracker's present centre untouched and adds no templates.
        if (! slot.isMeasured())
            continue;
        // The profile's vowel order differs from the engine's: OH is 1 here and goes to anchor 4.
        tr.vowelCentreF1[static_cast<size_t> (kAnchorSlot[v])].store (jaw);
        tr.vowelCentreF2[static_cast<size_t> (kAnchorSlot[v])].store (tongue);
        for (const auto& reg : slot.registers)
        {
            // The negated comparison also rejects a NaN f0, and the count check keeps writes
            // inside the fixed-size table.
            if (reg.reps <= 0 || ! (reg.f0 > 0.0f) || table.count >= VowelTemplateTable::kMaxTemplates)
                continue;
            const int t = table.count++;
            std::copy (std::begin (reg.shape), std::end (reg.shape), table.shape[t]);
            table.f0Hz[t] = reg.f0;
            table.tongue[t] = tongue;
            table.jaw[t] = jaw;
            table.vowel[t] = v;
        }
    }
    rec.setVowelTemplates (table);
    rec.applyFormantSettings (rec.getAnalyser());

    if (p.haveChain)
    {
        // The gates are stored as linear levels, while the loudness limits stay in decibels.
        tr.gateOn.store (dbToLevel (p.gateOnDb));
        tr.gateOff.store (dbToLevel (p.gateOffDb));
        tr.loudnessFloorDb.store (p.loudFloorDb);
        tr.loudnessCeilingDb.store (0.0f);
        // A stored gain of 900 or more is not applied, and automatic gain, when on, keeps its own
        // value.
        if (p.inputGainDb < 900.0f && ! rec.autoGain.load())
            rec.gainDb.store (p.inputGainDb);
    }
}

} // namespace tq
