#include "model/xml/NoteXml.h"

#include "model/xml/NoteXmlRead.h"
#include "model/ParallelChunks.h"
#include "model/xml/XmlEmit.h"
#include "model/xml/XmlPoints.h"
#include "model/xml/XmlValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{
namespace notexml
{

const Ids& ids()
{
    // Built on the first call; the language runs this construction once even when several writing
    // threads arrive here together.
    static const Ids instance;
    return instance;
}

}  // namespace notexml

namespace
{

using namespace xmlvalues;
using juce::Identifier;
using juce::XmlElement;
using notexml::ids;

int signedColour(Argb c) noexcept
{
    // A colour with its top bit set goes out as a negative number: 0xff16a34a is written as
    // -15293622.
    return static_cast<int>(static_cast<std::int32_t>(c));
}

// Attributes come before the curves, since the start tag of an element written as text cannot be
// added to once a child follows it. Each begin needs its end, or later elements would nest inside
// this one.
template <class Sink>
void emitLfo(Sink& out, const NoteLfo& r)
{
    const auto& id = ids();
    out.begin(id.LFO);
    out.attrDouble(id.t0, r.t0);
    out.attrDouble(id.t1, r.t1);
    out.attrDouble(id.p0, r.p0);
    out.attrDouble(id.p1, r.p1);
    out.attrDouble(id.cy, r.cy);
    out.attrDouble(id.dp, r.dp);
    // Written even when false, because a missing "tied" reads as true; "perp" and "xe" read as
    // false when missing and so are written only when set.
    out.attrInt(id.tied, r.tied ? 1 : 0);
    if (r.perp)
        out.attrInt(id.perp, 1);
    if (r.sa != 0)
        out.attrInt(id.sa, r.sa);
    if (r.xe)
        out.attrInt(id.xe, 1);
    // Zero is a real value here, so the test is against negatives: 0 is written, while -1 is left
    // out and comes back as the reader's default of -1.
    if (r.ai0 >= 0)
        out.attrInt(id.ai0, r.ai0);
    if (r.ai1 >= 0)
        out.attrInt(id.ai1, r.ai1);
    // The reader sorts these children by tag, so the order of the four curves among themselves
    // carries no meaning, but the order of points within a curve is kept.
    emitPoints(out, id.SP, id.p, r.SP, Handles::block, true);
    emitPoints(out, id.DP, id.p, r.DP, Handles::block, false);
    emitPoints(out, id.EP, id.p, r.EP, Handles::block, false);
    emitPoints(out, id.GP, id.p, r.GP, Handles::block, true);
    out.end();
}

template <class Sink>
void emitExprLfo(Sink& out, const ExprLfo& r)
{
    const auto& id = ids();
    out.begin(id.ExprLFO);
    out.attrInt(id.type, r.type);
    out.attrDouble(id.t0, r.t0);
    out.attrDouble(id.t1, r.t1);
    out.attrDouble(id.v0, r.v0);
    out.attrDouble(id.v1, r.v1);
    if (r.ai0 >= 0)
        out.attrInt(id.ai0, r.ai0);
    if (r.ai1 >= 0)
        out.attrInt(id.ai1, r.ai1);
    out.attrDouble(id.cy, r.cy);
    out.attrDouble(id.dp, r.dp);
    out.attrInt(id.tied, r.tied ? 1 : 0);
    if (r.perp)
        out.attrInt(id.perp, 1);
    if (r.xe)
        out.attrInt(id.xe, 1);
    emitPoints(out, id.ESP, id.p, r.ESP, Handles::block, true);
    emitPoints(out, id.EDP, id.p, r.EDP, Handles::block, false);
    emitPoints(out, id.EEP, id.p, r.EEP, Handles::block, false);
    // This curve stores its value as "v" where the other three use "p". The name must match the
    // one readExprLfo asks for, or each point would read back as the default 0.5.
    emitPoints(out, id.EAP, id.v, r.EAP, Handles::block, true);
    out.end();
}

template <class Sink>
void emitChop(Sink& out, const NoteChop& ch)
{
    const auto& id = ids();
    out.begin(id.Chop);
    out.attrInt(id.mode, ch.mode);
    out.attrInt(id.slices, ch.slices);
    out.attrDouble(id.gap, ch.gap);
    out.attrInt(id.curve, ch.curve ? 1 : 0);
    // The bounds within a thousandth of their defaults are dropped: an rs of 0.0005 reads back as
    // 0 and an re of 0.9995 as 1.
    if (ch.rs > 0.001)
        out.attrDouble(id.rs, ch.rs);
    if (ch.re < 0.999)
        out.attrDouble(id.re, ch.re);
    if (ch.ra0 >= 0)
        out.attrInt(id.ra0, ch.ra0);
    if (ch.ra1 >= 0)
        out.attrInt(id.ra1, ch.ra1);
    // With mode 0 these two are not stored, and a note read back gets the reader's 4 and 1
    // instead.
    if (ch.mode > 0)
    {
        out.attrDouble(id.rlen, ch.rlen);
        out.attrDouble(id.rrate, ch.rrate);
    }

    emitPoints(out, id.CSP, id.p, ch.CSP, Handles::none, false);
    emitPoints(out, id.CVP, id.p, ch.CVP, Handles::each, false);
    emitPoints(out, id.CGP, id.p, ch.CGP, Handles::each, false);
    for (double cut : ch.CSlice)
    {
        out.begin(id.CSlice);
        out.attrDouble(id.t, cut);
        out.end();
    }
    if (ch.mode > 0)
    {
        for (const auto& range : ch.CRG)
        {
            out.begin(id.CRG);
            out.attrDouble(id.s, range.s);
            out.attrDouble(id.e, range.e);
            out.end();
        }
    }
    out.end();
}

template <class Sink>
void emitNote(Sink& out, const NoteData& n)
{
    const auto& id = ids();
    out.begin(id.Note);
    out.attrInt(id.nn, n.nn);
    // An exact comparison, so that even the smallest nonzero value survives; the reader gives 0
    // when the attribute is missing.
    if (n.mp != 0.0)
        out.attrDouble(id.mp, n.mp);
    out.attrDouble(id.start, n.start);
    out.attrDouble(id.len, n.len);
    out.attrInt(id.vel, n.vel);
    if (n.sgrp > 0)
        out.attrInt(id.sgrp, n.sgrp);
    if (n.och > 0)
        out.attrInt(id.och, n.och);
    out.attrInt(id.relVel, n.relVel);
    // The reader takes the presence of "colA" as the custom colour flag, so it must be written
    // whenever the flag is set, whatever the colour, and never otherwise.
    if (n.customCol)
    {
        out.attrInt(id.colA, signedColour(n.colA));
        out.attrInt(id.colB, signedColour(n.colB));
        if (n.desDef)
            out.attrInt(id.desDef, 1);
    }
    if (n.ghosted)
        out.attrInt(id.ghosted, 1);
    if (n.solo)
        out.attrInt(id.solo, 1);
    if (n.prEd)
        out.attrInt(id.prEd, 1);
    if (n.slEd)
        out.attrInt(id.slEd, 1);
    if (n.paEd)
        out.attrInt(id.paEd, 1);
    // A line width of 0 is stored; a negative one is left out, and the reader then keeps the
    // field's initial value.
    if (n.lineW >= 0.0f)
        out.attrDouble(id.lineW, static_cast<double>(n.lineW));
    if (n.opac < 0.999f)
        out.attrDouble(id.opac, static_cast<double>(n.opac));
    if (n.ptColSet)
        out.attrInt(id.ptCol, signedColour(n.ptCol));
    // The gradient, the lane and the colour stops are stored only with a nonzero exprCol; with 0
    // they do not survive a save.
    if (n.exprCol != 0)
    {
        out.attrInt(id.exprCol, n.exprCol);
        out.attrInt(id.exprGrad, n.exprGrad);
        if (n.exprCCLane >= 0)
            out.attrInt(id.exprCCLane, n.exprCCLane);
        for (const auto& stop : n.ExprGS)
        {
            out.begin(id.ExprGS);
            out.attrDouble(id.p, static_cast<double>(stop.p));
            out.attrInt(id.c, stop.c);
            out.end();
        }
    }

    // Points are emitted one by one here because each carries its own origin flag. Only an org of
    // 1 passes true; 0 and kOtherPointOrigin both pass false.
    for (const auto& pt : n.PP)
        emitPoint(out, id.PP, id.p, fieldsOf(pt), Handles::block, true, pt.org == 1);
    emitPoints(out, id.PressP, id.v, n.PressP, Handles::block, true);
    emitPoints(out, id.SlideP, id.v, n.SlideP, Handles::block, true);
    emitPoints(out, id.PanP, id.v, n.PanP, Handles::block, true);
    for (const auto& r : n.LFO)
        emitLfo(out, r);
    for (const auto& r : n.ExprLFO)
        emitExprLfo(out, r);
    // No flag is stored for the chop: the reader sets it when it meets a "Chop" child, so settings
    // of a note with the chop off are dropped.
    if (n.chop)
        emitChop(out, n.chopSettings);
    out.end();
}

}  // namespace

