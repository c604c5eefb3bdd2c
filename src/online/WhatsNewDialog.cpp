/*
 * Shows news and release notes in two scrolling views on a centred panel and records what the user
 * has seen. Tabs, buttons and the startup toggle are not child components: area functions compute
 * their rectangles, paint draws them, and hitTestControl turns a position into a control number
 * for the mouse methods. The two views are children and share one slim scroll bar look. Store,
 * settings and link opening come in through the services, and every way of closing goes through
 * closeDialog.
 */
#include "online/WhatsNewDialog.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "online/UpdateCheck.h"
#include "online/WhatsNewStore.h"
#include "platform/DesktopOpen.h"

namespace tq
{

namespace
{

constexpr const char* syncedPath = "M17.5 19H9a7 7 0 1 1 6.71-9h1.79a4.5 4.5 0 1 1 0 9Z";
constexpr const char* offlinePath = "M10.94 5.274A7 7 0 0 1 15.71 10h1.79a4.5 4.5 0 0 1 4.222 6.057 "
                                    "M18.796 18.81A4.5 4.5 0 0 1 17.5 19H9A7 7 0 0 1 5.79 5.78 M2 2 22 22";

} // namespace

// Points to the process-wide store and settings, which the dialog does not own. The download
// address is a callback, so it is looked up when needed and not when the dialog opens.
WhatsNewDialog::Services WhatsNewDialog::defaultServices()
{
    Services s;
    s.store = &getWhatsNewStore();
    s.settings = &AppSettings::getInstance();
    s.openUrl = [] (const juce::String& url) { platform::openWebAddress (url); };
    s.downloadUrl = [] { return getUpdateInfo().getDownloadUrl(); };
    s.domains = { parseDomainList (s.settings->makerDomains), s.settings->storageDomain.trim().toLowerCase() };
    return s;
}

void WhatsNewDialog::SlimScrollLnF::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                                   bool vertical, int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    // Without a thumb the track is left out as well, so a bar with nothing to scroll shows
    // nothing.
    if (thumbSize < 1)
        return;
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat();
    const float thickness = vertical ? area.getWidth() : area.getHeight();
    const auto track = vertical ? area.reduced (2.0f, 0.0f) : area.reduced (0.0f, 2.0f);
    g.setColour (juce::Colour (0x0affffff));
    g.fillRoundedRectangle (track, thickness * 0.5f);

    // The thumb keeps 2 free on both sides, like the track: with the thickness of 9 set in the
    // constructor it is 5 wide.
    const float cross = thickness - 4.0f;
    // thumbStart is already a position along the bar, so no x or y is added in that direction.
    const auto thumb = vertical ? juce::Rectangle<float> (area.getX() + 2.0f, static_cast<float> (thumbStart), cross, static_cast<float> (thumbSize))
                                : juce::Rectangle<float> (static_cast<float> (thumbStart), area.getY() + 2.0f, static_cast<float> (thumbSize), cross);
    const auto accent = getTheme().getAccentColour();
    juce::ignoreUnused (bar);
    g.setColour (isMouseDown ? accent : isMouseOver ? accent.withAlpha (static_cast<juce::uint8> (0xbf)) : juce::Colour (0xff3d4a5c));
    g.fillRoundedRectangle (thumb, cross * 0.5f);
}

WhatsNewDialog::WhatsNewDialog (bool openOnNews, const juce::String& v, Services s)
    : version (v), services (std::move (s))
{
    const float scale = getUiScaleFactor();
    // getTabArea and resized build on these three heights, so they are set before any layout.
    tabTop = 46.0f * scale;
    tabHeight = 27.0f * scale;
    footerHeight = 62.0f * scale;

    auto items = services.store->getNews();
    // Asked before the list is moved into the news view, after which it can no longer be relied
    // on.
    const bool haveNews = ! items.empty();
    // Built before showTab, which can mark the news as seen in the same settings; this way the
    // view receives the ids as they were before the dialog opened.
    news = std::make_unique<NewsContent> (std::move (items), services.settings->seenNewsIds, services);
    notes = std::make_unique<NotesContent> (version, services.store->getReleaseNotes (version), services);
    for (auto* view : { &newsView, &notesView })
    {
        view->setScrollBarsShown (true, false);
        view->setScrollBarThickness (9);
        view->setLookAndFeel (&look);
        view->getVerticalScrollBar().setLookAndFeel (&look);
        // Added hidden; showTab then makes one of the two visible.
        addChildComponent (*view);
    }
    // False leaves ownership with the unique_ptr members, so the viewports do not delete their
    // contents.
    newsView.setViewedComponent (news.get(), false);
    notesView.setViewedComponent (notes.get(), false);
    setWantsKeyboardFocus (true);
    // News is opened only when it was asked for and there is some; otherwise the release notes
    // come up.
    showTab (openOnNews && haveNews ? 0 : 1);
}

