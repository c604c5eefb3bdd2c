#include "model/SketchContainer.h"

#include "model/xml/NoteXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tq
{
namespace
{

std::vector<unsigned char> bytesOf(const juce::MemoryBlock& block)
{
    const auto* p = static_cast<const unsigned char*>(block.getData());
    return {p, p + block.getSize()};
}

// Writes magic and length lowest byte first, so 0x21324356 becomes 56 43 32 21, the characters
// VC2!. Nothing ties the length to the body: the caller adds the closing zero byte if there is to
// be one, and may state a length that is too short, too long or negative when read as signed.
std::vector<unsigned char> container(std::uint32_t magic, std::uint32_t length, const std::string& body)
{
    std::vector<unsigned char> out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(magic >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(length >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST(SketchContainer, WritesTheFrameworkStateLayout)
{
    juce::XmlElement root("Tonquill");
    root.setAttribute("version", "0.9.10.0");
    root.setAttribute("name", juce::CharPointer_UTF8("Caf\xc3\xa9 & <co>"));
    root.createNewChildElement("Notes")->createNewChildElement("Note")->setAttribute("nn", 60);

    const auto bytes = bytesOf(writeSketchContainer(root));
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tonquill version=\"0.9.10.0\" "
                             "name=\"Caf&#233; &amp; &lt;co&gt;\"><Notes><Note nn=\"60\"/></Notes></Tonquill>";
    std::string withZero = text;
    withZero.push_back('\0');
    // The zero byte is in the body but not in the length, which counts the text alone.
    EXPECT_EQ(bytes, container(0x21324356u, static_cast<std::uint32_t>(text.size()), withZero));
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VC2!");
}

TEST(SketchContainer, WritesElementsThatFollowTextWithoutFailing)
{
    // Kept elements of other programs may mix text and elements; the framework's one-line
    // writer fails on an element with children that follows a text.
    const auto root = juce::parseXML(juce::String(juce::CharPointer_UTF8(
        "<Tonquill a=\"1\"><Mobile>x &amp; y<Deep k=\"&lt;v&gt;\"><Leaf/></Deep>tail\xc3\xa9</Mobile></Tonquill>")));
    ASSERT_NE(root, nullptr);
    const juce::MemoryBlock block = writeSketchContainer(*root);
    const auto bytes = bytesOf(block);
    // Drops the eight header bytes and the closing zero byte, which leaves the XML text.
    const std::string text(bytes.begin() + 8, bytes.end() - 1);
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tonquill a=\"1\"><Mobile>x &amp; y<Deep "
                    "k=\"&lt;v&gt;\"><Leaf/></Deep>tail&#233;</Mobile></Tonquill>");
    const auto back = readSketchContainerXml(block.getData(), block.getSize());
    ASSERT_NE(back, nullptr);
    // With false the order of the attributes has to match too.
    EXPECT_TRUE(back->isEquivalentTo(root.get(), false));
}

TEST(SketchContainer, ReadsBackWhatItWrites)
{
    juce::XmlElement root("Tonquill");
    root.setAttribute("schema", "tonquill-sketch/1");
    root.createNewChildElement("Arrangement")->createNewChildElement("Pattern")->setAttribute("id", 3);
    const juce::MemoryBlock block = writeSketchContainer(root);

    // Starts from a failure value, so the check below shows that a successful read sets the error
    // to none and does not just leave it alone.
    SketchContainerError error = SketchContainerError::invalidXml;
    const auto back = readSketchContainerXml(block.getData(), block.getSize(), &error);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(error, SketchContainerError::none);
    EXPECT_TRUE(back->isEquivalentTo(&root, false));
}

// A broken container and the reason the reader has to give for it. The name becomes part of the
// test's name, so it has to be unique among the rows and use characters gtest accepts there.
struct DamagedCase
{
    const char* name;
    std::vector<unsigned char> bytes;
    SketchContainerError expected;
};

class SketchContainerDamage : public ::testing::TestWithParam<DamagedCase>
{
};

// Faults in the header are seen by both readers, so the text reader is asked for the same reason.
// It is asked about truncated with withinData alone, because by default it accepts a length past
// the data and takes what is there as the text. Rows whose text is unfinished or invalid are put
// to the XML reader only.
TEST_P(SketchContainerDamage, IsRefusedWithItsReason)
{
    const auto& c = GetParam();
    SketchContainerError error = SketchContainerError::none;
    EXPECT_EQ(readSketchContainerXml(c.bytes.data(), c.bytes.size(), &error), nullptr);
    EXPECT_EQ(error, c.expected) << describeSketchContainerError(error);
    const bool framing = c.expected == SketchContainerError::tooSmall || c.expected == SketchContainerError::badMagic
                         || c.expected == SketchContainerError::badLength;
    if (framing)
    {
        EXPECT_EQ(readSketchContainerText(c.bytes.data(), c.bytes.size()).error, c.expected);
    }
    // A length past the data is a framing error only where the length must lie within it.
    if (framing || c.expected == SketchContainerError::truncated)
    {
        EXPECT_EQ(readSketchContainerText(c.bytes.data(), c.bytes.size(), ContainerLength::withinData).error,
                  c.expected);
    }
}

// Exactly 17 bytes, which the length fields below rely on: 16 loses the closing bracket, 15 ends
// after the attribute, and 9 ends after the tag name. Where '\0' is added to it, the single char
// puts a real zero byte in the body; a string literal holding just a zero would add nothing.
const std::string kDoc = "<Tonquill a=\"1\"/>";

std::vector<unsigned char> withTail(std::vector<unsigned char> v, std::initializer_list<unsigned char> tail)
{
    v.insert(v.end(), tail);
    return v;
}

// Read as signed, 0xFFFFFFF0 is -16, which makes it a bad length and not a truncated text. The row
// cutShort states 17 bytes but holds 9, and its text breaks off there; a whole text under too
// large a length is accepted in a later test. In unfinishedClosingTag the missing bracket is at
// byte 10, and the bytes after the zero must not be taken for the rest of the tag.
INSTANTIATE_TEST_SUITE_P(
    Cases, SketchContainerDamage,
    ::testing::Values(
        DamagedCase{"empty", {}, SketchContainerError::tooSmall},
        DamagedCase{"headerOnly", container(0x21324356u, 1, ""), SketchContainerError::tooSmall},
        DamagedCase{"wrongMagic", container(0x21324357u, 17, kDoc + '\0'), SketchContainerError::badMagic},
        DamagedCase{"bigEndianMagic", container(0x56433221u, 17, kDoc + '\0'), SketchContainerError::badMagic},
        DamagedCase{"zeroLength", container(0x21324356u, 0, kDoc + '\0'), SketchContainerError::badLength},
        // The framework reads the length as a signed number.
        DamagedCase{"negativeLength", container(0x21324356u, 0x80000000u, kDoc + '\0'), SketchContainerError::badLength},
        DamagedCase{"hugeLength", container(0x21324356u, 0xFFFFFFF0u, kDoc + '\0'), SketchContainerError::badLength},
        DamagedCase{"cutShort", container(0x21324356u, 17, kDoc.substr(0, 9)), SketchContainerError::truncated},
        DamagedCase{"lengthCutsTheText", container(0x21324356u, 16, kDoc + '\0'), SketchContainerError::unfinishedText},
        DamagedCase{"unfinishedStartTag", container(0x21324356u, 9, kDoc.substr(0, 9) + '\0'),
                    SketchContainerError::unfinishedText},
        DamagedCase{"unfinishedAttributes", container(0x21324356u, 15, kDoc.substr(0, 15) + '\0'),
                    SketchContainerError::unfinishedText},
        DamagedCase{"unfinishedClosingTag", container(0x21324356u, 10, std::string("<a><b/></a") + '\0' + "xyz"),
                    SketchContainerError::unfinishedText},
        DamagedCase{"unfinishedComment", container(0x21324356u, 13, std::string("<a><!-- </a> ") + '\0'),
                    SketchContainerError::unfinishedText},
        DamagedCase{"notXml", container(0x21324356u, 5, std::string("hello") + '\0'), SketchContainerError::unfinishedText},
        DamagedCase{"notXmlButFinished", container(0x21324356u, 6, std::string("<a &/>") + '\0'),
                    SketchContainerError::invalidXml},
        // The framework's parser reads past the end of this one.
        DamagedCase{"referenceCutInsideATag", container(0x21324356u, 8, std::string("<.><9&#x") + '\0'),
                    SketchContainerError::unfinishedText},
        DamagedCase{"malformedUtf8", withTail(container(0x21324356u, 9, "<a b=\""), {0xC3, 0x22, 0x3E, 0x00}),
                    SketchContainerError::unfinishedText}),
    [](const auto& info) { return std::string(info.param.name); });

// The body is 17 + 1 + 7 + 1 = 26 bytes and the length says 25, so the first zero byte and the
// garbage both lie inside the stated length. The text still has to end after 17 bytes.
TEST(SketchContainer, TextEndsAtAZeroByteInsideTheLength)
{
    std::string body = kDoc + '\0' + "garbage" + '\0';
    const auto bytes = container(0x21324356u, static_cast<std::uint32_t>(body.size() - 1), body);
    const SketchContainerText text = readSketchContainerText(bytes.data(), bytes.size());
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(std::string(text.text, text.numBytes), kDoc);
    EXPECT_NE(readSketchContainerXml(bytes.data(), bytes.size()), nullptr);
}

// Finished means that the root element has been closed, so junk after it does not matter. Brackets
// inside comments, quoted values and character data must not count: in the first text the comment
// holds a start tag, the values hold a tag's end, and the character data holds the closing tag of
// the root. In the same way the quoted slash in the first failing text leaves its element open.
TEST(SketchContainer, FinishedTextsAreRecognised)
{
    const auto finished = [](const std::string& s) { return isFinishedXmlText(s.data(), s.size()); };
    EXPECT_TRUE(finished("<?xml version=\"1.0\"?> <!-- <a --><a x=\"/>\" y='>'><![CDATA[</a>]]><b/></a>"));
    EXPECT_TRUE(finished("<a/> trailing <junk"));
    EXPECT_TRUE(finished("<a  /  >"));
    EXPECT_FALSE(finished("<a x=\"/\">"));
    EXPECT_FALSE(finished("<a><b></b>"));
    EXPECT_FALSE(finished("<a></"));
    EXPECT_FALSE(finished(""));
}

// The framework's reader needs no zero byte after the text and reads no further than the data.
TEST(SketchContainer, ReadsWithoutTerminatorAndWithALengthPastTheData)
{
    // The three lengths are the exact one, one past the 18 bytes present, and the largest a signed
    // 32-bit number can hold. The reader must stop at the end of the data or at the zero byte,
    // whichever comes first.
    for (const auto& bytes : {container(0x21324356u, 17, kDoc), container(0x21324356u, 40, kDoc + '\0'),
                              container(0x21324356u, 0x7fffffffu, kDoc)})
    {
        SketchContainerError error = SketchContainerError::invalidXml;
        EXPECT_NE(readSketchContainerXml(bytes.data(), bytes.size(), &error), nullptr);
        EXPECT_EQ(error, SketchContainerError::none);
        const SketchContainerText text = readSketchContainerText(bytes.data(), bytes.size());
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(std::string(text.text, text.numBytes), kDoc);
    }
    // Where the length has to lie within the data, the exact length without terminator is whole.
    const auto exact = container(0x21324356u, 17, kDoc);
    // Eight header bytes and 17 of text end exactly where the data ends. The strict mode takes a
    // length equal to what is left; one beyond it is refused, as the row cutShort shows.
    const SketchContainerText text = readSketchContainerText(exact.data(), exact.size(), ContainerLength::withinData);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(std::string(text.text, text.numBytes), kDoc);
}

TEST(SketchContainer, BytesAfterTheTerminatorAreIgnored)
{
    const auto bytes = withTail(container(0x21324356u, 17, kDoc + '\0'), {0xAB, 0xCD});
    EXPECT_NE(readSketchContainerXml(bytes.data(), bytes.size()), nullptr);
}


// ---- note lists read straight from the text ----

std::vector<unsigned char> containerOfText(const std::string& text)
{
    // States the true length and adds the zero byte, so the tests below vary the XML text and not
    // its frame.
    return container(0x21324356u, static_cast<std::uint32_t>(text.size()), text + '\0');
}

struct StandInCase
{
    const char* name;
    std::string text;
    int standIns;  // 0: read whole by the framework's path
    bool readInPieces = false;  // with every list cut (SketchContainerCutLists only)
};

class SketchContainerStandIns : public ::testing::TestWithParam<StandInCase>
{
};

// Reads the case with stand-ins, as `splitting` cuts its lists, and compares the document and
// each list with what the framework's path reads; returns the number of stand-ins.
int compareWithTheFrameworkPath(const StandInCase& c, const NoteListSplitting& splitting)
{
    const auto bytes = containerOfText(c.text);
    SketchContainerError wholeError = SketchContainerError::none, error = SketchContainerError::invalidXml;
    const auto whole = readSketchContainerXml(bytes.data(), bytes.size(), &wholeError);
    NoteListStandIns standIns;
    const auto root = readSketchContainerXml(bytes.data(), bytes.size(), &error, standIns, splitting);
    EXPECT_EQ(error, wholeError);
    EXPECT_EQ(root == nullptr, whole == nullptr);
    if (root == nullptr || whole == nullptr)
        return 0;

    // Each stand-in holds what the framework's element reads as, and stands where it stood.
    int found = 0;
    // Walks both trees in step; std::function gives the lambda a name by which it can call itself.
    // A failed ASSERT leaves the current call only, so the walk goes on with the next sibling.
    std::function<void(const juce::XmlElement&, const juce::XmlElement&)> compare = [&](const juce::XmlElement& a,
                                                                                       const juce::XmlElement& b) {
        // The framework's element still has its notes as children, so going on to the checks below
        // would fail on the child count. Both sides are turned into note lists and written by the
        // same writer instead, which compares the notes and not the raw elements.
        if (const auto list = standIns.find(a))
        {
            ++found;
            EXPECT_EQ(a.getNumChildElements(), 0);
            EXPECT_TRUE(writeNoteListXml(*list)->isEquivalentTo(writeNoteListXml(readNoteListXml(b)).get(), false))
                << b.toString().toStdString();
            return;
        }
        ASSERT_EQ(a.getTagName(), b.getTagName());
        ASSERT_EQ(a.getNumAttributes(), b.getNumAttributes()) << a.getTagName();
        for (int i = 0; i < a.getNumAttributes(); ++i)
        {
            EXPECT_EQ(a.getAttributeName(i), b.getAttributeName(i));
            EXPECT_EQ(a.getAttributeValue(i), b.getAttributeValue(i));
        }
        ASSERT_EQ(a.getNumChildElements(), b.getNumChildElements()) << a.getTagName();
        for (int i = 0; i < a.getNumChildElements(); ++i)
            compare(*a.getChildElement(i), *b.getChildElement(i));
    };
    compare(*root, *whole);
    return found;
}

// Every list cut out; a short list down to one note a piece.
NoteListSplitting everyListCut(std::size_t* piecesRead = nullptr)
{
    // A limit of 0 lets even an empty list be cut, and a piece of one byte is large enough.
    // piecesRead points at the caller's counter, which has to stay alive while the result is in
    // use; null leaves the pieces uncounted.
    NoteListSplitting s;
    s.minListBytes = 0;
    s.minPieceBytes = 1;
    s.piecesRead = piecesRead;
    return s;
}

TEST_P(SketchContainerStandIns, ReadTheSameDocumentAndNotesAsTheFrameworkPath)
{
    EXPECT_EQ(compareWithTheFrameworkPath(GetParam(), NoteListSplitting{}), GetParam().standIns);
}

TEST_P(SketchContainerStandIns, ReadTheSameWithEveryListCutIntoPieces)
{
    EXPECT_EQ(compareWithTheFrameworkPath(GetParam(), everyListCut()), GetParam().standIns);
}

// Mixes number forms that a reader has to take exactly as the framework does: a negative zero, an
// exponent, and a point that has only one of its optional attributes.
const std::string kNote = "<Note nn=\"61\" start=\"0.5\" len=\"1.0\" vel=\"90\" relVel=\"64\"><PP t=\"0.0\" p=\"-0.0\"/>"
                          "<PP t=\"1.0\" p=\"2.5e-7\" hix=\"-0.1\"/><PressP t=\"0.0\" v=\"0.25\"/></Note>";

// In everyPlaceOfAList four of the five lists count: those of the root, state 1, pattern 2 and
// state 3. The list in Mobile stays an ordinary element. Text, character data, an instruction, a
// document type or a repeated attribute brings the count to 0 for the whole document, even where
// the list itself is plain. White space and comments between elements do not, nor does malformed
// UTF-8 in a value.
INSTANTIATE_TEST_SUITE_P(
    Cases, SketchContainerStandIns,
    ::testing::Values(
        StandInCase{"everyPlaceOfAList",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tonquill n=\"caf&#233; &amp; &lt;x&gt;\" t=\"a&#10;b\">"
                    "<Notes>" + kNote + kNote + "</Notes><States current=\"1\"><State id=\"1\" name=\"&quot;v&quot;\"><Notes>"
                    + kNote + "</Notes><CCLanes/></State></States><Arrangement fmt=\"1\"><Pattern id=\"2\"><Notes/>"
                    "<States><State id=\"3\"><Notes>" + kNote + "</Notes></State></States></Pattern>"
                    "<Pattern id=\"1\" adopt=\"1\"/></Arrangement><Mobile><Notes>" + kNote + "</Notes></Mobile></Tonquill>",
                    4},
        StandInCase{"spacesAndCommentsBetweenElements",
                    "<Tonquill>\r\n  <!-- kept out -->\r\n  <Notes>\r\n    " + kNote + "\r\n  </Notes>\r\n</Tonquill>", 1},
        StandInCase{"unknownTagsInAList", "<Tonquill><Notes><Other nn=\"70\"/>" + kNote + "</Notes></Tonquill>", 1},
        StandInCase{"textInAList", "<Tonquill><Notes>x" + kNote + "</Notes></Tonquill>", 0},
        StandInCase{"textInAnotherElement", "<Tonquill><Notes/><Mobile>a &amp; b</Mobile></Tonquill>", 0},
        StandInCase{"characterData", "<Tonquill><Notes/><Mobile><![CDATA[<x>]]></Mobile></Tonquill>", 0},
        StandInCase{"instructionInside", "<Tonquill><?pi x?><Notes/></Tonquill>", 0},
        StandInCase{"instructionBefore", "<?pi x?><Tonquill><Notes/></Tonquill>", 0},
        StandInCase{"repeatedAttribute", "<Tonquill a=\"1\" a=\"2\"><Notes/></Tonquill>", 0},
        StandInCase{"documentType", "<!DOCTYPE Tonquill><Tonquill><Notes/></Tonquill>", 0},
        StandInCase{"malformedUtf8", "<Tonquill a=\"\xC3(\"><Notes>" + kNote + "</Notes></Tonquill>", 1},
        StandInCase{"notWellFormed", "<Tonquill><Notes></Tonquill></Notes>", 0},
        StandInCase{"cutAfterANote", "<Tonquill><Notes>" + kNote, 0},
        StandInCase{"cutInsideATag", "<Tonquill><Notes>" + kNote.substr(0, 30), 0},
        StandInCase{"secondRoot", "<Tonquill><Notes/></Tonquill><Tonquill/>", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts where a list's "<Notes>", "</Notes>" or a note start is not what it looks like.
class SketchContainerCutLists : public ::testing::TestWithParam<StandInCase>
{
};

// The counter starts at 0 and has to stay there when a cut is given up, so the middle check tells
// whether pieces were really used. The last run repeats the row with default sizes, without
// counting.
TEST_P(SketchContainerCutLists, ReadTheSameAsTheFrameworkPath)
{
    std::size_t pieces = 0;
    EXPECT_EQ(compareWithTheFrameworkPath(GetParam(), everyListCut(&pieces)), GetParam().standIns);
    EXPECT_EQ(pieces > 0, GetParam().readInPieces) << pieces;
    EXPECT_EQ(compareWithTheFrameworkPath(GetParam(), NoteListSplitting{}), GetParam().standIns);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SketchContainerCutLists,
    ::testing::Values(
        StandInCase{"listsInEveryPlaceWithOtherNotesElements",
                    "<Tonquill><Notes>" + kNote + kNote + kNote + "</Notes><Notes a=\"1\">" + kNote + "</Notes>"
                    "<States><State id=\"1\"><Notes>" + kNote + "</Notes></State></States><Mobile><Notes a=\"1\">" + kNote
                    + "</Notes></Mobile><Arrangement><Pattern id=\"1\"><Notes>" + kNote + kNote + "</Notes></Pattern>"
                    "</Arrangement></Tonquill>",
                    4, true},
        StandInCase{"aListInAnotherElement", "<Tonquill><Notes>" + kNote + "</Notes><Mobile><Notes>" + kNote + "</Notes></Mobile></Tonquill>", 1},
        StandInCase{"aListInAComment", "<Tonquill><!-- <Notes>" + kNote + "</Notes> --><Notes>" + kNote + "</Notes></Tonquill>", 1},
        StandInCase{"anEndInACommentInAList",
                    "<Tonquill><Notes>" + kNote + "<!-- </Notes> -->" + kNote + "</Notes></Tonquill>", 1},
        StandInCase{"noteStartsInAComment",
                    "<Tonquill><Notes>" + kNote + "<!-- ><Note nn=\"1\"/> ><Note --></Notes></Tonquill>", 1},
        StandInCase{"noteStartsInCharacterData",
                    "<Tonquill><Notes>" + kNote + "<![CDATA[><Note nn=\"1\"/>]]>" + kNote + "</Notes></Tonquill>", 0},
        StandInCase{"aNoteInsideANote",
                    "<Tonquill><Notes><Note nn=\"70\"><Note nn=\"71\"/><PP t=\"0\" p=\"1\"/></Note>" + kNote
                    + "</Notes></Tonquill>", 1},
        StandInCase{"aListInsideANote",
                    "<Tonquill><Notes><Note nn=\"70\"><Notes>" + kNote + "</Notes></Note>" + kNote + "</Notes></Tonquill>", 1},
        StandInCase{"anEmptyCutList", "<Tonquill><Notes></Notes><States><State><Notes> </Notes></State></States></Tonquill>", 2, true},
        StandInCase{"notesAfterTheListEnds", "<Tonquill><Notes>" + kNote + "</Notes>" + kNote + "</Tonquill>", 1, true},
        StandInCase{"referencesToNonCharactersBeforeBetweenAndInLists",
                    "<Tonquill n=\"&#x110000;&#1114112;\"><Notes>" + kNote + "<Note nn=\"&#x110000;\"/></Notes><States x=\"&#xD800;&#x400000;\">"
                    "<State><Notes>" + kNote + "</Notes></State></States></Tonquill>",
                    2, true},
        StandInCase{"textAfterTheLastNoteOfAList",
                    "<Tonquill><Notes>" + kNote + "</Notes><States><State><Notes><Note nn=\"62\"/>.</Notes></State></States></Tonquill>", 0},
        StandInCase{"spaceAfterTheLastNoteOfAList", "<Tonquill><Notes>" + kNote + " \r\n</Notes></Tonquill>", 1, true},
        StandInCase{"aListLeftOpen", "<Tonquill><Notes>" + kNote + "</Tonquill>", 0},
        StandInCase{"anEndWithoutAList", "<Tonquill></Notes><Notes>" + kNote + "</Notes></Tonquill>", 0},
        StandInCase{"aBadReferenceInAList", "<Tonquill><Notes>" + kNote + "<Note nn=\"&bad;\"/></Notes></Tonquill>", 0},
        StandInCase{"malformedUtf8InAList",
                    "<Tonquill><Notes>" + kNote + "<Note x=\"\xE0\x80\xC3(\" nn=\"62\"/></Notes><X a=\"\xC3(\"/></Tonquill>", 1, true},
        StandInCase{"aGreaterThanInAValueBeforeANoteStart",
                    "<Tonquill><Notes>" + kNote + "<Note x=\"a><Note \" nn=\"62\"/>" + kNote + "</Notes></Tonquill>", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SketchContainer, LongListsAreCutIntoPiecesThatReadAsTheWholeList)
{
    // A long list in the root and in a pattern's state, a short one left in the rest.
    std::string list;
    // A note takes roughly 90 bytes, so the list comes to about 270,000, far above the 4096 set
    // below, while a list with a single kNote stays under it. The nn values run from 20 to 109.
    for (int i = 0; i < 3000; ++i)
        list += "<Note nn=\"" + std::to_string(20 + i % 90) + "\" start=\"" + std::to_string(i * 0.25)
                + "\" len=\"0.5\"><PP t=\"0.0\" p=\"" + std::to_string(i % 7) + "\"/><PP t=\"1.0\" p=\"-0.5\"/></Note>";
    const StandInCase c{"long", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tonquill n=\"caf\xc3\xa9\"><Notes>" + list
                                    + "</Notes><Arrangement><Pattern id=\"1\"><Notes>" + kNote + "</Notes><States><State id=\"2\">"
                                    "<Notes>" + list + "</Notes></State></States></Pattern></Arrangement></Tonquill>",
                        3};
    NoteListSplitting splitting;
    splitting.minListBytes = 4096;
    splitting.minPieceBytes = 1024;
    std::size_t pieces = 0;
    splitting.piecesRead = &pieces;
    EXPECT_EQ(compareWithTheFrameworkPath(c, splitting), 3);
    EXPECT_GE(pieces, 32u);
    // The short list cut too.
    EXPECT_EQ(compareWithTheFrameworkPath(c, everyListCut(&pieces)), 3);
    // The one-note list, now cut as well, accounts for the one piece more than the 32 asked for
    // above.
    EXPECT_GE(pieces, 33u);
}

// Finding and replacing bytes in the pieces gives what it gives in the joined bytes, wherever
// the pieces are cut.
TEST(SketchContainer, PiecesFindAndOverwriteAsTheJoinedBytes)
{
    const std::string joined = "<a x=\"0000\" y=\"0000\">0000</a>";
    // Offsets into the joined text in rising order, not piece lengths. A repeated offset, as in 8,
    // 8, 20, makes an empty piece.
    const std::vector<std::vector<std::size_t>> cuts = {{}, {6}, {7, 8, 9}, {1, 2, 3, 4, 5, 6, 7}, {8, 8, 20}, {28}};
    for (const auto& cut : cuts)
    {
        std::vector<std::string> parts;
        std::size_t from = 0;
        for (const auto at : cut)
        {
            parts.push_back(joined.substr(from, at - from));
            from = at;
        }
        parts.push_back(joined.substr(from));
        SketchContainerPieces pieces(parts);
        ASSERT_EQ(pieces.size(), joined.size());
        // With cuts at 7, 8 and 9, the quoted zeros at offsets 5 to 10 lie across four pieces. The
        // zeros followed by a bracket match at 21, after two runs that end in a quote, so a
        // partial match must not end the search. An empty needle is found at 0 and an absent one
        // gives npos, as with std::string. The searches come before the overwrite because joined
        // keeps the old bytes.
        for (const char* needle : {"\"0000\"", "0000<", "x=", "</a>", "<a", "00000", "", "zz"})
            EXPECT_EQ(pieces.find(needle), joined.find(needle)) << needle << " cut " << cut.size();
        // Offset 6 is the first zero of the x value. Three bytes at 27 would reach 30 in a text of
        // 29, so that write is refused, and the join below shows that it changed nothing. Writing
        // no bytes at the very end is allowed.
        ASSERT_TRUE(pieces.overwrite(6, "1234"));
        EXPECT_FALSE(pieces.overwrite(joined.size() - 2, "abc"));
        EXPECT_TRUE(pieces.overwrite(joined.size(), ""));
        const auto block = pieces.join();
        std::string expected = joined;
        expected.replace(6, 4, "1234");
        EXPECT_EQ(std::string(static_cast<const char*>(block.getData()), block.getSize()), expected) << cut.size();
    }
}

TEST(SketchContainer, NoteListsWrittenAsTextGiveTheSameBytesAsTheirElements)
{
    // Stand-ins at several depths, beside elements with text and elements that follow text.
    NoteList notes;
    // The starts rise from -3.0 in steps of 0.1, each length is a third, and the points hold a
    // negative zero and 1e-300. The two ways of writing have to agree on signs, exponents and long
    // fractions.
    for (int i = 0; i < 4500; ++i)
    {
        NoteData n;
        n.nn = 20 + i % 90;
        n.start = i * 0.1 - 3.0;
        n.len = 1.0 / 3.0;
        n.PP = {PitchPoint{0.0, -0.0}, PitchPoint{1.0, 1e-300, -0.1, 0.2, 0.1, -0.2}};
        notes.push_back(n);
    }
    const auto shared = std::make_shared<const NoteList>(notes);
    for (const bool mixed : {false, true})
    {
        NoteListStandIns standIns;
        auto build = [&](NoteListStandIns* lists) {
            auto root = std::make_unique<juce::XmlElement>("Tonquill");
            root->setAttribute("name", juce::CharPointer_UTF8("A \"q\" & <b>\t\n\xc3\xa9 \xf0\x9f\x8e\xb5"));
            root->setAttribute("x", -0.0);
            root->addChildElement(writeNoteListXml(shared, lists).release());
            auto* states = root->createNewChildElement("States");
            states->createNewChildElement("State")->addChildElement(writeNoteListXml(nullptr, lists).release());
            states->getChildElement(0)->addChildElement(
                writeNoteListXml(std::make_shared<const NoteList>(NoteList(notes.begin(), notes.begin() + 3)), lists).release());
            auto* mobile = root->createNewChildElement("Mobile");
            mobile->addTextElement("a & b");
            // Puts an element with a child after a text, which the framework's one-line writer
            // cannot write. The comparison with that writer is therefore left to the round without
            // it.
            if (mixed)
                mobile->createNewChildElement("After")->createNewChildElement("Leaf");
            return root;
        };
        const auto withStandIns = build(&standIns);
        const auto whole = build(nullptr);
        const auto a = bytesOf(writeSketchContainer(*withStandIns, standIns));
        const auto b = bytesOf(writeSketchContainer(*whole));
        ASSERT_EQ(a.size(), b.size()) << mixed;
        EXPECT_TRUE(a == b) << mixed;
        // In pieces, the notes are never joined into one.
        const auto pieces = writeSketchContainerPieces(*withStandIns, standIns);
        EXPECT_TRUE(bytesOf(pieces.join()) == b) << mixed;
        EXPECT_GT(pieces.all().size(), 3u) << mixed;
        for (const auto& piece : pieces.all())
            EXPECT_LT(piece.size(), b.size()) << mixed;
        if (!mixed)
        {
            // Lays out the container with the framework's own stream and XML writer. The length is
            // b.size() - 9, the whole less eight header bytes and the zero byte. The flush has to
            // come before the comparison, because until then the stream may keep the block larger
            // than what was written.
            juce::MemoryBlock framework;
            juce::MemoryOutputStream out(framework, false);
            out.writeInt(0x21324356);
            out.writeInt(static_cast<int>(b.size() - 9));
            whole->writeTo(out, juce::XmlElement::TextFormat().singleLine());
            out.writeByte(0);
            out.flush();
            EXPECT_TRUE(bytesOf(framework) == b);
        }
    }
}

}  // namespace
}  // namespace tq
