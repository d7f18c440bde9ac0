#include "targets/clap/ClapEditorView.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace orvane::clap
{

namespace
{

/** The host pixels the editor covers with a size of @p units at @p scale: its bounds under the
    scale transform, rounded as JUCE sizes the window of a transformed component. */
juce::Rectangle<int> toPixels (juce::Rectangle<int> units, double scale)
{
    return units.transformedBy (juce::AffineTransform::scale (static_cast<float> (scale)));
}

/** The editor size JUCE gives back for a window of @p pixels at @p scale, as it does when the
    window reports its size. */
juce::Rectangle<int> toUnitsAsJuceDoes (juce::Rectangle<int> pixels, double scale)
{
    return pixels.transformedBy (juce::AffineTransform::scale (static_cast<float> (scale)).inverted());
}

/** The editor size for a window of @p width x @p height host pixels at @p scale.

    At a fractional scale not every pixel size is the image of an editor size, and JUCE rounds both
    ways up: an editor size whose window JUCE would read back as a larger editor would grow by a unit
    after each round trip, and ask the host to follow each time. So, per side, the size is one that
    comes back unchanged, with a window of exactly the asked pixels when there is one, else the
    nearest. */
juce::Rectangle<int> toUnits (uint32_t width, uint32_t height, double scale)
{
    const auto fit = [scale] (uint32_t pixels, bool horizontal)
    {
        const auto side = [horizontal] (juce::Rectangle<int> r)
        { return horizontal ? r.getWidth() : r.getHeight(); };
        const auto make = [horizontal] (int length)
        { return horizontal ? juce::Rectangle<int> (length, 1) : juce::Rectangle<int> (1, length); };

        const auto exact = static_cast<int> (std::floor (static_cast<double> (pixels) / scale));
        auto best = juce::jmax (1, exact);
        auto bestError = std::numeric_limits<int64_t>::max();
        for (auto units = juce::jmax (1, exact - 1); units <= exact + 2; ++units)
        {
            const auto covered = side (toPixels (make (units), scale));
            if (side (toUnitsAsJuceDoes (make (covered), scale)) != units)
                continue; // would not survive the window's report of its size
            const auto error = std::abs (static_cast<int64_t> (covered) - static_cast<int64_t> (pixels));
            if (error < bestError)
            {
                best = units;
                bestError = error;
            }
        }
        return best;
    };
    return { fit (width, true), fit (height, false) };
}

} // namespace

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
    if (scale != 1.0)
        applyScale();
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

juce::Rectangle<int> ClapEditorView::getPixelBounds() const
{
    return toPixels (editor->getLocalBounds(), scale);
}

bool ClapEditorView::setScale (double newScale)
{
    if (!(newScale >= kMinimumScale && newScale <= kMaximumScale))
        return false;

    scale = newScale;
    if (editor != nullptr)
        applyScale();
    return true;
}

void ClapEditorView::applyScale()
{
    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    editor->setScaleFactor (static_cast<float> (scale));

    // The nearest size whose window keeps its size at this scale (see toUnits).
    const auto pixels = getPixelBounds();
    const auto units = toUnits (static_cast<uint32_t> (pixels.getWidth()),
                                static_cast<uint32_t> (pixels.getHeight()), scale);
    editor->setSize (units.getWidth(), units.getHeight());

    // A transform alone does not resize the window of a component on the desktop.
    if (auto* peer = editor->getPeer())
        peer->updateBounds();
}

bool ClapEditorView::getSize (uint32_t& width, uint32_t& height) const
{
    if (editor == nullptr)
        return false;
    const auto pixels = getPixelBounds();
    width = static_cast<uint32_t> (pixels.getWidth());
    height = static_cast<uint32_t> (pixels.getHeight());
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

    auto bounds = toUnits (width, height, scale);
    if (auto* limits = editor->getConstrainer())
    {
        const auto current = editor->getLocalBounds();
        limits->checkBounds (bounds, current, { 0, 0, 1 << 16, 1 << 16 }, false, false, true, true);
    }
    // The constrained size, moved to the nearest one that survives JUCE's rounding (see toUnits).
    const auto constrained = toPixels (bounds, scale);
    const auto pixels = toPixels (toUnits (static_cast<uint32_t> (constrained.getWidth()),
                                           static_cast<uint32_t> (constrained.getHeight()), scale),
                                  scale);
    width = static_cast<uint32_t> (pixels.getWidth());
    height = static_cast<uint32_t> (pixels.getHeight());
    return true;
}

bool ClapEditorView::setSize (uint32_t width, uint32_t height)
{
    if (editor == nullptr)
        return false;

    const auto units = toUnits (width, height, scale);
    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    editor->setSize (units.getWidth(), units.getHeight());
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
    // A size the editor chose itself (its resize corner, its size menu, a reset): the host's window
    // follows, in its pixels.
    juce::ignoreUnused (component);
    if (!wasResized || resizingForHost || hostGui == nullptr || hostGui->request_resize == nullptr)
        return;
    const auto pixels = getPixelBounds();
    hostGui->request_resize (&host, static_cast<uint32_t> (pixels.getWidth()),
                             static_cast<uint32_t> (pixels.getHeight()));
}

} // namespace orvane::clap