std::unique_ptr<juce::XmlElement> writeNotesXml(const NoteData& n)
{
    TreeSink sink;
    emitNote(sink, n);
    return sink.takeRoot();
}

void writeNoteText(const NoteData& note, xmlvalues::XmlTextWriter& out)
{
    emitNote(out, note);
}

PitchPoint readPitchPointXml(const juce::XmlElement& e, NoteReading reading)
{
    return notexml::Reading{reading == NoteReading::asWritten}.pitchPoint<FrameworkTree>(e);
}

NoteData readNotesXml(const juce::XmlElement& e, NoteReading reading)
{
    return notexml::readNote<FrameworkTree>(e, reading);
}

std::unique_ptr<juce::XmlElement> writeNoteListXml(const NoteList& notes)
{
    TreeSink sink;
    sink.begin(ids().Notes);
    for (const auto& n : notes)
        emitNote(sink, n);
    sink.end();
    return sink.takeRoot();
}

std::vector<std::string> writeNoteTexts(NoteView notes, const xmlvalues::XmlTextWriter& out)
{
    // Each note's text depends only on the note, so parts of a long list are written at once.
    constexpr std::size_t kNotesPerThread = 2000;
    struct alignas(64) Part  // one cache line each: the writers grow them at the same time
    {
        std::string text;
    };
    Part written[kMaxChunks];
    // No lock is needed: a chunk touches only the Part of its own number and its own child writer,
    // and reads the notes. The part number also fixes where its text goes in the result.
    const std::size_t numParts = runInChunks(notes.size(), kNotesPerThread, [&](std::size_t part, std::size_t begin, std::size_t end) {
        std::string& text = written[part].text;
        xmlvalues::XmlTextWriter writer = out.childWriter(text);
        for (std::size_t i = begin; i < end; ++i)
        {
            // If the first of 100 notes takes 200 bytes, the reserve is 20000 + 5000 + 256 = 25256
            // bytes.
            emitNote(writer, notes[i]);
            // Room for the rest, judged by the first note.
            if (i == begin)
                text.reserve(text.size() * (end - begin) + (text.size() * (end - begin)) / 4 + 256);
        }
    });
    std::vector<std::string> parts;
    for (std::size_t part = 0; part < numParts; ++part)
        parts.push_back(std::move(written[part].text));
    return parts;
}

