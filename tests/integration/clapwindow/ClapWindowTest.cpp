// The built Orvane.clap's window in a host's X11 window, through the test host: it becomes a child
// of the host's window, is shown and hidden as the host says, measures itself in the host's pixels,
// asks the host to follow when it resizes itself, and draws in a host that runs it through timers
// only (and is not offered to a host that cannot run it at all).
//
// These tests send real pointer input to the display, so the suite runs them alone.

#include "targets/clap/host/ClapPluginFormat.h"
#include "tests/integration/clapwindow/X11HostWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

using namespace orvane::clap;
using orvane::host::ClapHostedParameter;
using orvane::host::ClapPluginFormat;
using orvane::host::ClapPluginInstance;
using orvane::test::X11HostWindow;

constexpr const char* kOrvaneId = "com.Zentrova.Orvane";
constexpr uint32_t kDesignWidth = 633;
constexpr uint32_t kDesignHeight = 680;
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

std::unique_ptr<ClapPluginInstance> loadOrvane (const ClapPluginInstance::HostOptions& options = {})
{
    juce::String error;
    auto instance = ClapPluginFormat::createInstanceFromFile (juce::File (ORVANE_CLAP_LIBRARY), kOrvaneId,
                                                              48000.0, 256, error, options);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

const clap_plugin_gui_t* guiOf (const ClapPluginInstance& instance)
{
    return static_cast<const clap_plugin_gui_t*> (instance.getPluginExtension (kClapExtGui));
}

/** Runs the host's main loop for @p milliseconds, with audio blocks going through as in a session. */
void runHostLoop (ClapPluginInstance& instance, int milliseconds)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
    {
        instance.runMainThreadTasks (10);
        buffer.clear();
        instance.processBlock (buffer, midi);
    }
}

/** The editor's window: the one window the plug-in put into the host's window. */
unsigned long findEditorWindow (const X11HostWindow& host)
{
    const auto children = host.getChildren();
    EXPECT_EQ (children.size(), 1u);
    return children.empty() ? 0ul : children.front();
}

/** Opens the gui in @p host's window and shows it; returns the editor's window. */
unsigned long openEditor (const ClapPluginInstance& instance, const clap_plugin_gui_t& gui,
                          const X11HostWindow& host)
{
    const auto* plugin = instance.getClapPlugin();
    EXPECT_TRUE (gui.create (plugin, kClapWindowApiX11, false));
    clap_window_t window{};
    window.api = kClapWindowApiX11;
    window.x11 = host.getId();
    EXPECT_TRUE (gui.set_parent (plugin, &window));
    EXPECT_TRUE (gui.show (plugin));
    return findEditorWindow (host);
}

struct Size
{
    uint32_t width, height;
    bool operator== (const Size& other) const { return width == other.width && height == other.height; }
};

std::ostream& operator<< (std::ostream& stream, const Size& size)
{
    return stream << size.width << " x " << size.height;
}

Size sizeOf (const ClapPluginInstance& instance, const clap_plugin_gui_t& gui)
{
    Size size{ 0, 0 };
    EXPECT_TRUE (gui.get_size (instance.getClapPlugin(), &size.width, &size.height));
    return size;
}

Size sizeOf (const X11HostWindow::State& state)
{
    return { static_cast<uint32_t> (state.width), static_cast<uint32_t> (state.height) };
}

