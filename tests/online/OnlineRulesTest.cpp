// The pure rules of the news and update notice: link and picture addresses, the release body
// subset, the release-notes and news documents, versions and the update answer.

#include "online/ReleaseNotes.h"
#include "online/UpdateCheck.h"
#include "support/HostileInput.h"

#include <gtest/gtest.h>

namespace
{

using namespace tq;

// The first member lists the domains that links may use, themselves or any subdomain. The second
// is the storage domain, which counts for pictures only and only through its subdomains.
const OnlineDomains domains { { "example.org", "example.net" }, "storage.example.com" };

TEST (OnlineLinks, LinkAndPictureRules)
{
    // An empty expected text means the address is refused. Accepted addresses come back with
    // scheme and host in lower case, while the path keeps its case. Where "@" follows "?" or "#",
    // the host has already ended, so the host is evil.com and not the allowed name behind the "@".
    const struct { const char* url; const char* link; const char* image; } cases[] = {
        { "https://example.org/a?b=1#c", "https://example.org/a?b=1#c", "https://example.org/a?b=1#c" },
        { "https://www.example.org/x", "https://www.example.org/x", "https://www.example.org/x" },
        { "HTTPS://News.Example.ORG/Path", "https://news.example.org/Path", "https://news.example.org/Path" },
        { "https://example.org:8443/x", "https://example.org:8443/x", "https://example.org:8443/x" },
        { "http://example.org/x", "", "" },                               // plain http
        { "https://badexample.org/x", "", "" },                           // no dot before the domain
        { "https://example.org.evil.com/x", "", "" },
        { "https://user@example.org/x", "", "" },                         // user part
        { "https://evil.com\\@example.org/", "", "" },                    // backslash
        { "https://evil.com?@example.org/", "", "" },                     // "@" after the host's end
        { "https://evil.com#@example.org/", "", "" },
        { "https://example.org:80x/", "", "" },                           // a port that is no number
        { "https://exa mple.org/", "", "" },
        { "https://ex\xc3\xa4mple.org/", "", "" },                        // non-ASCII host
        { "https://example.org\t/", "", "" },
        { "https:///x", "", "" },
        { "https://cdn.storage.example.com/p.png", "", "https://cdn.storage.example.com/p.png" },
        { "https://storage.example.com/p.png", "", "" },                 // the storage domain itself
        { "javascript:alert(1)", "", "" },
    };
    for (const auto& c : cases)
    {
        // Decoded as UTF-8 because one host holds the two bytes of a non-ASCII letter.
        const auto url = juce::String::fromUTF8 (c.url);
        EXPECT_EQ (checkedLinkAddress (url, domains), juce::String (c.link)) << c.url;
        EXPECT_EQ (checkedImageAddress (url, domains), juce::String (c.image)) << c.url;
    }
    // Comma and semicolon both separate; names are trimmed and put in lower case, and the blank
    // entry between two commas is dropped.
    EXPECT_EQ (parseDomainList ("Example.org, ,example.net;x.io"), juce::StringArray ({ "example.org", "example.net", "x.io" }));
    // With no domains configured no host is allowed, rather than all of them.
    EXPECT_FALSE (isAllowedLinkHost ("https://example.org/", {}));
}

TEST (ReleaseBody, HeadingsBulletsAndLimits)
{
    // "## " opens a section and "- " is cut from a bullet, but a line without a marker becomes a
    // bullet as well. Blank lines vanish, and the spaces and carriage return around "two" are
    // trimmed.
    const auto sections = parseReleaseBody ("## A\n- one\n\n two \r\n## B");
    ASSERT_EQ (sections.size(), 2u);
    EXPECT_EQ (sections[0].title, "A");
    EXPECT_EQ (sections[0].bullets, juce::StringArray ({ "one", "two" }));
    EXPECT_EQ (sections[1].title, "B");
    EXPECT_TRUE (sections[1].bullets.isEmpty());

    // A lone carriage return also ends a line. Lines before the first heading go into a section
    // with an empty title. Each marker needs its space, so "##tight" and "-dash" stay whole as
    // bullets, as does the unsupported "###" heading.
    const auto untitled = parseReleaseBody ("- first\r- second\n## Later\n##tight\n### three\n-dash");
    ASSERT_EQ (untitled.size(), 2u);
    EXPECT_EQ (untitled[0].title, "");
    EXPECT_EQ (untitled[0].bullets, juce::StringArray ({ "first", "second" }));
    EXPECT_EQ (untitled[1].bullets, juce::StringArray ({ "##tight", "### three", "-dash" }));

    // 405 lines go in and the first 400 stay, so the last one kept is b399.
    juce::String many;
    for (int i = 0; i < 405; ++i)
        many << "- b" << i << "\n";
    const auto capped = parseReleaseBody (many);
    ASSERT_EQ (capped.size(), 1u);
    EXPECT_EQ (capped[0].bullets.size(), 400);
    EXPECT_EQ (capped[0].bullets[399], "b399");

    // Of 40 headings, 31 remain. The last of these, H30, has its title but not the bullet that
    // follows it in the text.
    juce::String headings;
    for (int i = 0; i < 40; ++i)
        headings << "## H" << i << "\n- x\n";
    const auto thirtyOne = parseReleaseBody (headings);
    ASSERT_EQ (thirtyOne.size(), 31u);
    EXPECT_EQ (thirtyOne[30].title, "H30");
    EXPECT_TRUE (thirtyOne[30].bullets.isEmpty());

    // Overlong text is cut and not dropped: a title to 40 characters, a bullet to 400.
    EXPECT_EQ (parseReleaseBody ("## " + juce::String::repeatedString ("t", 60))[0].title.length(), 40);
    EXPECT_EQ (parseReleaseBody (juce::String::repeatedString ("b", 500))[0].bullets[0].length(), 400);
}

TEST (ReleaseNotesDocument, KeepsValidVersionsOnly)
{
    // An entry needs both a version and a body with some content. The three entries lack the body,
    // lack the version, and have a body of blank lines, so nothing is left.
    EXPECT_TRUE (parseReleaseNotesDocument (R"({"versions":[{"version":"1.0"},{"body":"- x"},{"version":"2","body":"\n  \n"}]})").empty());
    for (const auto* bad : { "", "[]", "{\"versions\":3}", "not json", "{\"other\":[]}" })
        EXPECT_TRUE (parseReleaseNotesDocument (bad).empty()) << bad;

    // Sixteen valid entries and a number at the end. The first fifteen are kept in order, so the
    // last is 1.0.14, and each 30-character date is cut to 24.
    juce::String sixteen = "{\"versions\":[";
    for (int i = 0; i < 16; ++i)
        sixteen << (i > 0 ? "," : "") << "{\"version\":\"1.0." << i << "\",\"released_on\":\"" << juce::String::repeatedString ("d", 30)
                << "\",\"body\":\"- change " << i << "\"}";
    sixteen << ",7]}";
    const auto kept = parseReleaseNotesDocument (sixteen);
    ASSERT_EQ (kept.size(), 15u);
    EXPECT_EQ (kept[14].version, "1.0.14");
    EXPECT_EQ (kept[0].releasedOn.length(), 24);
    EXPECT_EQ (kept[3].sections[0].bullets[0], "change 3");
}

TEST (NewsDocument, ItemsLinksAndPictures)
{
    // Only "a" is right in every field. "b" has a plain http link and a picture on a foreign host;
    // the host in "d" merely ends in the same letters as an allowed domain. The entry with an
    // empty id, the one without a title and the bare number are no items at all.
    const auto text = R"({"entries":[
        {"id":"a","title":"Alpha","body":"Body","date_label":"May","cta_label":"Go","cta_url":"https://example.org/go","cta_dest_label":"site",
         "image_url":"https://cdn.storage.example.com/a.png"},
        {"id":"b","title":"Beta","cta_label":"Go","cta_url":"http://example.org/go","image_url":"https://evil.com/b.png"},
        {"id":"","title":"no id"},
        {"id":"c"},
        5,
        {"id":"d","title":"Delta","cta_label":"Go","cta_url":"https://notexample.org/"}]})";
    const auto items = parseNewsDocument (text, domains);
    ASSERT_TRUE (items.has_value());
    // Entries "a", "b" and "d" remain: a refused address costs an item its link and button label
    // or its picture, never the whole item.
    ASSERT_EQ (items->size(), 3u);
    EXPECT_EQ ((*items)[0].ctaUrl, "https://example.org/go");
    EXPECT_EQ ((*items)[0].ctaLabel, "Go");
    EXPECT_EQ ((*items)[0].imageUrl, "https://cdn.storage.example.com/a.png");
    EXPECT_EQ ((*items)[1].ctaUrl, "");
    EXPECT_EQ ((*items)[1].ctaLabel, "");  // no link, no button
    EXPECT_EQ ((*items)[1].imageUrl, "");
    EXPECT_EQ ((*items)[2].id, "d");
    EXPECT_EQ ((*items)[2].ctaLabel, "");

    // A document of the wrong shape gives no value, while an empty entries list gives an empty
    // one, so a caller can tell a bad answer from one without news.
    EXPECT_FALSE (parseNewsDocument ("{\"entries\":{}}", domains).has_value());
    EXPECT_FALSE (parseNewsDocument ("garbage", domains).has_value());
    EXPECT_TRUE (parseNewsDocument ("{\"entries\":[]}", domains)->empty());

    juce::String many = "{\"entries\":[";
    // Each id is 70 letters followed by the index, so after the cut to 64 characters all ids are
    // equal. Still 25 items come back, which shows that items with equal ids are not merged.
    for (int i = 0; i < 30; ++i)
        many << (i > 0 ? "," : "") << "{\"id\":\"" << juce::String::repeatedString ("i", 70) << i << "\",\"title\":\"t\"}";
    many << "]}";
    const auto capped = parseNewsDocument (many, domains);
    ASSERT_EQ (capped->size(), 25u);
    EXPECT_EQ ((*capped)[0].id.length(), 64);
}