void moveNoteTextsInto(NoteView notes, xmlvalues::XmlTextWriter& out, std::string& current, std::vector<std::string>& pieces)
{
    auto parts = writeNoteTexts(notes, out);
    bool any = false;
    for (const auto& p : parts)
        any = any || !p.empty();
    // Without any note text, `current`, `pieces` and the state of `out` stay as they were.
    if (!any)
        return;
    // Told before `current` is moved away, so that anything the writer adds to it still lands
    // ahead of the note texts.
    out.childrenWrittenElsewhere();
    pieces.push_back(std::move(current));
    // A moved-from string has unspecified contents, so it is emptied before more text is written
    // to it.
    current.clear();
    for (auto& p : parts)
        if (!p.empty())
            pieces.push_back(std::move(p));
}

void writeNoteListText(NoteView notes, xmlvalues::XmlTextWriter& out)
{
    // Opened before the notes are written, since their texts are made as children of the element
    // open in `out`.
    out.begin(ids().Notes);
    const auto parts = writeNoteTexts(notes, out);
    // Summed first so that the buffer can grow once instead of at each part.
    std::size_t total = 0;
    for (const auto& part : parts)
        total += part.size();
    out.reserveMore(total + 16);
    for (const auto& part : parts)
        out.appendChildren(part);
    out.end();
}

