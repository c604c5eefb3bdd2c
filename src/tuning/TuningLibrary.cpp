/*
 * Builds the fixed tunings in code and moves user tunings between memory and JSON files. A save
 * turns the tuning's name into a file name, probes the numbered files by the name stored inside
 * each, and writes the JSON text to the one it settles on. A load lists the folder, parses each
 * file and records its path in the tuning, and deletion later relies on that path. No list is kept
 * here: every call goes back to the folder, so a list built earlier does not show a later write or
 * delete.
 */
#include "tuning/TuningLibrary.h"

#include "model/xml/JsonText.h"
#include "platform/AppFolders.h"
#include "platform/OutsideFile.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

juce::StringArray words (const char* text)
{
    return juce::StringArray::fromTokens (text, " ", "");
}

// A dash stands for an empty degree name.
juce::StringArray degreeNameList (const char* text)
{
    auto names = words (text);
    // The entry is emptied rather than removed, so that the names after it keep their degree
    // index.
    for (auto& n : names)
        if (n == "-")
            n = {};
    return names;
}

Tuning ratioTuning (const char* name, const char* category, const char* ratios)
{
    return Tuning::fromRatios (name, category, words (ratios));
}

Tuning centsTuning (const char* name, const char* category, std::vector<double> cents, const char* names)
{
    return Tuning::fromDegreeCents (name, category, cents, degreeNameList (names));
}

// Stacks twelve fifths of about 696.578 cents, from three below the root to eight above it, and
// folds each into one octave.
Tuning quarterCommaMeantone()
{
    const double fifth = 1200.0 * std::log2 (std::pow (5.0, 0.25));
    double cents[12] {};
    // Seven and twelve share no factor, so 7 * i mod 12 fills each degree exactly once. For i = 4
    // the degree is 28 mod 12 = 4, and 2786.31 cents fold to 386.31. The added 12000 keeps
    // std::fmod from returning a negative result for i below 0, where the sum goes down to about
    // -2090.
    for (int i = -3; i <= 8; ++i)
        cents[floorMod (7 * i, 12)] = std::fmod (i * fifth + 12000.0, 1200.0);

    Tuning t;
    t.name = "Meantone (1/4 comma)";
    t.category = "Historical";
    t.rootDependent = true;
    t.numIntervals = 12;
    t.isBuiltIn = true;
    // Stored as the distance from the equal-tempered degree: 386.31 becomes about -13.69 for
    // degree 4.
    for (int d = 0; d < 12; ++d)
        t.centOffsets.push_back (cents[d] - 100.0 * d);
    // Twelve names, most of them empty, make the label code use this list. An empty list would
    // send it to look up a ratio from the cents instead.
    for (int d = 0; d < 12; ++d)
        t.degreeNames.add ({});
    t.degreeNames.set (0, "1/1");
    if (std::abs (cents[4] - 386.3137) < 0.01)
        t.degreeNames.set (4, "5/4");
    return t;
}

Tuning shrutiScale()
{
    static const char* const ratios[] = { "1",     "256/243", "16/15", "10/9",  "9/8", "32/27",   "6/5",     "5/4",
                                          "81/64", "4/3",     "27/20", "45/32", "729/512", "3/2", "128/81", "8/5",
                                          "5/3",   "27/16",   "16/9",  "9/5",   "15/8",    "243/128" };
    std::vector<double> cents;
    for (const auto* r : ratios)
        cents.push_back (ratioTextToCents (r));
    return Tuning::fromScale ("22 Shruti (Indian)", "World", std::move (cents), 1200.0, true);
}

// Covers the range below the space, and DEL together with the control block up to 0x9f.
bool isControlCharacter (juce::juce_wchar c) noexcept
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// An integer value of a file; numbers outside the int range saturate.
int readInt (const juce::var& value)
{
    // Casting a double outside the int range is undefined, so it is clamped first: 1e12 reads as
    // 2147483647. NaN would pass through std::clamp unchanged and needs its own test.
    if (value.isDouble())
    {
        const auto d = static_cast<double> (value);
        return std::isnan (d) ? 0 : static_cast<int> (std::clamp (d, -2147483648.0, 2147483647.0));
    }
    return static_cast<int> (value);
}

// The largest tuning file read.
constexpr std::int64_t kMaxTuningFileBytes = std::int64_t (4) << 20;

// The tuning name a file holds, when it holds one.
std::optional<juce::String> storedTuningName (const juce::File& file)
{
    // Text that holds no tuning gives no name, and an empty optional never equals a name, so
    // writeTuningFile will not take such a file for a match.
    if (auto t = TuningLibrary::fromFileText (platform::loadOutsideFileText (file, kMaxTuningFileBytes)))
        return t->name;
    return std::nullopt;
}

