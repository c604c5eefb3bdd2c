/*
 * Holds the mixer panel as a child in the part of the roll below the tool row, finds places for
 * it, scrolls it and draws over it. fitTo sets the room's size, which the placing and scrolling
 * rules measure against, so it has to run before them. A tall panel's own y is its scroll
 * position: topFor, the wheel and the scroll bar all read it, and no other offset is kept.
 * Obstacles and the cover come in the parent's coordinates and are shifted by getPosition into the
 * room's.
 */
#include "editor/synths/MixerRoom.h"

#include "app/AppSettings.h"
#include "ui/OwnerShownPanel.h"

#include <algorithm>
#include <cmath>

namespace tq
{

MixerRoom::MixerRoom()
{
    setInterceptsMouseClicks (false, true);
    getProperties().set (kShownByItsOwner, true);  // (the roll's modals leave it to the editor)
}

void MixerRoom::fitTo (const juce::Component& roll, int toolRowHeight)
{
    // The clamp keeps the room's height from going negative: a roll 30 high with a tool row of 40
    // gives top 30 and height 0.
    const int top = std::clamp (toolRowHeight, 0, roll.getHeight());
    setBounds (0, top, roll.getWidth(), roll.getHeight() - top);
}

int MixerRoom::topFor (const juce::Component& p, int wantedY) const
{
    const int room = getHeight(), h = p.getHeight();
    if (h <= room)
        return std::clamp (wantedY, 0, room - h);
    // Taller than the room: where the wheel left it, else its top at the room's top.
    return p.getParentComponent() == this ? std::clamp (p.getY(), room - h, 0) : 0;
}

// Tries a small set of places: the wanted one, the room's edges, and those flush against each
// obstacle. They are sorted by overlap, then by distance. The list is never empty, as xs and ys
// both hold at least the wanted value, so clearOf may take front().
std::vector<MixerRoom::Weighed> MixerRoom::weigh (const juce::Component& p, juce::Point<int> wanted,
                                                 const std::vector<juce::Rectangle<int>>& others, int gap) const
{
    const int room = getHeight(), w = p.getWidth();
    const bool taller = p.getHeight() > room;
    const int h = taller ? room : p.getHeight();  // (a taller one shows the room's height of it)
    std::vector<juce::Rectangle<int>> near;
    for (const auto& o : others)
        if (! o.isEmpty())
            near.push_back ((o - getPosition()).expanded (gap));
    std::vector<int> xs { wanted.x, 0, getWidth() - w }, ys { wanted.y, 0, room - h };
    for (const auto& o : near)
    {
        // With a panel 100 wide, a gap of 8 and an obstacle from x 200 to 300, the grown obstacle
        // spans 192 to 308, which gives x 92 to its left and 308 to its right.
        xs.insert (xs.end(), { o.getX() - w, o.getRight() });
        ys.insert (ys.end(), { o.getY() - h, o.getBottom() });
    }
    std::vector<Weighed> weighed;
    // A taller panel's y belongs to the wheel, so only x varies, and its shown part is taken as
    // the full height of the room.
    for (int x : xs)
        for (int y : taller ? std::vector<int> { wanted.y } : ys)
        {
            // A panel wider than the room would make the upper bound negative, and std::clamp is
            // undefined when its bounds cross. The max turns that case into x 0.
            x = std::clamp (x, 0, std::max (0, getWidth() - w));
            if (! taller)
                y = std::clamp (y, 0, std::max (0, room - h));
            const juce::Rectangle<int> shown (x, taller ? 0 : y, w, h);
            int64_t met = 0;
            for (const auto& o : near)
                met += static_cast<int64_t> (o.getIntersection (shown).getWidth()) * o.getIntersection (shown).getHeight();
            weighed.push_back ({ { x, y }, met, juce::Point<int> (x, y).toDouble().getDistanceFrom (wanted.toDouble()) });
        }
    // The stable sort keeps full ties in the order they were built, so results do not vary between
    // calls.
    std::stable_sort (weighed.begin(), weighed.end(),
                      [] (const Weighed& a, const Weighed& b) { return a.met != b.met ? a.met < b.met : a.distance < b.distance; });
    return weighed;
}

juce::Point<int> MixerRoom::clearOf (const juce::Component& p, juce::Point<int> wanted, const std::vector<juce::Rectangle<int>>& others,
                                    int gap) const
{
    return weigh (p, wanted, others, gap).front().place;
}

std::vector<juce::Point<int>> MixerRoom::placesClearOf (const juce::Component& p, juce::Point<int> wanted,
                                                        const std::vector<juce::Rectangle<int>>& others, int gap) const
{
    std::vector<juce::Point<int>> places;
    for (const auto& w : weigh (p, wanted, others, gap))
        if (w.met == 0 && std::find (places.begin(), places.end(), w.place) == places.end())
            places.push_back (w.place);
    return places;
}

juce::Rectangle<int> MixerRoom::shownPartOf (const juce::Component& p) const
{
    if (p.getParentComponent() != this)
        return {};
    return p.getBounds().getIntersection (getLocalBounds()) + getPosition();
}

juce::Component* MixerRoom::panel() const
{
    for (auto* c : getChildren())
        if (c->isVisible())
            return c;
    return nullptr;
}

juce::Rectangle<float> MixerRoom::coverArea() const
{
    return cover.area ? cover.area() - getPosition().toFloat() : juce::Rectangle<float>();
}

// A false here rules out the children too, so a press on the cover misses the panel under it as
// well as the room.
bool MixerRoom::hitTest (int x, int y)
{
    if (coverArea().contains (juce::Point<int> (x, y).toFloat()))
        return false;  // (the parent takes it)
    return juce::Component::hitTest (x, y);
}

// The room takes no mouse input itself. This runs for wheel moves that a child did not use, which
// JUCE's default handler passes up to the parent.
void MixerRoom::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // (a wheel over a panel that fits does nothing, as over the panel itself)
    auto* p = panel();
    if (p == nullptr || p->getHeight() <= getHeight())
        return;
    const float s = AppSettings::getInstance().getUiScale();
    // At scale 1 a deltaY of 0.5 moves the panel down by 40 pixels, towards its top end.
    const int step = static_cast<int> (std::lround (80.0f * s * wheel.deltaY));
    const int y = std::clamp (p->getY() + step, getHeight() - p->getHeight(), 0);
    if (y == p->getY())
        return;
    p->setTopLeftPosition (p->getX(), y);
    repaint();
}

