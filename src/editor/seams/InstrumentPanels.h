#pragma once

// What the editor's instrument tracking asks of the built-in instrument shell and the
// parameter mapping strip. Their features fill these; until then the editor holds none and
// the steps that reach them are skipped.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class BuiltInInstrumentShell
{
public:
    virtual ~BuiltInInstrumentShell() = default;
    virtual juce::Component& getComponent() = 0;
    virtual void showSynthTab() = 0;
    virtual void showSamplerTab() = 0;
    virtual void showSoundFontTab() = 0;
};

class ParamMappingStripView
{
public:
    virtual ~ParamMappingStripView() = default;
    virtual juce::Component& getComponent() = 0;
    virtual void refreshParamNames() = 0;
    virtual void setSynthInfo (const juce::String& name, const juce::String& text, int rating) = 0;
};

} // namespace tq