/** Orvane loaded in a host that offers everything, and the host's window to embed its gui in. */
class EmbeddedWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (host.isOpen());
        instance = loadOrvane();
        ASSERT_NE (instance, nullptr);
        gui = guiOf (*instance);
        ASSERT_NE (gui, nullptr);
        plugin = instance->getClapPlugin();
    }

    /** Sizes the created gui to @p size (whatever size an earlier session saved), embeds it in the
        host's window and shows it; returns the editor's window. */
    unsigned long embedAt (const Size& size)
    {
        EXPECT_TRUE (gui->set_size (plugin, size.width, size.height));
        clap_window_t window{};
        window.api = kClapWindowApiX11;
        window.x11 = host.getId();
        EXPECT_TRUE (gui->set_parent (plugin, &window));
        EXPECT_TRUE (gui->show (plugin));
        return findEditorWindow (host);
    }

    /** Runs the host's loop until the editor's window is shown (mapped) or hidden, as @p mapped
        says; false if it still is not after five seconds. */
    bool waitUntilMapped (unsigned long editor, bool mapped)
    {
        for (int waited = 0; waited < 5000; waited += 20)
        {
            if (host.describe (editor).mapped == mapped)
                return true;
            runHostLoop (*instance, 20);
        }
        return host.describe (editor).mapped == mapped;
    }

    /** Where the resize corner of a window of @p size is grabbed. */
    static X11HostWindow::Point cornerOf (const Size& size)
    {
        constexpr int inset = 6;
        return { static_cast<int> (size.width) - inset, static_cast<int> (size.height) - inset };
    }

    /** Drags the resize corner of a window of @p size up and to the left. */
    void dragCornerInwards (const Size& size)
    {
        const auto start = cornerOf (size);
        std::vector<X11HostWindow::Point> path;
        for (int step = 1; step <= 10; ++step)
            path.push_back ({ start.x - step * 15, start.y - step * 15 });
        host.drag (start, path);
    }

    /** Drags the corner of the editor's window (of @p size) inwards: the host is asked for a smaller
        size, the one the window then has, which is returned. */
    Size dragCornerAndCheckTheRequest (unsigned long editor, const Size& size)
    {
        dragCornerInwards (size);
        runHostLoop (*instance, 300);

        const auto requests = instance->takeResizeRequests();
        EXPECT_FALSE (requests.empty()) << "dragging the corner asks the host to resize";
        if (requests.empty())
            return size;
        const Size dragged{ requests.back().width, requests.back().height };
        EXPECT_LT (dragged.width, size.width);
        EXPECT_EQ (dragged, sizeOf (*instance, *gui));
        EXPECT_EQ (dragged, sizeOf (host.describe (editor))) << "asked for the size the window has";
        return dragged;
    }

    X11HostWindow host{ kScreenWidth, kScreenHeight };
    std::unique_ptr<ClapPluginInstance> instance;
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_t* plugin = nullptr;
};

/** EmbeddedWindowTest with a parameter. */
template <typename Parameter>
class EmbeddedWindowTestWith : public EmbeddedWindowTest, public ::testing::WithParamInterface<Parameter>
{
};

//==============================================================================
TEST_F (EmbeddedWindowTest, TheEditorIsAChildOfTheHostsWindowAndIsShownOnlyWhileTheHostShowsIt)
{
    ASSERT_TRUE (gui->create (plugin, kClapWindowApiX11, false));
    EXPECT_TRUE (host.getChildren().empty()) << "nothing is embedded before set_parent";

    clap_window_t window{};
    window.api = kClapWindowApiX11;
    window.x11 = host.getId();
    ASSERT_TRUE (gui->set_parent (plugin, &window));
    runHostLoop (*instance, 200);

    const auto editor = findEditorWindow (host);
    auto state = host.describe (editor);
    ASSERT_TRUE (state.exists);
    EXPECT_EQ (sizeOf (state), sizeOf (*instance, *gui));
    EXPECT_FALSE (state.mapped) << "hidden until the host calls show";

    ASSERT_TRUE (gui->show (plugin));
    EXPECT_TRUE (waitUntilMapped (editor, true));

    ASSERT_TRUE (gui->hide (plugin));
    EXPECT_TRUE (waitUntilMapped (editor, false));
    EXPECT_TRUE (host.describe (editor).exists);

    ASSERT_TRUE (gui->show (plugin));
    EXPECT_TRUE (waitUntilMapped (editor, true));

    gui->destroy (plugin);
    EXPECT_TRUE (host.getChildren().empty()) << "destroy takes the window away";
}

//==============================================================================
TEST_F (EmbeddedWindowTest, SizesAreTheHostsPixels)
{
    const auto editor = openEditor (*instance, *gui, host);
    runHostLoop (*instance, 200);

    const Size expected{ kDesignWidth, kDesignHeight };
    ASSERT_TRUE (gui->set_size (plugin, expected.width, expected.height));
    runHostLoop (*instance, 200);
    EXPECT_EQ (sizeOf (*instance, *gui), expected);
    EXPECT_EQ (sizeOf (host.describe (editor)), expected) << "the window is as large as reported";
    EXPECT_TRUE (instance->takeResizeRequests().empty()) << "a size the host set is not asked back";

    // The host drags its window to a new size: adjust_size, then set_size.
    Size proposed{ static_cast<uint32_t> (std::lround (expected.width * 0.8)), expected.height };
    ASSERT_TRUE (gui->adjust_size (plugin, &proposed.width, &proposed.height));
    EXPECT_NEAR (static_cast<double> (proposed.width) / proposed.height,
                 static_cast<double> (kDesignWidth) / kDesignHeight, 0.01);
    ASSERT_TRUE (gui->set_size (plugin, proposed.width, proposed.height));
    runHostLoop (*instance, 200);
    EXPECT_EQ (sizeOf (*instance, *gui), proposed);
    EXPECT_EQ (sizeOf (host.describe (editor)), proposed);
    EXPECT_TRUE (instance->takeResizeRequests().empty()) << "a size the host set is not asked back";

    gui->destroy (plugin);
}