std::unique_ptr<juce::XmlElement> NoteListStandIns::add(std::shared_ptr<const NoteList> notes)
{
    auto standIn = std::make_unique<juce::XmlElement>(ids().Notes);
    add(*standIn, std::move(notes));
    return standIn;
}

void NoteListStandIns::add(const juce::XmlElement& standIn, std::shared_ptr<const NoteList> notes)
{
    // A null list is replaced by an empty one, so the map holds no null and findView can
    // dereference without a check. Adding the same element again replaces its list.
    lists[&standIn] = notes != nullptr ? std::move(notes) : std::make_shared<const NoteList>();
}

std::unique_ptr<juce::XmlElement> NoteListStandIns::add(std::shared_ptr<const SharedNoteList> notes)
{
    auto standIn = std::make_unique<juce::XmlElement>(ids().Notes);
    sharedLists[standIn.get()] = notes != nullptr ? std::move(notes) : std::make_shared<const SharedNoteList>();
    return standIn;
}

// Looks among the plain lists first, then the shared ones; `notes` is left untouched when neither
// knows the element.
bool NoteListStandIns::findView(const juce::XmlElement& e, NoteView& notes) const
{
    if (const auto it = lists.find(&e); it != lists.end())
    {
        notes = *it->second;
        return true;
    }
    if (const auto it = sharedLists.find(&e); it != sharedLists.end())
    {
        notes = it->second->view();
        return true;
    }
    return false;
}

std::shared_ptr<const NoteList> NoteListStandIns::find(const juce::XmlElement& e) const
{
    const auto it = lists.find(&e);
    return it != lists.end() ? it->second : nullptr;
}

std::unique_ptr<juce::XmlElement> writeNoteListXml(std::shared_ptr<const NoteList> notes, NoteListStandIns* standIns)
{
    if (standIns != nullptr)
        return standIns->add(std::move(notes));
    return writeNoteListXml(notes != nullptr ? *notes : NoteList{});
}

std::shared_ptr<const NoteList> readNoteListXml(const juce::XmlElement& notesElement, const NoteListStandIns* standIns)
{
    if (standIns != nullptr)
        if (auto notes = standIns->find(notesElement))
            return notes;
    return std::make_shared<const NoteList>(readNoteListXml(notesElement));
}

NoteList readNoteListXml(const juce::XmlElement& notesElement)
{
    NoteList notes;
    // An upper bound, as text children are counted here but skipped below.
    notes.reserve(static_cast<size_t>(notesElement.getNumChildElements()));
    for (auto* c : notesElement.getChildIterator())
        if (!c->isTextElement())
            notes.push_back(readNotesXml(*c));
    return notes;
}

}  // namespace tq
