#pragma once

// The CLAP GUI extension of our wrapper: the processor's editor embedded in the host's X11
// window. Sizes come from the editor's resize limits; the editor's own resizes are asked of
// the host through request_resize.

#include <clap/ext/gui.h>

#include <memory>

namespace juce
{
class AudioProcessor;
}

namespace tq::clapwrapper
{

class ClapGui
{
public:
    ClapGui (juce::AudioProcessor& processor, const clap_host_t* host);
    ~ClapGui();

    static const clap_plugin_gui_t* extension();

    bool isApiSupported (const char* api, bool floating) const;
    bool create (const char* api, bool floating);
    void destroy();
    bool getSize (uint32_t* width, uint32_t* height) const;
    bool canResize() const;
    bool getResizeHints (clap_gui_resize_hints_t* hints) const;
    bool adjustSize (uint32_t* width, uint32_t* height) const;
    bool setSize (uint32_t width, uint32_t height);
    bool setParent (const clap_window_t* window);
    bool show();
    bool hide();

private:
    struct Editor;
    juce::AudioProcessor& processor;
    const clap_host_t* host;
    std::unique_ptr<Editor> editor;
};

// The GUI of a plug-in made by this wrapper (defined by the wrapper); null without one.
ClapGui* clapGuiOf (const clap_plugin_t* plugin);

} // namespace tq::clapwrapper
