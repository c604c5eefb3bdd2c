/*
 * Stores a PatternList as one Arrangement element under a root and builds the list again from it.
 * Patterns are written and read before the tracks, whose clips refer to them by id, and markers
 * follow. A pattern that adopts the main sequence stores only a flag, and reading points it at the
 * main sequence passed in. Flags, colours and clip names are left out at their default values, so
 * the defaults in the readers must match what the writers omit.
 */
#include "processor/state/SketchArrangementXml.h"

#include "model/xml/CCLaneXml.h"
#include "model/xml/NoteXml.h"
#include "model/xml/StatesXml.h"
#include "model/xml/XmlChildren.h"
#include "model/xml/XmlValues.h"

#include <algorithm>

namespace tq
{
namespace
{

using juce::Identifier;
using juce::XmlElement;
using xmlvalues::Attributes;
using xmlvalues::ChildAppender;
using xmlvalues::readColour;
using xmlvalues::readDouble;
using xmlvalues::readFlag;
using xmlvalues::readInt;

// Names shared by writers and readers, so that both sides cannot drift apart. Some serve several
// elements: len is the length of a Pattern, a Clip or a Take, depending on where it stands.
struct Ids
{
    Identifier Arrangement{"Arrangement"}, Pattern{"Pattern"}, Track{"Track"}, Clip{"Clip"},
        Take{"Take"}, Cue{"Cue"}, Marker{"Marker"}, Notes{"Notes"}, States{"States"},
        CCLanes{"CCLanes"};
    Identifier fmt{"fmt"}, nextPat{"nextPat"}, nextClip{"nextClip"}, nextTrack{"nextTrack"},
        armed{"armed"};
    Identifier id{"id"}, name{"name"}, col{"col"}, len{"len"}, trig{"trig"}, adopt{"adopt"};
    Identifier mute{"mute"}, solo{"solo"};
    Identifier kind{"kind"}, start{"start"}, pat{"pat"}, patOff{"patOff"}, loop{"loop"},
        muted{"muted"};
    Identifier srcPat{"srcPat"}, idx{"idx"}, arm{"arm"}, rel{"rel"}, nn{"nn"}, ch{"ch"}, vel{"vel"};
    Identifier beat{"beat"}, tsn{"tsn"}, tsd{"tsd"};
};

// Built on first use and then reused, which saves looking up each name in JUCE's string pool again
// for every element.
const Ids& ids()
{
    static const Ids instance;
    return instance;
}

constexpr double kMinClipLength = 0.25;

// Decodes as UTF-8, the encoding toStd gives back, so names with non-ASCII characters survive a
// save and a load.
juce::String toJuce(const std::string& s)
{
    return juce::String::fromUTF8(s.data(), static_cast<int>(s.size()));
}

std::string toStd(const juce::String& s)
{
    return s.toStdString();
}

// Colour 0 is left out and reads back as 0. The cast makes colours with the top bit set negative
// in the file: 0xff000000 is written as -16777216.
void setColour(XmlElement& e, const Identifier& name, Argb colour)
{
    if (colour != 0)
        e.setAttribute(name, static_cast<int>(colour));
}

// Writes only true; the readers pass false as the default for a missing flag.
void setFlag(XmlElement& e, const Identifier& name, bool value)
{
    if (value)
        e.setAttribute(name, 1);
}

void writePattern(const Pattern& p, XmlElement& e, NoteListStandIns* standIns, const PreviewFreeLookup& previewFree)
{
    const auto& id = ids();
    e.setAttribute(id.id, p.id);
    e.setAttribute(id.name, toJuce(p.name));
    setColour(e, id.col, p.col);
    e.setAttribute(id.len, p.len);
    setFlag(e, id.trig, p.trig);

    // The notes of such a pattern belong to the main sequence, so nothing of them is written here.
    if (!p.hasOwnSequence())
    {
        e.setAttribute(id.adopt, 1);
        return;
    }

    NoteSequence& seq = *p.ownSequence;
    // Without a lookup function the result is empty, and the sequence's own notes and lanes are
    // written.
    const auto written = previewFree ? previewFree(seq) : NotesToWrite{};
    ChildAppender children(e);
    children.add(writeNoteListXml(std::make_shared<const NoteList>(written.notes != nullptr ? written.notes->toList() : seq.getNotes()),
                                  standIns));
    if (auto states = writeStates(seq, standIns))
        children.add(std::move(states));
    // A lane list that is set but empty counts as the answer: no lanes are written, and the
    // sequence's own are not used instead.
    const CCLaneList lanes = written.lanes ? *written.lanes : seq.getCCLanes();
    if (!lanes.empty())
        children.add(writeCCLaneListXml(lanes));
}

void writeClip(const PatternClip& c, XmlElement& e)
{
    const auto& id = ids();
    e.setAttribute(id.id, c.id);
    if (!c.name.empty())
        e.setAttribute(id.name, toJuce(c.name));
    setColour(e, id.col, c.col);
    e.setAttribute(id.kind, c.kind);
    e.setAttribute(id.start, c.start);
    e.setAttribute(id.len, c.len);
    e.setAttribute(id.pat, c.pat);
    e.setAttribute(id.patOff, c.patOff);
    // Written even when 0, because a missing loop reads as 1.
    e.setAttribute(id.loop, c.loop);
    setFlag(e, id.muted, c.muted);

    // The presence of the Take element stands for hasTake, so a take without cues is still a take
    // after loading.
    if (!c.hasTake)
        return;
    auto take = std::make_unique<XmlElement>(id.Take);
    take->setAttribute(id.srcPat, c.srcPat);
    take->setAttribute(id.len, c.takeLen);
    {
        ChildAppender cues(*take);
        for (const auto& cue : c.cues)
        {
            auto& ce = cues.add(id.Cue);
            ce.setAttribute(id.idx, cue.idx);
            ce.setAttribute(id.arm, cue.arm);
            ce.setAttribute(id.rel, cue.rel);
            ce.setAttribute(id.nn, cue.nn);
            ce.setAttribute(id.ch, cue.ch);
            ce.setAttribute(id.vel, cue.vel);
        }
    }
    // The parent element owns the take from here on and deletes it.
    e.addChildElement(take.release());
}

void writeTrack(const TrackEntry& t, XmlElement& e)
{
    const auto& id = ids();
    e.setAttribute(id.id, t.id);
    e.setAttribute(id.name, toJuce(t.name));
    setColour(e, id.col, t.col);
    setFlag(e, id.mute, t.mute);
    setFlag(e, id.solo, t.solo);

    ChildAppender clips(e);
    for (const auto& c : t.clips)
        writeClip(c, clips.add(id.Clip));
}

void readPattern(const XmlElement& e, PatternList& patterns, NoteSequence& mainSequence, const NoteListStandIns* standIns)
{
    const auto& id = ids();
    const Attributes a(e);
    Pattern& p = patterns.addPatternWithId(readInt(a, id.id, 1), toStd(e.getStringAttribute(id.name)),
                                           readDouble(a, id.len, 4.0));
    p.col = readColour(a, id.col, 0);
    p.trig = readFlag(a, id.trig, false);

    // Returns before the notes and lanes are looked at, so any stored in an adopting pattern are
    // ignored.
    if (readFlag(a, id.adopt, false))
    {
        p.setSequence(&mainSequence);
        return;
    }

    // Relies on addPatternWithId having given the new pattern a sequence of its own.
    NoteSequence& seq = *p.ownSequence;
    if (const auto* notes = e.getChildByName(id.Notes))
    {
        seq.setNotes(*readNoteListXml(*notes, standIns));
        seq.raiseGroupCounter();
        // States are read only along with notes. Without a States child this passes null, which
        // readStates has to accept. Lanes are read below whether or not there were notes.
        readStates(seq, e.getChildByName(id.States), standIns);
    }
    if (const auto* lanes = e.getChildByName(id.CCLanes))
        seq.setCCLanes(readCCLaneListXml(*lanes));
}

void readTake(const XmlElement& e, PatternClip& c)
{
    const auto& id = ids();
    const Attributes a(e);
    c.hasTake = true;
    c.srcPat = readInt(a, id.srcPat, 0);
    c.takeLen = readDouble(a, id.len, 4.0);
    for (const auto* cueElement : e.getChildWithTagNameIterator(id.Cue.toString()))
    {
        const Attributes ca(*cueElement);
        TakeCue cue;
        // Missing idx, rel, nn and ch become -1 and a missing vel 100. A cue without attributes is
        // still added, so the number and order of cues match the file.
        cue.idx = readInt(ca, id.idx, -1);
        cue.arm = readDouble(ca, id.arm, 0.0);
        cue.rel = readDouble(ca, id.rel, -1.0);
        cue.nn = readInt(ca, id.nn, -1);
        cue.ch = readInt(ca, id.ch, -1);
        cue.vel = readInt(ca, id.vel, 100);
        c.cues.push_back(cue);
    }
}

void readClip(const XmlElement& e, TrackEntry& track, PatternList& patterns)
{
    const auto& id = ids();
    const Attributes a(e);
    PatternClip& c = patterns.addClip(track, readInt(a, id.id, 1), readInt(a, id.pat, 1));
    c.name = toStd(e.getStringAttribute(id.name));
    c.col = readColour(a, id.col, 0);
    // Anything other than 1 becomes 0, so a stored kind of 7 loads as 0.
    c.kind = readInt(a, id.kind, 0) == 1 ? 1 : 0;
    c.start = readDouble(a, id.start, 0.0);
    // Raises short, zero and negative lengths to the minimum: 0.1 becomes 0.25. A missing length
    // gives 4.0.
    c.len = std::max(readDouble(a, id.len, 4.0), kMinClipLength);
    c.patOff = readDouble(a, id.patOff, 0.0);
    c.loop = readInt(a, id.loop, 1);
    c.muted = readFlag(a, id.muted, false);
    if (const auto* take = e.getChildByName(id.Take))
        readTake(*take, c);
}

void readTrack(const XmlElement& e, PatternList& patterns)
{
    const auto& id = ids();
    const Attributes a(e);
    TrackEntry& t = patterns.addTrackWithId(readInt(a, id.id, 1), toStd(e.getStringAttribute(id.name)));
    t.col = readColour(a, id.col, 0);
    t.mute = readFlag(a, id.mute, false);
    t.solo = readFlag(a, id.solo, false);
    for (const auto* clip : e.getChildWithTagNameIterator(id.Clip.toString()))
        readClip(*clip, t, patterns);
    // Sorted once at the end, since addClip runs before a clip's start is known.
    t.sortArrangementEntries();
}

void readMarker(const XmlElement& e, PatternList& patterns)
{
    const auto& id = ids();
    const Attributes a(e);
    ArrangementMarker m;
    m.beat = readDouble(a, id.beat, 0.0);
    m.name = toStd(e.getStringAttribute(id.name));
    m.tsn = readInt(a, id.tsn, 4);
    m.tsd = readInt(a, id.tsd, 4);
    patterns.markers.push_back(std::move(m));
}

void readArrangement(const XmlElement& arrangement, PatternList& patterns, NoteSequence& mainSequence,
                     const NoteListStandIns* standIns)
{
    const auto& id = ids();
    for (const auto* p : arrangement.getChildWithTagNameIterator(id.Pattern.toString()))
        readPattern(*p, patterns, mainSequence, standIns);
    for (const auto* t : arrangement.getChildWithTagNameIterator(id.Track.toString()))
        readTrack(*t, patterns);
    for (const auto* m : arrangement.getChildWithTagNameIterator(id.Marker.toString()))
        readMarker(*m, patterns);

    // Read after the elements, so the stored counters replace whatever adding patterns, tracks and
    // clips left in them. Each is at least 1: a stored 0 or -3 becomes 1.
    const Attributes a(arrangement);
    patterns.nextPatternId = std::max(readInt(a, id.nextPat, 1), 1);
    patterns.nextClipId = std::max(readInt(a, id.nextClip, 1), 1);
    patterns.nextTrackId = std::max(readInt(a, id.nextTrack, 1), 1);
    patterns.armed = readInt(a, id.armed, 0);
    patterns.changed = true;
}

}  // namespace

// The element is built on its own and attached to the root last, so the root never holds a
// half-written arrangement. An empty previewFree is allowed.
void writeArrangementXml(const PatternList& patterns, juce::XmlElement& root, NoteListStandIns* standIns,
                         const PreviewFreeLookup& previewFree)
{
    const auto& id = ids();
    auto arrangement = std::make_unique<XmlElement>(id.Arrangement);
    arrangement->setAttribute(id.fmt, 1);
    arrangement->setAttribute(id.nextPat, patterns.nextPatternId);
    arrangement->setAttribute(id.nextClip, patterns.nextClipId);
    arrangement->setAttribute(id.nextTrack, patterns.nextTrackId);
    arrangement->setAttribute(id.armed, patterns.armed);
    {
        ChildAppender children(*arrangement);
        for (const auto& p : patterns.patterns)
            writePattern(*p, children.add(id.Pattern), standIns, previewFree);
        for (const auto& t : patterns.tracks)
            writeTrack(t, children.add(id.Track));
        for (const auto& m : patterns.markers)
        {
            auto& e = children.add(id.Marker);
            e.setAttribute(id.beat, m.beat);
            e.setAttribute(id.name, toJuce(m.name));
            e.setAttribute(id.tsn, m.tsn);
            e.setAttribute(id.tsd, m.tsd);
        }
    }
    root.addChildElement(arrangement.release());
}

// Replaces the whole list: it is cleared even when the root has no Arrangement, and the main
// sequence is bound in either case. The changed flag is set here only when an Arrangement was
// read.
void readArrangementXml(const juce::XmlElement& root, PatternList& patterns, NoteSequence& mainSequence,
                        const NoteListStandIns* standIns)
{
    patterns.clearAll();
    if (const auto* arrangement = root.getChildByName(ids().Arrangement))
        readArrangement(*arrangement, patterns, mainSequence, standIns);
    patterns.bindMainSequence(mainSequence);
}

}  // namespace tq