//==============================================================================
TEST_F (EmbeddedWindowTest, ResizingFromInsideAsksTheHostToFollowInItsPixels)
{
    ASSERT_TRUE (gui->create (plugin, kClapWindowApiX11, false));
    const Size design{ kDesignWidth, kDesignHeight };
    const auto editor = embedAt (design);
    runHostLoop (*instance, 300);
    instance->takeResizeRequests();

    dragCornerAndCheckTheRequest (editor, design);

    // A double click on the corner resets the window to the design size.
    host.doubleClick (cornerOf (sizeOf (*instance, *gui)));
    runHostLoop (*instance, 500);
    const auto requests = instance->takeResizeRequests();
    ASSERT_FALSE (requests.empty()) << "the reset asks the host to resize";
    EXPECT_EQ ((Size{ requests.back().width, requests.back().height }), design);
    EXPECT_EQ (sizeOf (host.describe (editor)), design) << "asked for the size the window has";

    gui->destroy (plugin);
}

//==============================================================================
TEST_F (EmbeddedWindowTest, TheHostsScaleEnlargesTheWindowAndItsCornerWorksInThePixels)
{
    constexpr double hostScale = 1.5;
    ASSERT_TRUE (gui->create (plugin, kClapWindowApiX11, false));
    for (const auto refused : { 0.0, -1.0, std::nan ("") })
        EXPECT_FALSE (gui->set_scale (plugin, refused)) << refused;
    ASSERT_TRUE (gui->set_scale (plugin, hostScale));

    // The design size, in the host's pixels at its scale.
    const Size design{ static_cast<uint32_t> (std::lround (kDesignWidth * hostScale)),
                       static_cast<uint32_t> (std::lround (kDesignHeight * hostScale)) };
    const auto editor = embedAt (design);
    runHostLoop (*instance, 1000);
    EXPECT_TRUE (instance->takeResizeRequests().empty()) << "a size the host set is not asked back";
    EXPECT_EQ (sizeOf (*instance, *gui), design);
    ASSERT_EQ (sizeOf (host.describe (editor)), design);

    // The picture fills the enlarged window: beyond what an unscaled editor would cover, the
    // window is drawn, not left to its black background.
    const auto pixels = host.capture (editor);
    ASSERT_EQ (pixels.size(), static_cast<size_t> (design.width) * design.height);
    std::vector<uint32_t> outside;
    for (uint32_t y = 0; y < design.height; ++y)
        for (uint32_t x = 0; x < design.width; ++x)
            if (x >= kDesignWidth || y >= kDesignHeight)
                outside.push_back (pixels[y * design.width + x]);
    const auto black = std::count_if (outside.begin(), outside.end(),
                                      [] (uint32_t pixel) { return (pixel & 0xffffffu) == 0u; });
    EXPECT_LT (static_cast<double> (black), 0.1 * static_cast<double> (outside.size()));
    EXPECT_GT (orvane::test::countColours (outside), 64u);

    // The host proposes sizes in its pixels, at the editor's proportions.
    Size proposed{ static_cast<uint32_t> (std::lround (design.width * 0.8)),
                   static_cast<uint32_t> (std::lround (design.height * 0.79)) };
    ASSERT_TRUE (gui->adjust_size (plugin, &proposed.width, &proposed.height));
    EXPECT_NEAR (static_cast<double> (proposed.width) / proposed.height,
                 static_cast<double> (kDesignWidth) / kDesignHeight, 0.01);
    EXPECT_NEAR (static_cast<double> (proposed.height), design.height * 0.8, design.height * 0.02);
    // The smallest size the editor takes, in the host's pixels.
    Size tiny{ 10, 10 };
    ASSERT_TRUE (gui->adjust_size (plugin, &tiny.width, &tiny.height));
    EXPECT_NEAR (static_cast<double> (tiny.width), design.width / 2.0, 1.0);

    // The resize corner, found and dragged in the host's pixels.
    const auto dragged = dragCornerAndCheckTheRequest (editor, design);

    // The host follows with the size asked for, again and again: nothing moves, nothing is asked.
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE (gui->set_size (plugin, dragged.width, dragged.height));
        runHostLoop (*instance, 100);
        EXPECT_EQ (sizeOf (*instance, *gui), dragged) << "round " << round;
        EXPECT_TRUE (instance->takeResizeRequests().empty()) << "round " << round;
    }

    // A double click on the corner resets to the design size at the host's scale.
    host.doubleClick (cornerOf (dragged));
    runHostLoop (*instance, 500);
    const auto requests = instance->takeResizeRequests();
    ASSERT_FALSE (requests.empty()) << "the reset asks the host to resize";
    EXPECT_EQ ((Size{ requests.back().width, requests.back().height }), design);
    EXPECT_EQ (sizeOf (host.describe (editor)), design);

    gui->destroy (plugin);
}