TEST (NewsDocument, PictureFileNames)
{
    // The name comes from the id, a "|" and the picture address, so a change to the address gives
    // another file name.
    NewsItem item;
    item.id = "a";
    item.imageUrl = "https://cdn.storage.example.com/a.png";
    // The hash starts at 0 and becomes hash * 101 + c for each code point, wrapping at 64 bits.
    juce::uint64 h = 0;
    // For "a|" the value goes from 97 to 97 * 101 + 124 = 9921. The text is ASCII, so its bytes
    // are also its code points.
    for (auto c : std::string ("a|https://cdn.storage.example.com/a.png"))
        h = h * 101 + static_cast<unsigned char> (c);
    // The hash is printed as a signed number, so the name may hold a minus sign.
    EXPECT_EQ (newsImageFileName (item), "news_img_" + juce::String (static_cast<juce::int64> (h)) + ".bin");
    EXPECT_EQ (newsImageFileName (item), newsImageFileName (item));
    auto moved = item;
    moved.imageUrl += "?v=2";
    EXPECT_NE (newsImageFileName (moved), newsImageFileName (item));
}

TEST (Versions, ParseAndCompare)
{
    // Four parts are read; missing ones are 0 and a fifth is ignored. Each part counts up to its
    // first character that is no digit, so "7beta" gives 7 and "x" gives 0. A sign is accepted,
    // and a part too large for an int is held at 2147483647.
    const struct { const char* text; VersionNumber v; } parsed[] = {
        { "0.9.10.0", { 0, 9, 10, 0 } },   { "0.9.x", { 0, 9, 0, 0 } },  { " 1", { 1, 0, 0, 0 } },
        { "1.2.3.4.5", { 1, 2, 3, 4 } },   { "-2.+3", { -2, 3, 0, 0 } }, { "99999999999.1", { 2147483647, 1, 0, 0 } },
        { "", { 0, 0, 0, 0 } },            { "7beta.2", { 7, 2, 0, 0 } },
    };
    for (const auto& c : parsed)
        EXPECT_EQ (parseVersion (c.text), c.v) << c.text;

    const struct { const char* latest; bool newer; } compared[] = {
        { "0.9.10.1", true }, { "0.9.10", false }, { "0.9.10.0.7", false }, { "1", true }, { "0.10", true }, { "0.9.x", false },
    };
    for (const auto& c : compared)
        EXPECT_EQ (isNewerVersion (c.latest, "0.9.10.0"), c.newer) << c.latest;
}

