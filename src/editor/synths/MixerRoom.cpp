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

void MixerRoom::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // (a wheel over a panel that fits does nothing, as over the panel itself)
    auto* p = panel();
    if (p == nullptr || p->getHeight() <= getHeight())
        return;
    const float s = AppSettings::getInstance().getUiScale();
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
    if (p == nullptr || p->getHeight() <= getHeight() || getHeight() <= 0)
        return;
    const float s = AppSettings::getInstance().getUiScale();
    const float room = static_cast<float> (getHeight()), h = static_cast<float> (p->getHeight());
    const float x = static_cast<float> (p->getRight()) - 6.0f * s, w = 3.0f * s;
    const float thumb = std::max (12.0f * s, room * room / h);
    const float at = (room - thumb) * static_cast<float> (-p->getY()) / (h - room);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (20)));
    g.fillRoundedRectangle (x, 0.0f, w, room, w / 2.0f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (90)));
    g.fillRoundedRectangle (x, at, w, thumb, w / 2.0f);
}

} // namespace tq
