#include "targets/clap/ClapEditorView.h"

#include <cmath>
#include <cstring>

namespace orvane::clap
{

/** The window the host's window holds: the editor at the host's scale, on black where a rounded
    size leaves a pixel uncovered. */
class ClapEditorView::ScaledWindow final : public juce::Component
{
public:
    ScaledWindow() { setOpaque (true); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

ClapEditorView::ClapEditorView (const clap_host_t& owningHost, const clap_host_gui_t* gui)
    : host (owningHost)
    , hostGui (gui)
{
}

ClapEditorView::~ClapEditorView()
{
    destroy();
}

bool ClapEditorView::isApiSupported (const char* api, bool isFloating) noexcept
{
    return api != nullptr && std::strcmp (api, kClapWindowApiX11) == 0 && !isFloating;
}

bool ClapEditorView::create (juce::AudioProcessor& processor)
{
    if (editor != nullptr || !processor.hasEditor())
        return false;

    editor.reset (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return false;

    window = std::make_unique<ScaledWindow>();
    window->setVisible (false); // until the host shows it
    window->addAndMakeVisible (*editor);
    if (scale != 1.0)
        editor->setScaleFactor (static_cast<float> (scale));
    fitWindowToEditor (false);
    editor->addComponentListener (this);
    return true;
}

void ClapEditorView::destroy()
{
    if (editor == nullptr)
        return;

    editor->removeComponentListener (this);
    editor.reset();
    window.reset();
}

bool ClapEditorView::getSize (uint32_t& width, uint32_t& height) const
{
    if (window == nullptr)
        return false;
    width = static_cast<uint32_t> (window->getWidth());
    height = static_cast<uint32_t> (window->getHeight());
    return true;
}

bool ClapEditorView::canResize() const
{
    return editor != nullptr && editor->isResizable();
}

bool ClapEditorView::getResizeHints (clap_gui_resize_hints_t& hints) const
{
    if (!canResize())
        return false;

    const auto* limits = editor->getConstrainer();
    const auto ratio = limits != nullptr ? limits->getFixedAspectRatio() : 0.0;
    hints.can_resize_horizontally = true;
    hints.can_resize_vertically = true;
    hints.preserve_aspect_ratio = ratio > 0.0;
    constexpr double ratioDenominator = 10000.0;
    hints.aspect_ratio_width =
        ratio > 0.0 ? static_cast<uint32_t> (std::lround (ratio * ratioDenominator)) : 0;
    hints.aspect_ratio_height = ratio > 0.0 ? static_cast<uint32_t> (ratioDenominator) : 0;
    return true;
}

bool ClapEditorView::adjustSize (uint32_t& width, uint32_t& height) const
{
    if (!canResize())
        return false;

    const auto size = fromPixels ({ static_cast<int> (width), static_cast<int> (height) });
    auto bounds = juce::Rectangle<int> (size.x, size.y);
    if (auto* limits = editor->getConstrainer())
    {
        const auto current = editor->getLocalBounds();
        limits->checkBounds (bounds, current, { 0, 0, 1 << 16, 1 << 16 }, false, false, true, true);
    }
    const auto pixels = toPixels ({ bounds.getWidth(), bounds.getHeight() });
    width = static_cast<uint32_t> (pixels.x);
    height = static_cast<uint32_t> (pixels.y);
    return true;
}

bool ClapEditorView::setSize (uint32_t width, uint32_t height)
{
    if (editor == nullptr)
        return false;

    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    const juce::Point<int> pixels (static_cast<int> (width), static_cast<int> (height));

    // An editor that already covers these pixels keeps its size: converting a size to pixels and
    // back can move it by one, and the host would be asked to follow that change in turn.
    if (toPixels ({ editor->getWidth(), editor->getHeight() }) != pixels)
    {
        const auto size = fromPixels (pixels);
        editor->setSize (size.x, size.y);
    }
    window->setSize (pixels.x, pixels.y);
    return true;
}

bool ClapEditorView::setScale (double newScale)
{
    if (!(newScale >= minimumScale && newScale <= maximumScale)) // NaN fails both
        return false;

    scale = newScale;
    if (editor != nullptr)
    {
        editor->setScaleFactor (static_cast<float> (scale));
        // Before set_parent the host reads the new size itself; a window already in place asks.
        fitWindowToEditor (window->isOnDesktop());
    }
    return true;
}

bool ClapEditorView::setParent (const clap_window_t& parent)
{
    if (editor == nullptr || parent.api == nullptr || std::strcmp (parent.api, kClapWindowApiX11) != 0 ||
        parent.x11 == 0)
        return false;

    // The window is mapped only while the host has it shown (show and hide).
    window->addToDesktop (0, reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (parent.x11)));
    return true;
}

bool ClapEditorView::show()
{
    if (window == nullptr)
        return false;
    window->setVisible (true);
    return true;
}

bool ClapEditorView::hide()
{
    if (window == nullptr)
        return false;
    window->setVisible (false);
    return true;
}

void ClapEditorView::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // A size the editor chose itself (its resize corner, a reset): the host's window follows.
    if (wasResized && !resizingForHost)
        fitWindowToEditor (true);
}

juce::Point<int> ClapEditorView::toPixels (juce::Point<int> size) const noexcept
{
    return { juce::roundToInt (size.x * scale), juce::roundToInt (size.y * scale) };
}

juce::Point<int> ClapEditorView::fromPixels (juce::Point<int> pixels) const noexcept
{
    return { juce::roundToInt (pixels.x / scale), juce::roundToInt (pixels.y / scale) };
}

void ClapEditorView::fitWindowToEditor (bool askHost)
{
    const auto pixels = toPixels ({ editor->getWidth(), editor->getHeight() });
    if (pixels == juce::Point<int> (window->getWidth(), window->getHeight()))
        return;

    window->setSize (pixels.x, pixels.y);
    if (askHost && hostGui != nullptr && hostGui->request_resize != nullptr)
        hostGui->request_resize (&host, static_cast<uint32_t> (pixels.x), static_cast<uint32_t> (pixels.y));
}

} // namespace orvane::clap