TEST (UpdateAnswer, LatestAndDownloadAddress)
{
    UpdateConfig config;
    config.domains = domains;
    config.downloadPage = "https://example.org/download";
    config.runningVersion = "0.9.10.0";
    // The page in an answer is taken only if it passes the link rules, otherwise the configured
    // download page stands. The page and the availability are decided apart from each other: the
    // same version still brings its page, and a refused page does not hide a newer version.
    const struct { const char* what; const char* answer; bool available; const char* latest; const char* page; } cases[] = {
        { "newer with its page", R"({"latest":"0.9.10.1","url":"https://www.example.org/get"})", true, "0.9.10.1", "https://www.example.org/get" },
        { "same version", R"({"latest":"0.9.10","url":"https://example.org/x"})", false, "0.9.10", "https://example.org/x" },
        { "no latest, allowed page", R"({"url":"https://example.org/y"})", false, "", "https://example.org/y" },
        { "plain http page", R"({"latest":"1","url":"http://example.org/z"})", true, "1", "https://example.org/download" },
        { "foreign page", R"({"latest":"1","url":"https://evil.com/z"})", true, "1", "https://example.org/download" },
        { "not an object", R"(["latest","9"])", false, "", "https://example.org/download" },
    };
    for (const auto& c : cases)
    {
        // Each row needs a new object, because availability once set would carry over into the
        // rows after it.
        UpdateInfo info;
        info.startCheckOnce (config);  // no address: keeps the default page, starts nothing
        info.applyAnswer (c.answer, config);
        EXPECT_EQ (info.isUpdateAvailable(), c.available) << c.what;
        EXPECT_EQ (info.getLatestVersion(), juce::String (c.latest)) << c.what;
        EXPECT_EQ (info.getDownloadUrl(), juce::String (c.page)) << c.what;
    }

    UpdateInfo sticky;  // once available, a later answer never clears it
    sticky.applyAnswer (R"({"latest":"2"})", config);
    // Only the flag is sticky. The latest version is overwritten by the second answer, even with a
    // lower one.
    sticky.applyAnswer (R"({"latest":"0.1"})", config);
    EXPECT_TRUE (sticky.isUpdateAvailable());
    EXPECT_EQ (sticky.getLatestVersion(), "0.1");
}

// An answer of a byte-order mark and little or nothing after it decodes without a read past
// its bytes.
TEST (OnlineDocuments, AnAnswerOfAByteOrderMarkAloneIsEmptyText)
{
    // The first three bytes are the UTF-8 byte-order mark, so the expected texts are "" and "{}".
    for (const std::string bytes : { "\xef\xbb\xbf", "\xef\xbb\xbf" "{}" })
    {
        HttpResponse response;
        // The length is passed, so the body holds exactly these bytes and no terminating zero.
        response.body.append (bytes.data(), bytes.size());
        EXPECT_EQ (response.text(), juce::String (bytes.substr (3)));
    }
}

// Crafted answers (deep nesting that fits the fetch limit, malformed UTF-8, random bytes) read
// as nothing through every online reader; each in a child, so a crash fails the case.
TEST (OnlineDocuments, CraftedAnswersReadAsNothing)
{
    UpdateConfig config;
    config.domains = domains;
    config.runningVersion = "0.9.10.0";
    for (const auto& text : test::hostileJsonTexts())
    {
        HttpResponse response;
        response.status = 200;
        response.body.append (text.bytes.data(), text.bytes.size());
        const auto answer = response.text();  // as the fetch hands it on
        // Each lambda returns true when its reader found nothing. For the release notes that is an
        // empty list.
        EXPECT_EQ (test::runInChild ([&] { return parseReleaseNotesDocument (answer).empty(); }), "finished")
            << "release notes, " << text.name;
        // For news it is a missing value; an answer read as a valid but empty list would not
        // count.
        EXPECT_EQ (test::runInChild ([&] { return ! parseNewsDocument (answer, domains).has_value(); }), "finished")
            << "news, " << text.name;
        // The object is made inside the child, so no answer can affect the next one. Both the
        // version text and the flag must stay untouched.
        EXPECT_EQ (test::runInChild ([&] {
                       UpdateInfo info;
                       info.applyAnswer (answer, config);
                       return info.getLatestVersion().isEmpty() && ! info.isUpdateAvailable();
                   }),
                   "finished")
            << "update answer, " << text.name;
    }
}

} // namespace