WhatsNewDialog::~WhatsNewDialog()
{
    // The look is a member of this dialog, so views and scroll bars must let go of it before it is
    // destroyed.
    for (auto* view : { &newsView, &notesView })
    {
        view->getVerticalScrollBar().setLookAndFeel (nullptr);
        view->setLookAndFeel (nullptr);
    }
}

void WhatsNewDialog::showTab (int index)
{
    // Any other index is brought into range: 5 selects the release notes, -1 the news.
    selectedTab = juce::jlimit (0, 1, index);
    newsView.setVisible (selectedTab == 0);
    notesView.setVisible (selectedTab == 1);
    // Showing the tab is what counts as seeing the news, whether or not the user scrolls through
    // it.
    if (selectedTab == 0)
        services.store->markAllNewsSeen (*services.settings);
}

void WhatsNewDialog::closeDialog()
{
    // Keeps a second close request from saving again and calling onClose twice.
    if (closed)
        return;
    closed = true;
    // Closing marks the news as seen even when its tab was never opened.
    services.store->markAllNewsSeen (*services.settings);
    services.settings->lastSeenWhatsNewVersion = version;
    services.settings->saveSettings();
    // Comes last, after saving, so an owner may destroy the dialog in this callback without any
    // member being used afterwards.
    if (onClose)
        onClose();
}

// The panel has a fixed scaled size but takes at most 92 % of each side. At scale 1, a 600 by 800
// dialog gives a panel of 552 by 560 at (24, 120).
juce::Rectangle<float> WhatsNewDialog::getPanelArea() const
{
    const float s = getUiScaleFactor();
    const float W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    const float w = std::min (680.0f * s, 0.92f * W), h = std::min (560.0f * s, 0.92f * H);
    return { (W - w) * 0.5f, (H - h) * 0.5f, w, h };
}

// Tabs are 116 wide with a gap of 6, so at scale 1 the second begins 142 right of the panel's
// edge.
juce::Rectangle<float> WhatsNewDialog::getTabArea (int i) const
{
    const float s = getUiScaleFactor();
    const auto p = getPanelArea();
    return { p.getX() + 20.0f * s + static_cast<float> (i) * (116.0f * s + 6.0f * s), p.getY() + tabTop - 5.0f * s, 116.0f * s, tabHeight };
}

juce::Rectangle<float> WhatsNewDialog::getCloseCrossArea() const
{
    const float s = getUiScaleFactor();
    const auto p = getPanelArea();
    return { p.getRight() - 38.0f * s, p.getY() + 11.0f * s, 27.0f * s, 27.0f * s };
}

juce::Rectangle<float> WhatsNewDialog::getCloseButtonArea() const
{
    const float s = getUiScaleFactor();
    const auto p = getPanelArea();
    return { p.getRight() - 96.0f * s, p.getBottom() - 46.0f * s, 78.0f * s, 28.0f * s };
}

namespace
{
// Shared by paint and the click area, so the drawn box and its reaction cannot drift apart.
juce::Rectangle<float> toggleBox (juce::Rectangle<float> panel, float s)
{
    return { panel.getX() + 20.0f * s, panel.getBottom() - 44.0f * s, 13.0f * s, 13.0f * s };
}
} // namespace

juce::Rectangle<float> WhatsNewDialog::getStartupToggleArea() const
{
    const float s = getUiScaleFactor();
    const auto box = toggleBox (getPanelArea(), s);
    // Reaches 4 beyond the box and far enough to the right that a click on the label also switches
    // the setting.
    return { box.getX() - 4.0f, box.getY() - 4.0f, 240.0f * s, box.getHeight() + 8.0f };
}

// Gives 9 for the cross, 1 for the Close button, 3 for the startup toggle, 100 or 101 for a tab
// and 0 for none. The same numbers are kept in hovered and compared in paint, so a change here has
// to be made there too. Zero stands for the bare panel as well as for the area outside it, which
// mouseDown tells apart itself.
int WhatsNewDialog::hitTestControl (juce::Point<float> p) const
{
    if (getCloseCrossArea().contains (p))
        return 9;
    if (getCloseButtonArea().contains (p))
        return 1;
    if (getStartupToggleArea().contains (p))
        return 3;
    for (int i = 0; i < 2; ++i)
        if (getTabArea (i).contains (p))
            return 100 + i;
    return 0;
}

