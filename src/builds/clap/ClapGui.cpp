/*
 * Embeds a JUCE editor in a window owned by a CLAP host. Host calls enter through the function
 * table at the end, whose entries look up the instance's ClapGui. create builds the Editor holder
 * that the later calls need, setParent hangs its component into the host's X11 window, and show
 * and hide switch its visibility. Size travels both ways: setSize applies the host's size under
 * the settingFromHost flag, while a resize that starts in the editor goes out through
 * request_resize.
 */
#include "builds/clap/ClapGui.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstring>

namespace tq::clapwrapper
{

// The editor and the listener that forwards its own size changes to the host.
struct ClapGui::Editor : private juce::ComponentListener
{
    Editor (juce::AudioProcessorEditor* e, const clap_host_t* h) : editor (e), host (h)
    {
        hostGui = static_cast<const clap_host_gui_t*> (host->get_extension (host, CLAP_EXT_GUI));
        editor->addComponentListener (this);
    }

    ~Editor() override
    {
        // The listener comes off and the processor is told first, while the component still
        // exists; the unique_ptr deletes it after this body. Without editorBeingDeleted the
        // processor would keep the old pointer as its active editor and hand it out at the next
        // create.
        if (editor != nullptr)
        {
            editor->removeComponentListener (this);
            editor->processor.editorBeingDeleted (editor.get());
        }
    }