// Number 1 is the plain name; number 2 gives "Name (2).tqtune".
juce::File numberedFile (const juce::File& folder, const juce::String& base, int number)
{
    const auto name = number <= 1 ? base : base + " (" + juce::String (number) + ")";
    return folder.getChildFile (name + TuningLibrary::fileExtension);
}

}  // namespace

// The number of entries has to stay equal to numPresets. Inserting or reordering an entry shifts
// the index of those after it, and a change in the count moves the user tunings too.
std::vector<Tuning> TuningLibrary::buildPresets()
{
    const char* const ji = "Just Intonation";
    std::vector<Tuning> list;
    list.reserve (numPresets);
    list.push_back (ratioTuning ("5-Limit Major", ji, "1/1 16/15 9/8 6/5 5/4 4/3 45/32 3/2 8/5 5/3 16/9 15/8"));
    list.push_back (ratioTuning ("5-Limit Minor", ji, "1/1 16/15 9/8 6/5 5/4 4/3 45/32 3/2 8/5 5/3 9/5 15/8"));
    list.push_back (ratioTuning ("7-Limit", ji, "1/1 16/15 9/8 6/5 5/4 4/3 7/5 3/2 8/5 5/3 7/4 15/8"));
    list.push_back (ratioTuning ("11-Limit", ji, "1/1 16/15 9/8 6/5 5/4 4/3 11/8 3/2 8/5 5/3 7/4 15/8"));
    list.push_back (ratioTuning ("13-Limit", ji, "1/1 16/15 9/8 6/5 5/4 4/3 11/8 3/2 13/8 5/3 7/4 15/8"));
    for (int n : { 12, 17, 19, 22, 24, 31, 53 })
        list.push_back (Tuning::equalDivision (n));
    list.push_back (ratioTuning ("Pythagorean", "Historical",
                                 "1/1 256/243 9/8 32/27 81/64 4/3 729/512 3/2 128/81 27/16 16/9 243/128"));
    list.push_back (quarterCommaMeantone());
    // The cents are absolute positions above the root, and the names run in step with them, so
    // both lists need twelve entries.
    list.push_back (centsTuning ("Werckmeister III", "Historical",
                                 { 0, 90.225, 192.18, 294.135, 390.225, 498.045, 588.27, 696.09, 792.18, 888.27, 996.09, 1092.18 },
                                 "1/1 256/243 - 32/27 - 4/3 1024/729 - 128/81 - 16/9 -"));
    list.push_back (centsTuning ("Kirnberger III", "Historical",
                                 { 0, 90.225, 193.157, 294.135, 386.314, 498.045, 590.224, 696.578, 792.18, 889.735, 996.09, 1088.269 },
                                 "1/1 256/243 - 32/27 5/4 4/3 45/32 - 128/81 - 16/9 15/8"));
    // The period is passed apart from the steps, so the list ends at the last step below the
    // octave: five steps here, without a closing 1200.
    list.push_back (Tuning::fromScale ("Slendro (Gamelan)", "World", { 0, 231, 474, 717, 955 }, 1200.0, false));
    list.push_back (Tuning::fromScale ("Pelog (Gamelan)", "World", { 0, 120, 270, 540, 670, 800, 950 }, 1200.0, false));
    list.push_back (centsTuning ("Maqam Rast", "World",
                                 { 0, 100, 204, 300, 351, 498, 600, 702, 800, 906, 1000, 1050 },
                                 "1/1 - 9/8 - - 4/3 - 3/2 - 27/16 - -"));
    list.push_back (Tuning::equalDivision (7));
    list.push_back (ratioTuning ("Harmonic Series", "Special", "1/1 17/16 9/8 19/16 5/4 21/16 23/16 3/2 25/16 27/16 7/4 15/8"));
    list.push_back (ratioTuning ("Carlos Harmonic", "Special", "1/1 17/16 9/8 19/16 5/4 21/16 11/8 3/2 13/8 27/16 7/4 15/8"));
    list.push_back (shrutiScale());
    return list;
}

juce::File TuningLibrary::getTuningsFolder()
{
    // The empty result has to be passed on before a child is built from it. A failed folder
    // creation is not reported here; writing and loading test isDirectory() themselves.
    const auto base = platform::getApplicationDataFolder();
    if (base == juce::File())
        return {};
    auto folder = base.getChildFile ("tunings");
    folder.createDirectory();
    return folder;
}

