// The panel's own message: a card over its foot with a title and a line, kept in the panel
// state so a panel rebuilt meanwhile (a preset loaded or saved) goes on showing it.

#include "voice/panel/VoiceSettingsComponent.h"

#include "app/UiStyle.h"

namespace tq
{

void VoiceSettingsComponent::showMessage (const juce::String& title, const juce::String& text)
{
    auto& state = host.getVoicePanelState();
    state.messageTitle = title;
    state.messageText = text;
    state.messageShownMs = juce::Time::getMillisecondCounter();
    repaint (getMessageBounds());
    // One more paint once its time is up takes the card away.
    messageEnds.after (static_cast<int> (kMessageMs) + 50, [this] { repaint (getMessageBounds()); });
}

juce::String VoiceSettingsComponent::getShownMessageTitle() const
{
    const auto& state = host.getVoicePanelState();
    if (state.messageTitle.isEmpty() || juce::Time::getMillisecondCounter() - state.messageShownMs >= kMessageMs)
        return {};
    return state.messageTitle;
}

juce::Rectangle<int> VoiceSettingsComponent::getMessageBounds() const
{
    const int margin = sc (10.0f), h = juce::jmin (getHeight(), sc (50.0f));
    return { margin, juce::jmax (0, getHeight() - margin - h), juce::jmax (0, getWidth() - 2 * margin), h };
}

void VoiceSettingsComponent::paintMessage (juce::Graphics& g)
{
    const auto title = getShownMessageTitle();
    const auto card = getMessageBounds().toFloat();
    if (title.isEmpty() || card.isEmpty())
        return;
    const float s = uiScale;
    g.setColour (juce::Colour (0xf00e1220));
    g.fillRoundedRectangle (card, 6.0f * s);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (card.reduced (0.5f), 6.0f * s, 1.0f);
    auto inner = card.reduced (10.0f * s, 6.0f * s);
    g.setColour (juce::Colours::white);
    g.setFont (makeSairaSemiBoldFont (12.0f));
    g.drawText (title, inner.removeFromTop (inner.getHeight() * 0.5f), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xffcbd5e1));
    g.setFont (makeSairaRegularFont (10.5f));
    g.drawFittedText (host.getVoicePanelState().messageText, inner.toNearestInt(), juce::Justification::centredLeft, 1, 0.8f);
}

} // namespace tq
