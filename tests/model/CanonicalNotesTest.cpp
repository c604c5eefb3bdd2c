/*
 * Checks that a note list and its document information become one exact XML text, and that the
 * SHA-256 digest stands for that text. The builder is held against golden files, against the same
 * document written by JUCE from an element tree, and, for the digest taken in pieces, against the
 * digest of the whole text. Fixed notes feed the golden comparisons and random ones the broad
 * comparisons. Since texts are compared exactly, a change to the fixed notes or information needs
 * new golden files too.
 */
#include "model/CanonicalNotes.h"
#include "model/xml/NoteXml.h"

#include "model/xml/ModelXmlFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

namespace tq
{
namespace
{

using namespace testxml;

// TQ_TEST_DATA names the data folder. Without it the relative path is used, so the tests must then
// be started from the folder that holds tests/data.
juce::File dataFile(const char* name)
{
    const char* root = std::getenv("TQ_TEST_DATA");
    return juce::File(juce::String(root != nullptr ? root : "tests/data")).getChildFile("model").getChildFile(name);
}

// Sets pitch, start and length and fills three of the curves with their default points; everything
// else, PP included, stays as NoteData makes it.
NoteData plainNote(int pitch, double start, double len)
{
    NoteData n;
    n.nn = pitch;
    n.start = start;
    n.len = len;
    n.ensureDefaultPressurePoints();
    n.ensureDefaultSlidePoints();
    n.ensureDefaultPanPoints();
    return n;
}

// The notes pinned by the golden files in tests/data/model.
NoteList goldenNotes()
{
    NoteList notes;
    notes.push_back(plainNote(60, 0.0, 1.0));
    notes.push_back(makeRichNote());

    // Numbers that are hard to write exactly: a start near a millionth with more digits than a
    // double holds, and a third, which has no finite decimal form. The pitch points below add a
    // tiny negative value and 1e7.
    NoteData n = plainNote(72, 0.0000012345678901234567, 1.0 / 3.0);
    n.mp = -0.5;
    n.vel = 127;
    n.relVel = 0;
    n.opac = 0.3f;
    n.lineW = 0.0f;
    n.PP = {pitchPoint(0.0, 0.0), pitchPoint(0.1, 12.345678901234567), pitchPoint(0.5, -0.0001),
            pitchPoint(1.0, 1e7)};
    notes.push_back(n);
    return notes;
}

NotesDocumentInfo goldenInfo()
{
    NotesDocumentInfo info;
    info.appVersion = "0.9.10.0";
    // Ampersand, quotes and angle brackets make the golden text cover escaping in attributes.
    info.pattern = "Verse & \"Hook\" <2>";
    info.key = "C minor";
    info.bpm = 97.5;
    info.meterNumerator = 7;
    info.meterDenominator = 8;
    return info;
}

TEST(CanonicalNotes, DocumentTextAndDigestMatchTheGoldenFiles)
{
    const juce::String doc = buildNotesDocument(goldenNotes(), goldenInfo());

    juce::MemoryBlock expected;
    ASSERT_TRUE(dataFile("canonical_notes.tqnotes").loadFileAsData(expected));
    // The loaded block has no terminating zero, so its size has to be passed along.
    const juce::String expectedText = juce::String::fromUTF8(static_cast<const char*>(expected.getData()),
                                                             static_cast<int>(expected.getSize()));
    EXPECT_EQ(doc.toStdString(), expectedText.toStdString());
    // The byte count is compared as well, as the text comparison sees the file only after
    // decoding.
    EXPECT_EQ(doc.getNumBytesAsUTF8(), expected.getSize());

    // Trimmed so that a line end after the digest in the file does not count.
    const juce::String digest = dataFile("canonical_notes.sha256").loadFileAsString().trim();
    EXPECT_EQ(sha256Hex(doc).toStdString(), digest.toStdString());
    // This one does not use the builder: if it fails, the two golden files disagree with each
    // other.
    EXPECT_EQ(sha256Hex(expected.getData(), expected.getSize()).toStdString(), digest.toStdString());
}

TEST(CanonicalNotes, TextFormUsesTheDeclarationCrLfAndWrapping)
{
    const juce::String doc = buildNotesDocument({plainNote(60, 0.0, 1.0)}, goldenInfo());
    EXPECT_TRUE(doc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TonquillNotes "));
    // With every CR LF pair taken out, any CR or LF still there would be a lone one.
    EXPECT_FALSE(doc.replace("\r\n", "").containsChar('\n'));
    EXPECT_FALSE(doc.replace("\r\n", "").containsChar('\r'));
    EXPECT_TRUE(doc.endsWith("</TonquillNotes>\r\n"));
}

TEST(CanonicalNotes, RootAttributes)
{
    const struct
    {
        const char* what;
        NotesDocumentInfo info;
        // The expected names stand in written order, because the order is part of the text and so
        // of the digest. An empty key or pattern is left out altogether, while an empty
        // app_version is still written.
        std::vector<std::string> names;
        // Kept as text to pin the number format: a whole tempo keeps one decimal, 120.0, and 60.25
        // keeps both of its own.
        const char* bpm;
        const char* meter;
    } cases[] = {
        {"no key, no pattern", {"1.0", "", "", 120.0, 4, 4},
         {"format", "app_version", "bpm", "meter", "scope", "note_count"}, "120.0", "4/4"},
        {"key and pattern", {"", "P", "D major", 97.5, 7, 8},
         {"format", "app_version", "bpm", "meter", "key", "pattern", "scope", "note_count"}, "97.5", "7/8"},
        {"pattern only", {"2", "P", "", 60.25, 3, 2},
         {"format", "app_version", "bpm", "meter", "pattern", "scope", "note_count"}, "60.25", "3/2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto root = parse(buildNotesDocument({}, c.info).toStdString());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getTagName(), "TonquillNotes");
        EXPECT_EQ(attributeNames(*root), c.names);
        EXPECT_EQ(root->getStringAttribute("format"), "tonquill-notes/v1");
        EXPECT_EQ(root->getStringAttribute("app_version"), c.info.appVersion);
        EXPECT_EQ(root->getStringAttribute("bpm").toStdString(), c.bpm);
        EXPECT_EQ(root->getStringAttribute("meter").toStdString(), c.meter);
        EXPECT_EQ(root->getStringAttribute("scope"), "live");
        EXPECT_EQ(root->getStringAttribute("note_count"), "0");
        // The Notes element is there even when the list is empty.
        EXPECT_EQ(childTags(*root), (std::vector<std::string>{"Notes"}));
        EXPECT_EQ(root->getChildByName("Notes")->getNumChildElements(), 0);
    }
}

TEST(CanonicalNotes, NotesAreWrittenInListOrderAndCounted)
{
    // The order is sorted by neither start nor pitch. By start the second note would be 67 and by
    // pitch 60, so finding 55 there shows that the list order was kept.
    const NoteList notes = {plainNote(60, 0.0, 1.0), plainNote(55, 2.0, 0.5), plainNote(67, 1.0, 1.0)};
    const auto root = parse(buildNotesDocument(notes, goldenInfo()).toStdString());
    EXPECT_EQ(root->getStringAttribute("note_count"), "3");
    const auto* list = root->getChildByName("Notes");
    ASSERT_EQ(list->getNumChildElements(), 3);
    EXPECT_EQ(list->getChildElement(1)->getStringAttribute("nn"), "55");
}

TEST(CanonicalNotes, DigestFollowsEveryChange)
{
    const NoteList notes = goldenNotes();
    const juce::String base = sha256Hex(buildNotesDocument(notes, goldenInfo()));
    // Built again from new objects, the text must be the same; nothing in it may depend on the
    // time or on addresses.
    EXPECT_EQ(base, sha256Hex(buildNotesDocument(goldenNotes(), goldenInfo())));
    // 32 bytes, each written as two lower-case hex digits.
    EXPECT_EQ(base.length(), 64);
    EXPECT_TRUE(base.containsOnly("0123456789abcdef"));

    NoteList velocity = notes;
    velocity[0].vel = 99;
    NoteList swapped = notes;
    // The same notes in another order count as a change, since they are written in list order.
    std::swap(swapped[0], swapped[1]);
    NotesDocumentInfo otherKey = goldenInfo();
    otherKey.key = "C major";
    NotesDocumentInfo otherTempo = goldenInfo();
    otherTempo.bpm = 97.6;

    EXPECT_NE(base, sha256Hex(buildNotesDocument(velocity, goldenInfo())));
    EXPECT_NE(base, sha256Hex(buildNotesDocument(swapped, goldenInfo())));
    EXPECT_NE(base, sha256Hex(buildNotesDocument(notes, otherKey)));
    EXPECT_NE(base, sha256Hex(buildNotesDocument(notes, otherTempo)));
}

TEST(CanonicalNotes, EscapedPatternNameIsWhatTheDigestCovers)
{
    NotesDocumentInfo info = goldenInfo();
    info.pattern = "A \"B\" & C";
    const juce::String doc = buildNotesDocument({}, info);
    EXPECT_TRUE(doc.contains("pattern=\"A &quot;B&quot; &amp; C\""));
    // The digest covers the UTF-8 bytes of the finished text, after escaping and without the
    // terminating zero.
    EXPECT_EQ(sha256Hex(doc), sha256Hex(doc.toRawUTF8(), doc.getNumBytesAsUTF8()));
}

// The document as the framework writes it: the element tree converted with the default format.
juce::String referenceDocument(const NoteList& notes, const NotesDocumentInfo& info)
{
    juce::XmlElement root("TonquillNotes");
    // Attributes are written in the order they are set, so these calls must keep the builder's
    // order.
    root.setAttribute("format", "tonquill-notes/v1");
    root.setAttribute("app_version", info.appVersion);
    root.setAttribute("bpm", info.bpm);
    root.setAttribute("meter", juce::String(info.meterNumerator) + "/" + juce::String(info.meterDenominator));
    // Setting an empty value would still write the attribute, so the call itself is skipped.
    if (info.key.isNotEmpty())
        root.setAttribute("key", info.key);
    if (info.pattern.isNotEmpty())
        root.setAttribute("pattern", info.pattern);
    root.setAttribute("scope", "live");
    root.setAttribute("note_count", static_cast<int>(notes.size()));
    // The root takes ownership of the raw pointer, hence the release.
    root.addChildElement(writeNoteListXml(notes).release());
    return root.toString();
}

// Makes a note with widely spread values, some outside musical ranges, such as pitch -10 or
// velocity 150, since only the writing is under test. The order in which arguments like value(),
// value() are evaluated is left open by C++, so one seed can give different notes with different
// compilers. The tests allow for that by comparing two texts made from the same list.
NoteData randomNote(std::mt19937& rng)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> small(0, 5);
    std::uniform_int_distribution<int> coin(0, 1);
    // Mixes the number shapes the writer must handle: zero, quarters from 0 to 4, values under a
    // millionth, negative ones down to -2e6, and, in two of six draws, any value between -1 and 1.
    auto value = [&] {
        switch (small(rng))
        {
            case 0: return 0.0;
            case 1: return std::round(unit(rng) * 16.0) / 4.0;
            case 2: return unit(rng) * 1e-6;
            case 3: return -unit(rng) * 2e6;
            default: return unit(rng) * 2.0 - 1.0;
        }
    };
    auto points = [&] {
        CCPointList list;
        // Counting down draws the number of points once. In the loop's condition it would be drawn
        // again on each round.
        for (int i = small(rng); i > 0; --i)
            list.push_back(coin(rng) ? ccPoint(value(), value())
                                     : ccPoint(value(), value(), value(), value(), value(), value(), coin(rng) != 0));
        return list;
    };
    NoteData n;
    n.nn = small(rng) * 20 - 10;
    n.mp = coin(rng) ? 0.0 : value();
    n.start = value();
    n.len = value();
    n.vel = small(rng) * 30;
    n.sgrp = small(rng) - 1;
    n.och = small(rng) * 3 - 1;
    n.customCol = coin(rng) != 0;
    n.colA = static_cast<Argb>(rng());
    n.colB = static_cast<Argb>(rng());
    n.desDef = coin(rng) != 0;
    n.ghosted = coin(rng) != 0;
    n.solo = coin(rng) != 0;
    n.lineW = coin(rng) ? -1.0f : static_cast<float>(value());
    n.opac = coin(rng) ? 1.0f : static_cast<float>(unit(rng));
    n.ptColSet = coin(rng) != 0;
    n.exprCol = coin(rng) ? 0 : small(rng);
    n.exprCCLane = small(rng) - 2;
    for (int i = small(rng); i > 0; --i)
        n.ExprGS.push_back({static_cast<float>(unit(rng)), static_cast<std::int32_t>(rng())});
    // PP has its own point type with one more field, so the random points are copied over and
    // given a value from 0 to 2.
    for (const auto& p : points())
        n.PP.push_back(pitchPoint(p.t, p.v, p.hix, p.hiy, p.hox, p.hoy, p.broken, static_cast<std::uint8_t>(small(rng) % 3)));
    n.PressP = points();
    n.SlideP = points();
    n.PanP = points();
    // Both LFO lists end up with no entry or one.
    if (coin(rng))
    {
        NoteLfo r;
        r.sa = small(rng) % 3;
        r.ai0 = small(rng) - 2;
        r.perp = coin(rng) != 0;
        r.SP = points();
        r.GP = points();
        n.LFO.push_back(r);
    }
    if (coin(rng))
    {
        ExprLfo r;
        r.type = small(rng);
        r.EAP = points();
        r.EDP = points();
        n.ExprLFO.push_back(r);
    }
    n.chop = coin(rng) != 0;
    n.chopSettings.mode = small(rng) % 2;
    n.chopSettings.rs = unit(rng) * 0.002;
    n.chopSettings.CVP = points();
    n.chopSettings.CSlice = {value(), value()};
    n.chopSettings.CRG = {{value(), value()}};
    return n;
}

TEST(CanonicalNotes, TextEqualsTheFrameworkWritingTheElementTree)
{
    std::mt19937 rng(1234);
    // Besides empty and plain names there are characters to escape, multi-byte UTF-8, a tab and
    // line breaks inside an attribute, and one name long enough to force wrapping.
    const char* texts[] = {"", "Pattern 1", "Verse & \"Hook\" <2>", "caf\xc3\xa9 \xf0\x9f\x8e\xb9", "tab\there",
                           "line\nbreak\rreturn", "a very long pattern name that by itself passes the wrap length",
                           "quote ' and back\\slash"};
    for (int round = 0; round < 40; ++round)
    {
        NoteList notes;
        // Gives 0 to 6 notes, so every seventh round, starting with the first, has an empty list.
        for (int i = round % 7; i > 0; --i)
            notes.push_back(randomNote(rng));
        NotesDocumentInfo info;
        // The 8 here and in the next two lines must match the number of texts above.
        info.appVersion = juce::String::fromUTF8(texts[rng() % 8]);
        info.pattern = juce::String::fromUTF8(texts[rng() % 8]);
        info.key = juce::String::fromUTF8(texts[rng() % 8]);
        // Either a whole tempo or one from 30.00 to 229.99 in steps of a hundredth.
        info.bpm = (rng() % 2) != 0 ? 120.0 : 30.0 + (rng() % 20000) / 100.0;
        // Zero can come up in both halves of the meter; they are only written as text.
        info.meterNumerator = static_cast<int>(rng() % 40);
        info.meterDenominator = static_cast<int>(rng() % 40);
        const std::string ours = buildNotesDocument(notes, info).toStdString();
        const std::string theirs = referenceDocument(notes, info).toStdString();
        // Stops at the first round that differs, because later rounds would mostly repeat the same
        // fault.
        ASSERT_EQ(ours, theirs) << "round " << round;
    }
    EXPECT_EQ(buildNotesDocument(goldenNotes(), goldenInfo()), referenceDocument(goldenNotes(), goldenInfo()));
}

// Long lists are written in parts on several threads; the joined text is the same.
TEST(CanonicalNotesConcurrency, LongListsWrittenInPartsEqualTheFrameworkText)
{
    std::mt19937 rng(99);
    NoteList many;
    for (int i = 0; i < 6101; ++i)
        many.push_back(randomNote(rng));
    // Compared inside EXPECT_TRUE, a failure prints no text; EXPECT_EQ would print two documents
    // of 6101 notes.
    EXPECT_TRUE(buildNotesDocument(many, goldenInfo()) == referenceDocument(many, goldenInfo()));
}

// The digest taken over the document's pieces as they are written is the digest of its text.
TEST(CanonicalNotesConcurrency, DigestOverThePiecesIsTheDigestOfTheText)
{
    const juce::String golden = dataFile("canonical_notes.sha256").loadFileAsString().trim();
    EXPECT_EQ(notesDocumentSha256Hex(goldenNotes(), goldenInfo()).toStdString(), golden.toStdString());

    std::mt19937 rng(7);
    // The two special characters take two and four bytes, so a piece measured in characters
    // instead of bytes would give another digest.
    NotesDocumentInfo nonAscii = goldenInfo();
    nonAscii.pattern = juce::String::fromUTF8("caf\xc3\xa9 \xf0\x9f\x8e\xb9");
    const struct
    {
        const char* what;
        // The counts are chosen around the builder's part length, as the names of the cases say.
        // If that length changes, they must be chosen again to keep covering one part, a short
        // last part and more parts than threads.
        int numNotes;
        NotesDocumentInfo info;
    } cases[] = {
        {"no notes", 0, goldenInfo()},
        {"no notes, no key or pattern", 0, NotesDocumentInfo{}},
        {"one note", 1, goldenInfo()},
        {"one part", 1999, nonAscii},
        {"several parts, the last short", 6101, goldenInfo()},
        {"more parts than threads", 20001, nonAscii},
    };
    for (const auto& c : cases)
    {
        NoteList notes;
        for (int i = 0; i < c.numNotes; ++i)
            notes.push_back(randomNote(rng));
        EXPECT_EQ(notesDocumentSha256Hex(notes, c.info), sha256Hex(buildNotesDocument(notes, c.info))) << c.what;
    }
}

TEST(CanonicalNotes, Sha256KnownVectors)
{
    // Empty input is valid and has a digest of its own.
    EXPECT_EQ(sha256Hex("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex(juce::String("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes fill one 64-byte block too far for the padding and the 8-byte length to fit,
    // so a second block is needed.
    EXPECT_EQ(sha256Hex(juce::String("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // The character is hashed as its two UTF-8 bytes, c3 a9, not as a single code.
    EXPECT_EQ(sha256Hex(juce::String::fromUTF8("\xc3\xa9")),
              "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c");
}

}  // namespace
}  // namespace tq
