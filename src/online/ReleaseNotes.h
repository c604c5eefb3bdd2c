#pragma once

// Release notes and news items as the what's-new store keeps them, and the readers of the
// documents they come in. Readers are pure: they take text and give lists.

#include "online/OnlineLinks.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace juce
{
class Image;
}

namespace tq
{

struct ReleaseNoteSection
{
    juce::String title;          // at most 40 characters, may be empty
    juce::StringArray bullets;   // each at most 400 characters
};

struct ReleaseNoteVersion
{
    juce::String version;        // at most 24 characters
    juce::String releasedOn;     // at most 24 characters, shown unchanged
    std::vector<ReleaseNoteSection> sections;
};

struct NewsItem
{
    juce::String id, title, body, dateLabel, ctaLabel, ctaUrl, ctaDestLabel, imageUrl;
    // The decoded picture, shared read-only by every copy; null when there is none.
    std::shared_ptr<const juce::Image> image;
};

// The small Markdown subset of a release body: "## " headings, other lines are bullets ("- "
// dropped). At most 31 sections and 400 bullet lines.
std::vector<ReleaseNoteSection> parseReleaseBody (const juce::String& body);

// The versions of a release-notes document (at most 15 with a version and at least one
// section); empty when the text is not such a document or none is kept.
std::vector<ReleaseNoteVersion> parseReleaseNotesDocument (const juce::String& text);

// The items of a news document (at most 25 with an id and a title; links and pictures that the
// rules refuse are dropped), or nothing when the text is not such a document.
std::optional<std::vector<NewsItem>> parseNewsDocument (const juce::String& text, const OnlineDomains& domains);

// The three sections shown while no release notes were fetched.
std::vector<ReleaseNoteSection> builtInReleaseNotes();

// The picture file name of an item: "news_img_" + the signed 64-bit hash of id + "|" + address.
juce::String newsImageFileName (const NewsItem& item);

} // namespace tq