// Different names can end in the same file name: "A/B" and "A B" both give "A_B". That is why
// writeTuningFile compares the name stored in a file and not the file name.
juce::String TuningLibrary::fileNameForName (const juce::String& name)
{
    // The tuning name is outside input (a Scala description): keep it a plain name inside
    // the folder.
    auto replaced = name;
    for (auto c : juce::String (" /\\:*?\"<>|"))
        replaced = replaced.replaceCharacter (c, '_');
    const auto legal = juce::File::createLegalFileName (replaced);

    juce::String result;
    size_t bytes = 0;
    // Counts UTF-8 bytes, not characters, and stops before the first character that would pass
    // 100. With 99 bytes used, a two-byte letter ends the name, so no character is cut in half.
    for (auto p = legal.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (isControlCharacter (c))
            continue;
        const auto size = juce::CharPointer_UTF8::getBytesRequiredFor (c);
        if (bytes + size > 100)
            break;
        bytes += size;
        // A leading dot would hide the file from the listing.
        result += (result.isEmpty() && c == '.') ? juce::juce_wchar ('_') : c;
    }
    // A name with no character left still needs a file, so it falls back to a fixed one.
    return result.isEmpty() ? juce::String ("Custom") : result;
}

// The isBuiltIn flag is not written, because fromFileText sets it for whatever it reads.
juce::String TuningLibrary::toFileText (const Tuning& t)
{
    auto toArray = [] (const std::vector<double>& values) {
        juce::Array<juce::var> a;
        for (double v : values)
            a.add (v);
        return juce::var (a);
    };

    // The var takes shared ownership of the object at once, so `o` needs no delete and is valid as
    // long as `json` lives.
    auto* o = new juce::DynamicObject();
    juce::var json (o);
    o->setProperty ("name", t.name);
    o->setProperty ("category", t.category);
    o->setProperty ("rootDependent", t.rootDependent);
    o->setProperty ("numIntervals", t.numIntervals);
    o->setProperty ("centOffsets", toArray (t.centOffsets));
    if (t.sourcePath.isNotEmpty())
        o->setProperty ("sourcePath", t.sourcePath);
    // The scale is left out when empty. An array in the file, even an empty one, makes the reader
    // replace numIntervals with its length.
    if (! t.scaleCents.empty())
    {
        o->setProperty ("scaleCents", toArray (t.scaleCents));
        o->setProperty ("periodCents", t.periodCents);
    }
    if (t.kbmMiddleNote >= 0)
    {
        o->setProperty ("kbmMiddleNote", t.kbmMiddleNote);
        o->setProperty ("kbmShiftCents", t.kbmShiftCents);
        o->setProperty ("kbmName", t.kbmName);
    }
    return juce::JSON::toString (json, true, 15);
}

// Missing properties take defaults, so an empty JSON object reads as a tuning named "Custom" with
// 12 intervals and no offsets.
std::optional<Tuning> TuningLibrary::fromFileText (const juce::String& fileText)
{
    const auto read = readOutsideJson (fileText);
    // Just a syntax fault goes on to the second attempt below; for the other faults the text is
    // refused outright.
    if (! read.ok() && read.fault != JsonFault::syntax)
        return std::nullopt;

    auto json = read.value;
    if (! read.ok())
    {
        // Any other JSON value (a number, a string) reads as a tuning with every default.
        const auto trimmed = fileText.trim();
        // A void result marks unreadable text, but the valid JSON text "null" is void as well,
        // hence the extra comparison.
        if (readOutsideJson (trimmed, JsonTop::value).value.isVoid() && trimmed != "null")
            return std::nullopt;
        json = juce::var();
    }

    Tuning t;
    t.isBuiltIn = false;
    t.category = "Custom";
    t.name = json.getProperty ("name", "Custom").toString();
    t.rootDependent = static_cast<bool> (json.getProperty ("rootDependent", true));
    t.numIntervals = readInt (json.getProperty ("numIntervals", 12));
    // The array pointer outlives the temporary var because `json` still holds the same
    // reference-counted array.
    if (const auto* a = json.getProperty ("centOffsets", {}).getArray())
        for (const auto& v : *a)
            t.centOffsets.push_back (jsonNumber (v));
    t.sourcePath = json.getProperty ("sourcePath", juce::String()).toString();

    if (const auto* a = json.getProperty ("scaleCents", {}).getArray())
    {
        for (const auto& v : *a)
            t.scaleCents.push_back (jsonNumber (v));
        t.periodCents = jsonNumber (json.getProperty ("periodCents", 1200.0));
        // A scale has to start at 0, so a missing root is put in front: 231, 474 becomes 0, 231,
        // 474. The count is taken afterwards and gives 3, whatever numIntervals the file states.
        if (! t.scaleCents.empty() && std::abs (t.scaleCents.front()) > 1e-9)
            t.scaleCents.insert (t.scaleCents.begin(), 0.0);
        t.numIntervals = static_cast<int> (t.scaleCents.size());
    }

    t.kbmMiddleNote = readInt (json.getProperty ("kbmMiddleNote", -1));
    t.kbmShiftCents = jsonNumber (json.getProperty ("kbmShiftCents", 0.0));
    t.kbmName = json.getProperty ("kbmName", juce::String()).toString();
    // A keyboard map overrides the file's own rootDependent value.
    if (t.kbmMiddleNote >= 0)
        t.rootDependent = false;
    return t;
}

