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

    Sizes given to and taken from the host are the host's pixels. The editor sits in a window of
    its own that the host's window holds; the scale the host sets enlarges the editor inside that
    window, so the editor keeps its own size (and the size it remembers) in unscaled units.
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
    /** The smallest and largest scale the host may set. Displays use scales from about a half to
        four; outside this range a host's scale is a fault, not a display. X11 holds a window's
        width and height in 16 bits (and JUCE places windows in signed 16-bit coordinates, so at
        most 32767 pixels): the largest editor (1266 x 1360, twice its design size) is 10128 x
        10880 pixels at 8, the smallest (316 x 340, half of it) still 79 x 85 at a quarter. */
    static constexpr double minimumScale = 0.25;
    static constexpr double maximumScale = 8.0;

    /** The host's scale for the window (2 is twice as large). False, and the size kept, for a
        scale outside [minimumScale, maximumScale] or not a number. */
    bool setScale (double scale);
    /** Embeds the editor into the host's window; it stays hidden until show. */
    bool setParent (const clap_window_t& parent);
    bool show();
    bool hide();

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

private:
    class ScaledWindow;

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    /** The host's pixels that an editor of @p size covers. */
    juce::Point<int> toPixels (juce::Point<int> size) const noexcept;
    /** The editor size that covers @p pixels of the host's window. */
    juce::Point<int> fromPixels (juce::Point<int> pixels) const noexcept;
    /** Sizes the window around the editor and, unless the host set the size, asks it to follow. */
    void fitWindowToEditor (bool askHost);

    const clap_host_t& host;
    const clap_host_gui_t* hostGui;
    std::unique_ptr<ScaledWindow> window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    double scale = 1.0;
    bool resizingForHost = false;
};

} // namespace orvane::clap
