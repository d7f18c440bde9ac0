#pragma once

#include "targets/clap/abi/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace orvane::clap
{

/**
    The plug-in's editor as a CLAP gui: made on create, embedded into the host's X11 window on
    set_parent, shown and hidden as the host says, sized by the host or by its own resize corner,
    deleted on destroy.

    Only the embedded X11 form is offered (no floating window). When the user resizes the editor
    from inside, the host is asked to follow (request_resize of the host's gui extension, when
    offered). Main thread only.
*/
class ClapEditorView final : private juce::ComponentListener
{
public:
    /** @p hostGui may be null (the host then cannot be asked to resize). */
    ClapEditorView (const clap_host_t& host, const clap_host_gui_t* hostGui);
    ~ClapEditorView() override;

    ClapEditorView (const ClapEditorView&) = delete;
    ClapEditorView& operator= (const ClapEditorView&) = delete;

    static bool isApiSupported (const char* api, bool isFloating) noexcept;

    /** Makes the processor's editor; false when it has none or one already exists. */
    bool create (juce::AudioProcessor& processor);
    /** Deletes the editor (before the processor goes). */
    void destroy();
    bool exists() const noexcept { return editor != nullptr; }

    bool getSize (uint32_t& width, uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (clap_gui_resize_hints_t& hints) const;
    /** Changes a size the host proposes into the nearest one the editor accepts. */
    bool adjustSize (uint32_t& width, uint32_t& height) const;
    bool setSize (uint32_t width, uint32_t height);
    /** Embeds the editor into the host's window; it stays hidden until show. */
    bool setParent (const clap_window_t& window);
    bool show();
    bool hide();

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    const clap_host_t& host;
    const clap_host_gui_t* hostGui;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool resizingForHost = false;
};

} // namespace orvane::clap