TuningFileWrite TuningLibrary::writeTuningFile (const Tuning& tuning)
{
    TuningFileWrite result;
    const auto folder = getTuningsFolder();
    if (folder == juce::File() || ! folder.isDirectory())
    {
        result.error = "No folder for user tunings";
        return result;
    }

    // The file holding a tuning of this name, else the first free numbered name. At most
    // every file of the folder is taken, so one more number is always free.
    const auto base = fileNameForName (tuning.name);
    const int limit = folder.getNumberOfChildFiles (juce::File::findFiles) + 1;
    juce::File target;
    // The search goes on past a free name, because a higher number may already hold this tuning.
    // If "Foo" is free but "Foo (2)" stores the name Foo, then "Foo (2)" is replaced; the first
    // free name serves when no file matches.
    for (int number = 1; number <= limit; ++number)
    {
        const auto candidate = numberedFile (folder, base, number);
        if (! candidate.exists())
        {
            if (target == juce::File())
                target = candidate;
            continue;
        }
        if (storedTuningName (candidate) == tuning.name)
        {
            target = candidate;
            break;
        }
    }

    // Set even when the write fails, so the caller can name the file. The tuning itself is const
    // and its userFile stays as it was; a caller that wants to delete the tuning later has to take
    // the path from here.
    result.file = target;
    // The two false arguments select UTF-8 without a byte order mark.
    result.written = target != juce::File() && target.replaceWithText (toFileText (tuning), false, false, "\n");
    if (! result.written)
        result.error = "Couldn't write " + target.getFullPathName();
    return result;
}

std::vector<Tuning> TuningLibrary::loadUserTunings()
{
    std::vector<Tuning> list;
    const auto folder = getTuningsFolder();
    if (! folder.isDirectory())
        return list;

    // Subfolders are not searched. Hidden files are passed over, which is why fileNameForName
    // replaces a leading dot.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false,
                                                   juce::String ("*") + fileExtension))
    {
        juce::String text;
        const auto read = platform::readOutsideFileText (file, kMaxTuningFileBytes, text);
        // One bad file is logged and left out, and the rest still load.
        if (auto t = read.ok() ? fromFileText (text) : std::nullopt)
        {
            // deleteUserTuning refuses a tuning without this path.
            t->userFile = file;
            list.push_back (std::move (*t));
        }
        else
            juce::Logger::writeToLog ("Tunings: skipped " + file.getFullPathName() + ", "
                                      + (read.ok() ? juce::String ("it holds no readable tuning") : read.reason()));
    }
    return list;
}

// User tuning i lands at index numPresets + i, so the first one is at 23.
std::vector<Tuning> TuningLibrary::buildCombinedList()
{
    auto list = buildPresets();
    for (auto& t : loadUserTunings())
        list.push_back (std::move (t));
    return list;
}

juce::Result TuningLibrary::deleteUserTuning (const Tuning& tuning)
{
    if (tuning.isBuiltIn)
        return juce::Result::fail ("Built-in tunings can't be deleted");
    const auto folder = getTuningsFolder();
    // The path must lie inside the tunings folder, so a tuning that carries a path from elsewhere
    // cannot remove that file.
    if (tuning.userFile == juce::File() || ! tuning.userFile.isAChildOf (folder))
        return juce::Result::fail ("\"" + tuning.name + "\" is not stored in the tunings folder");
    if (! tuning.userFile.existsAsFile())
        return juce::Result::fail ("\"" + tuning.name + "\" was already deleted");
    if (! tuning.userFile.deleteFile())
        return juce::Result::fail ("Couldn't delete " + tuning.userFile.getFullPathName());
    return juce::Result::ok();
}

}  // namespace tq