void MixerRoom::paintOverChildren (juce::Graphics& g)
{
    auto* p = panel();
    if (p == nullptr || getHeight() <= 0)
        return;
    paintScrollBar (g, *p);
    // The cover is drawn again only where it lies over the shown panel. Shifting the origin by
    // minus the room's position lets draw work in the parent's coordinates.
    const auto over = coverArea().getSmallestIntegerContainer().getIntersection (p->getBounds()).getIntersection (getLocalBounds());
    if (over.isEmpty() || ! cover.draw)
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (over);
    g.setOrigin (-getPosition());
    cover.draw (g);
}

void MixerRoom::paintScrollBar (juce::Graphics& g, const juce::Component& p)
{
    if (p.getHeight() <= getHeight())
        return;
    const float s = AppSettings::getInstance().getUiScale();
    const float room = static_cast<float> (getHeight()), h = static_cast<float> (p.getHeight());
    const float x = static_cast<float> (p.getRight()) - 6.0f * s, w = 3.0f * s;
    // For a room of 400, a panel of 800 and scale 1 the thumb is 200 long. Scrolled to y -200 it
    // sits at 200 * 200 / 400 = 100, halfway down its travel. The return above keeps h - room
    // above zero.
    const float thumb = std::max (12.0f * s, room * room / h);
    const float at = (room - thumb) * static_cast<float> (-p.getY()) / (h - room);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (20)));
    g.fillRoundedRectangle (x, 0.0f, w, room, w / 2.0f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (90)));
    g.fillRoundedRectangle (x, at, w, thumb, w / 2.0f);
}

} // namespace tq