    void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
    {
        // JUCE calls this from inside setSize, so the flag is still set when the host's own resize
        // arrives here. Without that test each host resize would be echoed back as a new request.
        if (! wasResized || settingFromHost || hostGui == nullptr || hostGui->request_resize == nullptr)
            return;
        hostGui->request_resize (host, static_cast<uint32_t> (c.getWidth()), static_cast<uint32_t> (c.getHeight()));
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const clap_host_t* host;
    const clap_host_gui_t* hostGui = nullptr;
    bool settingFromHost = false;
    bool parented = false;
};

namespace
{

bool isX11 (const char* api)
{
    return api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0;
}

} // namespace

ClapGui::ClapGui (juce::AudioProcessor& p, const clap_host_t* h) : processor (p), host (h)
{
}

ClapGui::~ClapGui()
{
    destroy();
}

bool ClapGui::isApiSupported (const char* api, bool floating) const
{
    return isX11 (api) && ! floating && processor.hasEditor();
}

bool ClapGui::create (const char* api, bool floating)
{
    // A second create without a destroy in between fails and leaves the present editor alone.
    if (! isApiSupported (api, floating) || editor != nullptr)
        return false;
    auto* e = processor.createEditorIfNeeded();
    if (e == nullptr)
        return false;
    // The holder takes ownership of the editor; the processor keeps a plain pointer until
    // editorBeingDeleted.
    editor = std::make_unique<Editor> (e, host);
    return true;
}

void ClapGui::destroy()
{
    editor.reset();
}

bool ClapGui::getSize (uint32_t* width, uint32_t* height) const
{
    if (editor == nullptr || width == nullptr || height == nullptr)
        return false;
    *width = static_cast<uint32_t> (editor->editor->getWidth());
    *height = static_cast<uint32_t> (editor->editor->getHeight());
    return true;
}

bool ClapGui::canResize() const
{
    return editor != nullptr && editor->editor->isResizable();
}

bool ClapGui::getResizeHints (clap_gui_resize_hints_t* hints) const
{
    if (editor == nullptr || hints == nullptr)
        return false;
    hints->can_resize_horizontally = canResize();
    hints->can_resize_vertically = canResize();
    hints->preserve_aspect_ratio = false;
    // With no aspect ratio to preserve, the two ratio fields carry no meaning.
    hints->aspect_ratio_width = 0;
    hints->aspect_ratio_height = 0;
    return true;
}

bool ClapGui::adjustSize (uint32_t* width, uint32_t* height) const
{
    if (editor == nullptr || width == nullptr || height == nullptr)
        return false;
    auto* constrainer = editor->editor->getConstrainer();
    // An editor without a constrainer takes the size as it was asked.
    if (constrainer == nullptr)
        return true;
    // The cap of 1048576 comes before the cast, so a huge unsigned size cannot turn negative as an
    // int. With limits 400 to 1200, 4000000000 becomes 1048576 and then 1200, and 100 becomes 400.
    // The inner max keeps the range valid for std::clamp if the upper limit lies below the lower
    // one.
    const auto clampTo = [] (uint32_t v, int lo, int hi)
    {
        return static_cast<uint32_t> (std::clamp (static_cast<int> (std::min<uint32_t> (v, 1u << 20)), lo, std::max (lo, hi)));
    };
    *width = clampTo (*width, constrainer->getMinimumWidth(), constrainer->getMaximumWidth());
    *height = clampTo (*height, constrainer->getMinimumHeight(), constrainer->getMaximumHeight());
    return true;
}

bool ClapGui::setSize (uint32_t width, uint32_t height)
{
    if (editor == nullptr)
        return false;
    // Works on the local copies, so the editor may end up at another size than the host passed.
    adjustSize (&width, &height);
    editor->settingFromHost = true;
    editor->editor->setSize (static_cast<int> (width), static_cast<int> (height));
    editor->settingFromHost = false;
    return true;
}

bool ClapGui::setParent (const clap_window_t* window)
{
    if (editor == nullptr || window == nullptr || ! isX11 (window->api) || window->x11 == 0)
        return false;
    auto& e = *editor->editor;
    // Set before the native window exists, because changing it afterwards makes JUCE build that
    // window again. The X11 id is a number that addToDesktop expects in pointer form, and the
    // position is relative to the host's window.
    e.setOpaque (true);
    e.addToDesktop (0, reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (window->x11)));
    e.setTopLeftPosition (0, 0);
    editor->parented = true;
    return true;
}

bool ClapGui::show()
{
    if (editor == nullptr)
        return false;
    editor->editor->setVisible (true);
    return true;
}

bool ClapGui::hide()
{
    if (editor == nullptr)
        return false;
    editor->editor->setVisible (false);
    return true;
}

// ---- the C table --------------------------------------------------------------------------

namespace
{

ClapGui* guiOf (const clap_plugin_t* plugin)
{
    // clapGuiOf reads through its argument, so null has to be caught here.
    return plugin != nullptr ? clapGuiOf (plugin) : nullptr;
}

} // namespace

const clap_plugin_gui_t* ClapGui::extension()
{
    // One table serves all instances, so the lambdas capture nothing and find their object through
    // the plugin pointer. The entries are positional and must keep the field order of
    // clap_plugin_gui_t.
    static const clap_plugin_gui_t ext {
        [] (const clap_plugin_t* p, const char* api, bool floating)
        { auto* g = guiOf (p); return g != nullptr && g->isApiSupported (api, floating); },
        [] (const clap_plugin_t*, const char** api, bool* floating)
        {
            if (api == nullptr || floating == nullptr)
                return false;
            *api = CLAP_WINDOW_API_X11;
            *floating = false;
            return true;
        },
        [] (const clap_plugin_t* p, const char* api, bool floating) { auto* g = guiOf (p); return g != nullptr && g->create (api, floating); },
        [] (const clap_plugin_t* p) { if (auto* g = guiOf (p)) g->destroy(); },
        [] (const clap_plugin_t*, double) { return false; },  // the editor follows the UI scale setting
        [] (const clap_plugin_t* p, uint32_t* w, uint32_t* h) { auto* g = guiOf (p); return g != nullptr && g->getSize (w, h); },
        [] (const clap_plugin_t* p) { auto* g = guiOf (p); return g != nullptr && g->canResize(); },
        [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints) { auto* g = guiOf (p); return g != nullptr && g->getResizeHints (hints); },
        [] (const clap_plugin_t* p, uint32_t* w, uint32_t* h) { auto* g = guiOf (p); return g != nullptr && g->adjustSize (w, h); },
        [] (const clap_plugin_t* p, uint32_t w, uint32_t h) { auto* g = guiOf (p); return g != nullptr && g->setSize (w, h); },
        [] (const clap_plugin_t* p, const clap_window_t* window) { auto* g = guiOf (p); return g != nullptr && g->setParent (window); },
        [] (const clap_plugin_t*, const clap_window_t*) { return false; },  // embedded only
        [] (const clap_plugin_t*, const char*) {},
        [] (const clap_plugin_t* p) { auto* g = guiOf (p); return g != nullptr && g->show(); },
        [] (const clap_plugin_t* p) { auto* g = guiOf (p); return g != nullptr && g->hide(); },
    };
    return &ext;
}

} // namespace tq::clapwrapper
