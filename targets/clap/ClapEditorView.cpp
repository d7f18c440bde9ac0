#include "targets/clap/ClapEditorView.h"

#include <cmath>
#include <cstring>

namespace orvane::clap
{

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

    editor->setVisible (false); // until the host shows it
    editor->addComponentListener (this);
    return true;
}

void ClapEditorView::destroy()
{
    if (editor == nullptr)
        return;

    editor->removeComponentListener (this);
    editor.reset();
}

bool ClapEditorView::getSize (uint32_t& width, uint32_t& height) const
{
    if (editor == nullptr)
        return false;
    width = static_cast<uint32_t> (editor->getWidth());
    height = static_cast<uint32_t> (editor->getHeight());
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

    auto bounds = juce::Rectangle<int> (static_cast<int> (width), static_cast<int> (height));
    if (auto* limits = editor->getConstrainer())
    {
        const auto current = editor->getLocalBounds();
        limits->checkBounds (bounds, current, { 0, 0, 1 << 16, 1 << 16 }, false, false, true, true);
    }
    width = static_cast<uint32_t> (bounds.getWidth());
    height = static_cast<uint32_t> (bounds.getHeight());
    return true;
}

bool ClapEditorView::setSize (uint32_t width, uint32_t height)
{
    if (editor == nullptr)
        return false;

    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    editor->setSize (static_cast<int> (width), static_cast<int> (height));
    return true;
}

bool ClapEditorView::setParent (const clap_window_t& window)
{
    if (editor == nullptr || window.api == nullptr || std::strcmp (window.api, kClapWindowApiX11) != 0 ||
        window.x11 == 0)
        return false;

    // The window is mapped only while the host has it shown (show and hide).
    editor->addToDesktop (0, reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (window.x11)));
    return true;
}

bool ClapEditorView::show()
{
    if (editor == nullptr)
        return false;
    editor->setVisible (true);
    return true;
}

bool ClapEditorView::hide()
{
    if (editor == nullptr)
        return false;
    editor->setVisible (false);
    return true;
}

void ClapEditorView::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // A size the editor chose itself (its resize corner, a reset): the host's window follows.
    if (!wasResized || resizingForHost || hostGui == nullptr || hostGui->request_resize == nullptr)
        return;
    hostGui->request_resize (&host, static_cast<uint32_t> (component.getWidth()),
                             static_cast<uint32_t> (component.getHeight()));
}

} // namespace orvane::clap