void WhatsNewDialog::resized()
{
    const auto p = getPanelArea();
    const int x = static_cast<int> (p.getX() + 20.0f);
    const int y = static_cast<int> (p.getY() + tabTop + tabHeight + 12.0f);
    const int w = static_cast<int> (p.getWidth() - 40.0f);
    // Measured from the whole-number top to the footer: at scale 1 and panel height 560 the view
    // begins 85 below the panel's top and ends at 498, so it is 413 high. On a very small window
    // it stays 40 high, even if it then reaches into the footer.
    const int h = std::max (40, static_cast<int> (p.getBottom() - footerHeight) - y);
    for (auto* view : { &newsView, &notesView })
        view->setBounds (x, y, w, h);
    // The contents are 10 narrower than the view, which leaves room for the scroll bar of 9. Both
    // tabs are laid out, so switching needs no new layout.
    const int contentWidth = std::max (1, w - 10);
    news->layoutCards (contentWidth);
    notes->layoutRows (contentWidth);
}

void WhatsNewDialog::paint (juce::Graphics& g)
{
    const float s = getUiScaleFactor();
    const auto accent = getTheme().getAccentColour();
    const auto p = getPanelArea();
    auto& settings = *services.settings;

    // Half-transparent over the whole component, so what lies behind the panel is dimmed.
    g.fillAll (juce::Colour (0xb8060a12));
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xf20e1220), p.getY(), juce::Colour (0xf2060a12), p.getBottom()));
    g.fillRoundedRectangle (p, 6.0f);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (p.reduced (0.5f), 6.0f, 1.0f);
    g.setColour (juce::Colour (0x12ffffff));
    g.fillRect (p.getX() + 6.0f, p.getY(), p.getWidth() - 12.0f, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (makeJuraSemiBoldFont (17.0f));
    g.drawText ("What's New", juce::Rectangle<float> (p.getX() + 20.0f, p.getY() + 13.0f, p.getWidth() - 70.0f, 22.0f),
                juce::Justification::centredLeft, true);

    drawCloseButton (g, getCloseCrossArea(), hovered == 9);

    const juce::StringArray labels { "News", "Release Notes" };
    // Counted at every paint, so the dot on the News tab disappears with the repaint that follows
    // the tab change.
    const int unseen = services.store->countUnseenNews (settings.seenNewsIds);
    for (int i = 0; i < 2; ++i)
    {
        const auto t = getTabArea (i);
        // The selected look wins over the hover look, so the tab in use does not change under the
        // mouse.
        const bool on = selectedTab == i, over = hovered == 100 + i;
        if (on)
        {
            g.setColour (accent.withAlpha (0.14f));
            g.fillRoundedRectangle (t, 4.0f);
            g.setColour (accent.withAlpha (0.55f));
            g.drawRoundedRectangle (t.reduced (0.5f), 4.0f, 1.0f);
            g.setColour (juce::Colours::white);
            g.setFont (makeJuraSemiBoldFont (12.5f));
        }
        else
        {
            if (over)
            {
                g.setColour (juce::Colour (0x0bffffff));
                g.fillRoundedRectangle (t, 4.0f);
            }
            g.setColour (over ? juce::Colour (0xffcbd5e1) : juce::Colour (0xff64748b));
            g.setFont (makeJuraMediumFont (12.5f));
        }
        g.drawText (labels[i], t, juce::Justification::centred, false);
        // The dot is left out while News is showing, because opening that tab marks its items as
        // seen.
        if (i == 0 && selectedTab != 0 && unseen > 0)
        {
            g.setColour (accent);
            g.fillEllipse (t.getRight() - 15.0f, t.getY() + 6.0f, 7.0f, 7.0f);
        }
    }

    const auto tab0 = getTabArea (0);
    const juce::Rectangle<float> icon (p.getRight() - 34.0f * s, tab0.getY() + 5.0f * s, 16.0f * s, 16.0f * s);
    // Depends on the release notes alone; fetched news without them still shows as offline.
    const bool synced = services.store->hasFetchedReleaseNotes();
    drawIconPath (g, synced ? syncedPath : offlinePath, icon, synced ? juce::Colour (0xff5b6b82) : juce::Colour (0xff47566d), 2.0f);
    g.setColour (juce::Colour (0xff44536b));
    g.setFont (makeJuraMediumFont (10.0f));
    // Right-aligned in a box that ends 6 before the icon, so both words keep the same distance to
    // it.
    g.drawText (synced ? "Synced" : "Offline", juce::Rectangle<float> (icon.getX() - 62.0f, icon.getY(), 56.0f, 16.0f * s),
                juce::Justification::centredRight, false);

    g.setColour (juce::Colour (0x14ffffff));
    g.fillRect (p.getX() + 20.0f, tab0.getBottom() + 5.0f, p.getWidth() - 40.0f, 1.0f);

    const auto box = toggleBox (p, s);
    if (settings.showWhatsNewOnStartup)
    {
        g.setColour (accent);
        g.drawRoundedRectangle (box.reduced (0.5f), 3.0f, 1.0f);
        g.fillRoundedRectangle (box.reduced (3.5f), 1.5f);
    }
    else
    {
        g.setColour (juce::Colour (0xff3d4a5c));
        g.drawRoundedRectangle (box.reduced (0.5f), 3.0f, 1.0f);
    }
    g.setColour (hovered == 3 ? juce::Colour (0xffcbd5e1) : juce::Colour (0xff6b7c94));
    g.setFont (makeJuraMediumFont (11.5f));
    g.drawText ("Show new items on startup", juce::Rectangle<float> (box.getRight() + 7.0f, box.getY() - 3.0f, 220.0f * s, 20.0f * s),
                juce::Justification::centredLeft, false);

    g.setColour (juce::Colour (0xff44536b));
    g.setFont (makeJuraMediumFont (10.5f));
    g.drawText ("Reopen any time from  File  >  What's New",
                juce::Rectangle<float> (p.getX() + 20.0f * s, p.getBottom() - 24.0f * s, p.getWidth() - 40.0f * s, 16.0f * s),
                juce::Justification::centredLeft, false);

    const auto close = getCloseButtonArea();
    const bool overClose = hovered == 1;
    g.setColour (overClose ? juce::Colour (0x18ffffff) : juce::Colour (0x0cffffff));
    g.fillRoundedRectangle (close, 4.0f);
    g.setColour (overClose ? juce::Colour (0xff4a5a70) : juce::Colour (0xff33415a));
    g.drawRoundedRectangle (close.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (overClose ? juce::Colours::white : juce::Colour (0xff94a3b8));
    g.setFont (makeJuraMediumFont (12.5f));
    g.drawText ("Close", close, juce::Justification::centred, false);
}

// Drawn here because child components cover what paint draws. The fade at the lower edge tells
// that more content follows.
void WhatsNewDialog::paintOverChildren (juce::Graphics& g)
{
    auto& view = selectedTab == 0 ? newsView : notesView;
    const auto* content = view.getViewedComponent();
    // No fade at the end of the content: with a height of 900 and 413 visible, it disappears at
    // scroll position 487.
    if (content == nullptr || content->getHeight() - view.getViewPositionY() <= view.getMaximumVisibleHeight())
        return;
    const auto b = view.getBounds().toFloat();
    // Both ends have the same colour and differ only in opacity, so the content fades evenly into
    // the panel's dark tone.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0x00060a12), b.getBottom() - 26.0f, juce::Colour (0xf2060a12), b.getBottom()));
    g.fillRect (b.getX(), b.getBottom() - 26.0f, b.getWidth(), 26.0f);
}

void WhatsNewDialog::mouseMove (const juce::MouseEvent& e)
{
    const int over = hitTestControl (e.position);
    // Moving within one control changes nothing, which avoids repainting the whole dialog at every
    // mouse event.
    if (over == hovered)
        return;
    hovered = over;
    setMouseCursor (over != 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void WhatsNewDialog::mouseExit (const juce::MouseEvent&)
{
    if (hovered == 0)
        return;
    hovered = 0;
    repaint();
}

void WhatsNewDialog::mouseDown (const juce::MouseEvent& e)
{
    const int control = hitTestControl (e.position);
    if (control >= 100)
        showTab (control - 100);
    else if (control == 3)
    {
        services.settings->showWhatsNewOnStartup = ! services.settings->showWhatsNewOnStartup;
        // Saved at once, so the choice does not depend on how the dialog ends.
        services.settings->saveSettings();
    }
    else if (control == 9 || control == 1 || (control == 0 && ! getPanelArea().contains (e.position)))
    {
        closeDialog();
        // Leaves without the repaint below, since onClose may already have destroyed this object.
        return;
    }
    repaint();
}

bool WhatsNewDialog::keyPressed (const juce::KeyPress& key)
{
    // Other keys are reported as unused, so they can pass on to the parent components.
    if (key != juce::KeyPress::escapeKey)
        return false;
    closeDialog();
    return true;
}

std::unique_ptr<juce::Component> makeWhatsNewDialog (bool openOnNews, const juce::String& version, std::function<void()> close)
{
    auto dialog = std::make_unique<WhatsNewDialog> (openOnNews, version);
    // Set after construction, which never closes the dialog, so no call can be missed.
    dialog->onClose = std::move (close);
    return dialog;
}

} // namespace tq
