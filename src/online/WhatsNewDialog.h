#pragma once

// The What's New dialog: a dimmed backdrop over the whole editor with a centred panel holding
// the "News" and "Release Notes" tabs, a sync indicator, one scrolling view per tab, the
// start-up toggle and "Close". Closing marks all news seen and stores the running version.
// The two contents are built once from copies of the store.

#include "online/ReleaseNotes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tq
{

class AppSettings;
class WhatsNewStore;

class WhatsNewDialog : public juce::Component
{
public:
    // What the dialog and its contents reach; the process-wide objects by default.
    struct Services
    {
        WhatsNewStore* store = nullptr;
        AppSettings* settings = nullptr;
        std::function<void (const juce::String&)> openUrl;     // links go through the desktop opener
        std::function<juce::String()> downloadUrl;             // the "Update to" buttons' page
        OnlineDomains domains;                                 // the link rule re-checked at a click
    };
    static Services defaultServices();

    class SlimScrollLnF : public juce::LookAndFeel_V4
    {
    public:
        void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                            int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    };

    class NewsContent : public juce::Component
    {
    public:
        NewsContent (std::vector<NewsItem> items, juce::StringArray seenAtOpen, const Services& services);
        void layoutCards (int width);
        void paint (juce::Graphics&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;

        struct Card
        {
            float top = 0, height = 0;
            juce::Rectangle<float> cta;
        };
        const std::vector<Card>& getCards() const noexcept { return cards; }
        const std::vector<NewsItem>& getItems() const noexcept { return items; }

    private:
        int hitTestCta (juce::Point<float>) const;

        std::vector<NewsItem> items;
        juce::StringArray seenAtOpen;
        Services services;
        std::vector<Card> cards;
        int layoutWidth = 0, hoveredCta = -1;
    };

    class NotesContent : public juce::Component
    {
    public:
        NotesContent (const juce::String& currentVersion, std::vector<ReleaseNoteVersion> versions, const Services& services);
        void layoutRows (int width);
        void paint (juce::Graphics&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;

        struct Row
        {
            juce::Rectangle<float> area;
            int version = 0, section = -1;   // -1: the version row
        };
        const std::vector<Row>& getRows() const noexcept { return rows; }
        const std::vector<juce::Rectangle<float>>& getUpdateButtons() const noexcept { return updateButtons; }
        bool isVersionOpen (int v) const { return versionOpen[static_cast<size_t> (v)]; }
        bool isSectionOpen (int v, int s) const { return sectionOpen[static_cast<size_t> (v)][static_cast<size_t> (s)]; }
        // The side text of a version row ("<n> changes" while closed, then the release date).
        juce::String sideText (int v) const;

    private:
        bool isNewer (int v) const;
        bool isCurrent (int v) const;

        juce::String currentVersion;
        std::vector<ReleaseNoteVersion> versions;
        Services services;
        std::vector<char> versionOpen;
        std::vector<std::vector<char>> sectionOpen;
        std::vector<Row> rows;
        std::vector<juce::Rectangle<float>> updateButtons;
        float rowHeight, bulletIndent, gapAfterOpenVersion, bulletGap, updateButtonWidth;
        int layoutWidth = 0, hoveredRow = -1, hoveredButton = -1;
    };

    WhatsNewDialog (bool openOnNews, const juce::String& version, Services services = defaultServices());
    ~WhatsNewDialog() override;

    void showTab (int index);
    void closeDialog();
    std::function<void()> onClose;

    int getSelectedTab() const noexcept { return selectedTab; }
    juce::Rectangle<float> getPanelArea() const;
    juce::Rectangle<float> getTabArea (int index) const;
    juce::Rectangle<float> getCloseCrossArea() const;
    juce::Rectangle<float> getCloseButtonArea() const;
    juce::Rectangle<float> getStartupToggleArea() const;   // the click area
    juce::Viewport& getView (int tab) { return tab == 0 ? newsView : notesView; }
    NewsContent& getNewsContent() { return *news; }
    NotesContent& getNotesContent() { return *notes; }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // Control codes of the hit test: 0 none, 1 "Close", 3 start-up toggle, 9 close cross,
    // 100 + tab index.
    int hitTestControl (juce::Point<float>) const;

private:
    juce::String version;
    Services services;
    int selectedTab = 1, hovered = 0;
    float tabTop, tabHeight, footerHeight;
    SlimScrollLnF look;
    juce::Viewport newsView, notesView;
    std::unique_ptr<NewsContent> news;
    std::unique_ptr<NotesContent> notes;
    bool closed = false;
};

// The editor's maker of the dialog.
std::unique_ptr<juce::Component> makeWhatsNewDialog (bool openOnNews, const juce::String& version, std::function<void()> close);

} // namespace tq