//==============================================================================
/** A scale a host sets, named for the test's name. */
struct HostScale
{
    const char* name;
    double scale;
};

std::ostream& operator<< (std::ostream& stream, const HostScale& hostScale)
{
    return stream << hostScale.name;
}

std::string nameOf (const ::testing::TestParamInfo<HostScale>& info)
{
    return info.param.name;
}

/** The largest width or height of a window X11 takes: 16 bits, and JUCE places windows in signed
    16-bit coordinates. */
constexpr uint32_t kLargestX11Size = 32767;

using RefusedScaleTest = EmbeddedWindowTestWith<HostScale>;

TEST_P (RefusedScaleTest, IsRefusedAndTheSizeStays)
{
    constexpr double accepted = 1.5;
    ASSERT_TRUE (gui->create (plugin, kClapWindowApiX11, false));
    ASSERT_TRUE (gui->set_scale (plugin, accepted));
    const auto before = sizeOf (*instance, *gui);
    Size smallest{ 1, 1 };
    ASSERT_TRUE (gui->adjust_size (plugin, &smallest.width, &smallest.height));

    EXPECT_FALSE (gui->set_scale (plugin, GetParam().scale));
    EXPECT_EQ (sizeOf (*instance, *gui), before);
    Size smallestAfter{ 1, 1 };
    ASSERT_TRUE (gui->adjust_size (plugin, &smallestAfter.width, &smallestAfter.height));
    EXPECT_EQ (smallestAfter, smallest) << "the host's pixels are still those of the accepted scale";

    const auto editor = embedAt (before);
    runHostLoop (*instance, 200);
    EXPECT_EQ (sizeOf (host.describe (editor)), before);

    // A scale a display uses is still taken, and the window grows with it.
    constexpr double larger = 2.0;
    ASSERT_TRUE (gui->set_scale (plugin, larger));
    const auto unscaled = [&] (uint32_t pixels) { return std::lround (pixels / accepted); };
    const Size enlarged{ static_cast<uint32_t> (std::lround (unscaled (before.width) * larger)),
                         static_cast<uint32_t> (std::lround (unscaled (before.height) * larger)) };
    EXPECT_EQ (sizeOf (*instance, *gui), enlarged);
    runHostLoop (*instance, 200);
    EXPECT_EQ (sizeOf (host.describe (editor)), enlarged);

    gui->destroy (plugin);
}

INSTANTIATE_TEST_SUITE_P (NoDisplayUsesIt, RefusedScaleTest,
                          ::testing::Values (HostScale{ "Tiny", 1e-40 }, HostScale{ "OneHundredth", 0.01 },
                                             HostScale{ "Thousand", 1000.0 }, HostScale{ "TenMillion", 1e7 },
                                             HostScale{ "NaN", std::nan ("") }),
                          nameOf);

TEST_F (EmbeddedWindowTest, TheScalesAtTheEdgesOfTheRangeGiveSizesX11Holds)
{
    // The smallest and the largest size the editor takes, in the host's pixels at each scale.
    const auto fits = [] (const Size& size)
    {
        return size.width >= 1 && size.height >= 1 && size.width <= kLargestX11Size &&
               size.height <= kLargestX11Size;
    };
    ASSERT_TRUE (gui->create (plugin, kClapWindowApiX11, false));
    for (const auto& [edge, beyond] : { std::pair{ 0.25, 0.24 }, std::pair{ 8.0, 8.5 } })
    {
        SCOPED_TRACE (edge);
        ASSERT_TRUE (gui->set_scale (plugin, edge));
        EXPECT_TRUE (fits (sizeOf (*instance, *gui))) << sizeOf (*instance, *gui);
        for (const auto& proposed : { Size{ 1, 1 }, Size{ 0xffffu, 0xffffu } })
        {
            SCOPED_TRACE (::testing::PrintToString (proposed));
            auto adjusted = proposed;
            ASSERT_TRUE (gui->adjust_size (plugin, &adjusted.width, &adjusted.height));
            EXPECT_TRUE (fits (adjusted)) << adjusted;
            ASSERT_TRUE (gui->set_size (plugin, adjusted.width, adjusted.height));
            EXPECT_EQ (sizeOf (*instance, *gui), adjusted);
        }

        const auto size = sizeOf (*instance, *gui);
        EXPECT_FALSE (gui->set_scale (plugin, beyond)) << "just beyond the range";
        EXPECT_EQ (sizeOf (*instance, *gui), size);
    }

    gui->destroy (plugin);
}

