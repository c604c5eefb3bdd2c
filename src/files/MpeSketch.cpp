/*
 * Converts notes to and from the JSON text of a sketch file. Writing builds a tree of
 * reference-counted objects and prints it once at the end. Reading parses the text, takes the
 * fields of one note at a time and collects a verdict on its numbers, so a note enters the result
 * whole or not at all. The import function picks between this reader and the MIDI importer by file
 * extension.
 */
#include "files/MpeSketch.h"

#include "files/MidiImport.h"
#include "model/xml/JsonText.h"
#include "platform/OutsideFile.h"

#include <cmath>

namespace tq
{
namespace
{

juce::var pitchPointVar(const PitchPoint& p)
{
    // The returned var holds a reference to the object, which is deleted with the last var that
    // refers to it.
    auto* o = new juce::DynamicObject();
    o->setProperty("time", p.t);
    o->setProperty("pitchOffset", p.p);
    o->setProperty("handleInX", p.hix);
    o->setProperty("handleInY", p.hiy);
    o->setProperty("handleOutX", p.hox);
    o->setProperty("handleOutY", p.hoy);
    o->setProperty("handlesBroken", p.broken);
    return juce::var(o);
}

juce::var expressionPointVar(const CCPoint& p)
{
    auto* o = new juce::DynamicObject();
    o->setProperty("t", p.t);
    o->setProperty("v", p.v);
    // Handles are left out for a point without them. The reader tests for each handle key
    // separately and leaves the point's default where one is absent.
    if (p.hasHandles())
    {
        o->setProperty("hix", p.hix);
        o->setProperty("hiy", p.hiy);
        o->setProperty("hox", p.hox);
        o->setProperty("hoy", p.hoy);
        if (p.broken)
            o->setProperty("broken", true);
    }
    return juce::var(o);
}

void setPointArray(juce::DynamicObject& note, const char* key, const CCPointList& points)
{
    // An empty list writes no key at all, which the reader takes as no points.
    if (points.empty())
        return;
    juce::Array<juce::var> list;
    for (const auto& p : points)
        list.add(expressionPointVar(p));
    note.setProperty(key, list);
}

// A missing key reads as 0, so a note without a length is later refused for having length 0.
double real(const juce::var& object, const juce::Identifier& key)
{
    return static_cast<double>(object.getProperty(key, 0.0));
}

bool finite(double v) noexcept { return std::isfinite(v); }

double unit(double v) noexcept { return juce::jlimit(0.0, 1.0, v); }

// False when the point holds a number that is not finite.
bool readPitchPoint(const juce::var& o, PitchPoint& p)
{
    p.t = real(o, "time");
    p.p = real(o, "pitchOffset");
    p.hix = real(o, "handleInX");
    p.hiy = real(o, "handleInY");
    p.hox = real(o, "handleOutX");
    p.hoy = real(o, "handleOutY");
    p.broken = static_cast<bool>(o.getProperty("handlesBroken", false));
    p.org = 0;
    // The check comes before the clamping, because limiting a value that is not a number does not
    // make it usable. The pitch offset is checked but not limited; the time alone is brought into
    // 0..1.
    if (!(finite(p.t) && finite(p.p) && finite(p.hix) && finite(p.hiy) && finite(p.hox) && finite(p.hoy)))
        return false;
    p.t = unit(p.t);
    return true;
}

bool allFinite(const CCPointList& points) noexcept
{
    for (const auto& p : points)
        if (!(finite(p.t) && finite(p.v) && finite(p.hix) && finite(p.hiy) && finite(p.hox) && finite(p.hoy)))
            return false;
    return true;
}

// Reads a number as an int, with the fallback for a missing key or a value that is not finite.
int integer(const juce::var& object, const juce::Identifier& key, int fallback)
{
    const auto& v = object.getProperty(key, fallback);
    const double d = static_cast<double>(v);
    if (!finite(d))
        return fallback;
    // Limited before the cast, because converting a double outside the range of int is undefined.
    // A note number of 1e12 becomes 1000000 here and 127 at the caller.
    return static_cast<int>(juce::jlimit(-1.0e6, 1.0e6, d));
}

}  // namespace

juce::String writeMpeSketchText(const NoteList& notes, const MpeSketchLoop& loop)
{
    auto* root = new juce::DynamicObject();
    // The var takes its reference at once, so the raw pointer stays valid while the properties are
    // added. The notes below follow the same pattern.
    const juce::var rootVar(root);
    root->setProperty("format", "Tonquill-MPE");
    root->setProperty("version", 2);
    root->setProperty("loopEndBeat", loop.loopEndBeat);
    root->setProperty("loopEndManual", loop.loopEndManual);
    root->setProperty("loopCount", loop.loopCount);

    juce::Array<juce::var> list;
    list.ensureStorageAllocated(static_cast<int>(notes.size()));
    for (const auto& n : notes)
    {
        auto* o = new juce::DynamicObject();
        const juce::var noteVar(o);
        o->setProperty("noteNumber", static_cast<int>(n.nn));
        o->setProperty("startBeat", n.start);
        o->setProperty("lengthBeats", n.len);
        o->setProperty("velocity", static_cast<int>(n.vel));
        o->setProperty("releaseVelocity", static_cast<int>(n.relVel));
        // Flags are written when they are set and left out otherwise; the reader takes a missing
        // flag as false.
        if (n.ghosted)
            o->setProperty("ghosted", true);
        juce::Array<juce::var> pitch;
        for (const auto& p : n.PP)
            pitch.add(pitchPointVar(p));
        // Written even when the list is empty, unlike the expression lists below.
        o->setProperty("pitchPoints", pitch);
        setPointArray(*o, "pressurePoints", n.PressP);
        setPointArray(*o, "slidePoints", n.SlideP);
        setPointArray(*o, "panPoints", n.PanP);
        if (n.prEd)
            o->setProperty("prEd", true);
        if (n.slEd)
            o->setProperty("slEd", true);
        if (n.paEd)
            o->setProperty("paEd", true);
        list.add(noteVar);
    }
    root->setProperty("notes", list);
    // The arguments ask for a single line and at most 15 decimal places.
    return juce::JSON::toString(rootVar, true, 15);
}

void readMpePointList(const juce::var& note, const juce::Identifier& key, CCPointList& points)
{
    const auto* array = note.getProperty(key, {}).getArray();
    if (array == nullptr)
        return;
    for (const auto& element : *array)
    {
        if (!element.isObject())
            continue;
        CCPoint p;
        p.t = real(element, "t");
        p.v = real(element, "v");
        if (element.hasProperty("hix"))
            p.hix = real(element, "hix");
        if (element.hasProperty("hiy"))
            p.hiy = real(element, "hiy");
        if (element.hasProperty("hox"))
            p.hox = real(element, "hox");
        if (element.hasProperty("hoy"))
            p.hoy = real(element, "hoy");
        if (element.hasProperty("broken"))
            p.broken = static_cast<bool>(element.getProperty("broken", false));
        // A point that is not finite is appended unchanged rather than dropped, so that the note
        // reader can see it and refuse the note. Another caller has to check the points itself.
        if (finite(p.t) && finite(p.v))
        {
            p.t = unit(p.t);
            p.v = unit(p.v);
        }
        points.push_back(p);
    }
}

NoteList readMpeSketchText(const juce::String& text, MpeReadDepth depth)
{
    NoteList out;
    const auto read = readOutsideJson(text);
    const auto& root = read.value;
    if (!read.ok() || !root.isObject())
        return out;
    const auto* notes = root.getProperty("notes", {}).getArray();
    if (notes == nullptr)
        return out;

    for (const auto& element : *notes)
    {
        if (!element.isObject())
            continue;
        NoteData n;
        n.nn = juce::jlimit(0, 127, integer(element, "noteNumber", 0));
        n.start = real(element, "startBeat");
        n.len = real(element, "lengthBeats");
        // Without the key the velocity keeps the note's default; the fallback of 100 serves a
        // value that is not finite.
        if (element.hasProperty("velocity"))
            n.vel = juce::jlimit(1, 127, integer(element, "velocity", 100));
        bool ok = finite(n.start) && finite(n.len) && n.len > 0.0;

        if (const auto* pitch = element.getProperty("pitchPoints", {}).getArray())
            for (const auto& p : *pitch)
                if (p.isObject())
                {
                    PitchPoint point;
                    // The point is read before the verdict is consulted, so it is filled even
                    // after an earlier failure. One bad point makes the verdict false for good.
                    ok = readPitchPoint(p, point) && ok;
                    n.PP.push_back(point);
                }

        // At the shapes depth these fields keep their defaults, and bad numbers in them do not
        // cost the note its place.
        if (depth == MpeReadDepth::full)
        {
            n.relVel = juce::jlimit(0, 127, integer(element, "releaseVelocity", 64));
            n.ghosted = static_cast<bool>(element.getProperty("ghosted", false));
            readMpePointList(element, "pressurePoints", n.PressP);
            readMpePointList(element, "slidePoints", n.SlideP);
            readMpePointList(element, "panPoints", n.PanP);
            n.prEd = static_cast<bool>(element.getProperty("prEd", false));
            n.slEd = static_cast<bool>(element.getProperty("slEd", false));
            n.paEd = static_cast<bool>(element.getProperty("paEd", false));
            ok = ok && allFinite(n.PressP) && allFinite(n.SlideP) && allFinite(n.PanP);
        }
        // One number that is not finite drops the whole note, while the notes around it are still
        // read.
        if (ok)
            out.push_back(std::move(n));
    }
    return out;
}

NoteList importMpeSketch(const juce::File& file, platform::FileRead* read)
{
    // The extension decides the format, not the content: a sketch saved under another extension
    // goes to the MIDI reader.
    if (file.getFileExtension().equalsIgnoreCase(".mpe"))
    {
        juce::String text;
        const auto got = platform::readOutsideFileText(file, platform::kOutsideFileLimit, text);
        if (read != nullptr)
            *read = got;
        return readMpeSketchText(text, MpeReadDepth::full);
    }
    return importNotesFromMidiFile(file, read).notes;
}

}  // namespace tq