using ReopenedWindowTest = EmbeddedWindowTestWith<HostScale>;

TEST_P (ReopenedWindowTest, ComesBackAtTheSizeItWasClosedAt)
{
    const auto scale = GetParam().scale;

    // Sizes the host proposes, unscaled: the smallest and the largest; ones the editor keeps its
    // proportions from by the width (353 x 379) or by the height (300 x 354 becomes 330 x 354).
    const Size proposals[] = { { 1, 1 },      { 300, 354 },   { 353, 379 },   { 500, 600 },  { 633, 680 },
                               { 949, 1019 }, { 1001, 1075 }, { 1265, 1359 }, { 5000, 5000 } };
    for (const auto& proposal : proposals)
    {
        SCOPED_TRACE (::testing::PrintToString (proposal));
        ASSERT_TRUE (gui->create (plugin, kClapWindowApiX11, false));
        ASSERT_TRUE (gui->set_scale (plugin, scale));
        Size size{ static_cast<uint32_t> (std::lround (proposal.width * scale)),
                   static_cast<uint32_t> (std::lround (proposal.height * scale)) };
        ASSERT_TRUE (gui->adjust_size (plugin, &size.width, &size.height));
        ASSERT_TRUE (gui->set_size (plugin, size.width, size.height));
        ASSERT_EQ (sizeOf (*instance, *gui), size);
        gui->destroy (plugin);

        ASSERT_TRUE (gui->create (plugin, kClapWindowApiX11, false));
        ASSERT_TRUE (gui->set_scale (plugin, scale));
        EXPECT_EQ (sizeOf (*instance, *gui), size) << "reopened";
        gui->destroy (plugin);
    }
}

INSTANTIATE_TEST_SUITE_P (HostScales, ReopenedWindowTest,
                          ::testing::Values (HostScale{ "One", 1.0 }, HostScale{ "OneAndAQuarter", 1.25 },
                                             HostScale{ "OneAndAHalf", 1.5 }, HostScale{ "Two", 2.0 }),
                          nameOf);

//==============================================================================
TEST (ClapWindowTest, AHostWithTimersOnlyGetsAWindowThatDrawsAndFollowsAutomation)
{
    ClapPluginInstance::HostOptions timersOnly;
    timersOnly.offerFileDescriptors = false;
    X11HostWindow host (kScreenWidth, kScreenHeight);
    ASSERT_TRUE (host.isOpen());
    const auto instance = loadOrvane (timersOnly);
    ASSERT_NE (instance, nullptr);
    EXPECT_GE (instance->getTimerCount(), 1u) << "the plug-in runs its messages on a host timer";
    const auto* gui = guiOf (*instance);
    ASSERT_NE (gui, nullptr) << "a host with timers can run the window";

    const auto editor = openEditor (*instance, *gui, host);
    runHostLoop (*instance, 1500);
    const auto before = host.capture (editor);
    ASSERT_FALSE (before.empty());
    EXPECT_GT (orvane::test::countColours (before), 64u) << "the window drew its picture";

    // Automation of every parameter moves the controls that show them.
    for (auto* base : instance->getParameters())
    {
        auto& parameter = *dynamic_cast<ClapHostedParameter*> (base);
        parameter.setValueNotifyingHost (parameter.getValue() < 0.5f ? 1.0f : 0.0f);
    }
    runHostLoop (*instance, 1500);
    const auto after = host.capture (editor);
    EXPECT_GT (orvane::test::countDifferences (before, after), 1000u) << "the window drew the new values";

    gui->destroy (instance->getClapPlugin());
}

TEST (ClapWindowTest, AHostWithNeitherDescriptorsNorTimersIsOfferedNoWindow)
{
    ClapPluginInstance::HostOptions noLoop;
    noLoop.offerFileDescriptors = false;
    noLoop.offerTimers = false;
    const auto instance = loadOrvane (noLoop);
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (guiOf (*instance), nullptr) << "a window nothing would draw is not offered";
}

} // namespace
