// What a careless or hostile CLAP host can hand the built Orvane.clap, through the raw plug-in
// table: sample rates that no audio interface runs at (not a number, infinite, far too high or low),
// a block size of 0, and parameter events whose cookie is not one the plug-in gave out (in the
// AddressSanitizer build, UBSan stops the test at a misaligned read).

#include "targets/clap/host/ClapModule.h"

#include "tests/integration/clap/support/ClapAudioBlock.h"
#include "tests/integration/clap/support/ClapInputEventList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

namespace
{

using namespace orvane::clap;
using orvane::host::ClapModule;
using orvane::test::ClapAudioBlock;
using orvane::test::ClapInputEventList;

// The identifier the factory is asked for; create_plugin is given it verbatim.
constexpr const char* kOrvaneId = "com.Zentrova.Orvane";
constexpr double kRate = 48000.0;
constexpr uint32_t kMaxFrames = 512;

/** A host table that offers no extensions. */
const clap_host_t* probeHost()
{
    // Built once on first call; the static lives for the whole program, so the pointer handed to
    // create_plugin stays valid for as long as any plug-in holds it. get_extension answers nullptr
    // for every id and the request callbacks do nothing.
    static const clap_host_t host = []
    {
        clap_host_t h{};
        h.clap_version = kClapVersion;
        h.name = "probe";
        h.vendor = "";
        h.url = "";
        h.version = "";
        h.get_extension = [] (const clap_host_t*, const char*) -> const void* { return nullptr; };
        h.request_restart = [] (const clap_host_t*) {};
        h.request_process = [] (const clap_host_t*) {};
        h.request_callback = [] (const clap_host_t*) {};
        return h;
    }();
    return &host;
}

/** One initialised plug-in of the library, destroyed at the end. */
class RawOrvane
{
public:
    // Opens the library, creates the plug-in and calls init. If init fails, the plug-in is
    // destroyed and plugin is reset to nullptr, so the destructor does nothing more. Failures are
    // recorded with EXPECT, and each test then asserts plugin is not null itself.
    RawOrvane()
    {
        juce::String error;
        module = ClapModule::open (juce::File (ORVANE_CLAP_LIBRARY), error);
        EXPECT_NE (module, nullptr) << error;
        if (module == nullptr)
            return;

        const auto& factory = module->getFactory();
        plugin = factory.create_plugin (&factory, probeHost(), kOrvaneId);
        if (plugin != nullptr && !plugin->init (plugin))
        {
            plugin->destroy (plugin);
            plugin = nullptr;
        }
        EXPECT_NE (plugin, nullptr);
    }

    // Undoes what succeeded, in the CLAP order: stop_processing, then deactivate, then destroy.
    // The destructor body runs before members are destroyed, so module still holds the library
    // while destroy is called.
    ~RawOrvane()
    {
        if (plugin == nullptr)
            return;
        if (processing)
            plugin->stop_processing (plugin);
        if (active)
            plugin->deactivate (plugin);
        plugin->destroy (plugin);
    }

    RawOrvane (const RawOrvane&) = delete;
    RawOrvane& operator= (const RawOrvane&) = delete;

    // Stores the answer, so after a refused call active stays false and the destructor does not
    // deactivate. The minimum frame count is passed as 1.
    bool activate (double rate, uint32_t maxFrames)
    {
        active = plugin->activate (plugin, rate, 1, maxFrames);
        return active;
    }

    // Records the answer so that the destructor calls stop_processing only after a successful
    // start.
    bool startProcessing()
    {
        processing = plugin->start_processing (plugin);
        return processing;
    }

    // Can return nullptr when the plug-in offers no params extension; callers assert on it.
    const clap_plugin_params_t* params() const
    {
        return static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, kClapExtParams));
    }

    // Declared before plugin, and a member, so the library stays loaded for the whole life of the
    // instance.
    std::shared_ptr<ClapModule> module;
    const clap_plugin_t* plugin = nullptr;
    bool active = false;
    bool processing = false;
};

struct RateCase
{
    const char* name;
    double rate;
};

// Lets gtest print a case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo (const RateCase& c, std::ostream* os)
{
    *os << c.name;
}

const RateCase refusedRates[] = {
    { "NotANumber", std::numeric_limits<double>::quiet_NaN() },
    { "PlusInfinity", std::numeric_limits<double>::infinity() },
    { "MinusInfinity", -std::numeric_limits<double>::infinity() },
    { "TwentyFiveMegahertz", 2.5e7 },
    { "OneMegahertz", 1.0e6 },
    { "FourKilohertz", 4000.0 },
    { "Zero", 0.0 },
    { "Negative", -48000.0 },
};

class OrvaneClapRefusedRateTest : public ::testing::TestWithParam<RateCase>
{
};
} // namespace

// Checks that a refused activate leaves the same instance able to activate at kRate and process a
// full block to finite samples.
TEST_P (OrvaneClapRefusedRateTest, ActivateRefusesTheRateAndThenAcceptsAnInterfacesRate)
{
    RawOrvane orvane;
    ASSERT_NE (orvane.plugin, nullptr);

    EXPECT_FALSE (orvane.activate (GetParam().rate, kMaxFrames));
    ASSERT_TRUE (orvane.activate (kRate, kMaxFrames));
    ASSERT_TRUE (orvane.startProcessing());

    ClapAudioBlock audio (2, 2, static_cast<int> (kMaxFrames));
    // Value-initialised, so every field not set below is zero or null, including the event lists
    // and the transport.
    clap_process_t block{};
    block.frames_count = kMaxFrames;
    block.audio_inputs = &audio.inputBuffer;
    block.audio_outputs = &audio.outputBuffer;
    block.audio_inputs_count = 1;
    block.audio_outputs_count = 1;
    EXPECT_EQ (orvane.plugin->process (orvane.plugin, &block), kClapProcessContinue);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < audio.frames; ++i)
            ASSERT_TRUE (std::isfinite (audio.out (channel, i)));
}

// The name generator turns each case's name into the test's suffix, for example
// Rates/OrvaneClapRefusedRateTest.NotANumber/...
INSTANTIATE_TEST_SUITE_P (Rates, OrvaneClapRefusedRateTest, ::testing::ValuesIn (refusedRates),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (OrvaneClapHostileHost, ActivateRefusesABlockSizeOfZeroAndTakesTheLargestAsTheProcessorsLargest)
{
    RawOrvane orvane;
    ASSERT_NE (orvane.plugin, nullptr);

    EXPECT_FALSE (orvane.activate (kRate, 0));
    // After 0 is refused, the largest uint32_t is offered as the maximum frame count.
    ASSERT_TRUE (orvane.activate (kRate, std::numeric_limits<uint32_t>::max()));
    ASSERT_TRUE (orvane.startProcessing());

    // 10000 frames is well above the kMaxFrames used elsewhere; processing must return continue
    // and leave every sample finite.
    constexpr int longBlock = 10000;
    ClapAudioBlock audio (2, 2, longBlock);
    clap_process_t block{};
    block.frames_count = longBlock;
    block.audio_inputs = &audio.inputBuffer;
    block.audio_outputs = &audio.outputBuffer;
    block.audio_inputs_count = 1;
    block.audio_outputs_count = 1;
    EXPECT_EQ (orvane.plugin->process (orvane.plugin, &block), kClapProcessContinue);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < audio.frames; ++i)
            ASSERT_TRUE (std::isfinite (audio.out (channel, i))) << "sample " << i;
}

TEST (OrvaneClapHostileHost, ACookieThatIsNotExactlyAnEntryIsNotReadAndTheIdDecides)
{
    RawOrvane orvane;
    ASSERT_NE (orvane.plugin, nullptr);
    const auto* params = orvane.params();
    ASSERT_NE (params, nullptr);
    // Two entries are needed, because the cases below point into and between the first two
    // entries' cookies.
    ASSERT_GE (params->count (orvane.plugin), 2u);

    clap_param_info_t first{};
    clap_param_info_t second{};
    ASSERT_TRUE (params->get_info (orvane.plugin, 0, &first));
    ASSERT_TRUE (params->get_info (orvane.plugin, 1, &second));
    ASSERT_STREQ (first.name, "Drive"); // continuous, 0..1
    ASSERT_NE (first.cookie, nullptr);

    auto* const cookie = static_cast<char*> (first.cookie);
    int outside = 0;
    const struct
    {
        const char* name;
        void* cookie;
    } cases[] = {
        { "the entry's own cookie", cookie },
        { "one byte into the entry", cookie + 1 },
        { "half way to the next entry", cookie + (static_cast<char*> (second.cookie) - cookie) / 2 },
        { "the next entry's cookie", second.cookie },
        { "one byte before the table", cookie - 1 },
        { "elsewhere", &outside },
        { "none", nullptr },
    };

    // Raised by 0.0625 before each case, so the seven cases send 0.1875, 0.25, ... 0.5625, all
    // inside 0..1 and each different from the last, so a value left over from the previous case
    // cannot pass.
    double value = 0.125;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        value += 0.0625;

        ClapInputEventList events;
        // Sends the first entry's id with each cookie in turn; the plug-in must apply the value by
        // the id whatever the cookie is.
        events.addParameterValue (first.id, value, 0, c.cookie);
        // Passes no output event list, and the events are applied through flush outside process.
        params->flush (orvane.plugin, events.get(), nullptr);

        // Starts at -1, outside the 0..1 range, so a get_value that writes nothing cannot match.
        double now = -1.0;
        ASSERT_TRUE (params->get_value (orvane.plugin, first.id, &now));
        EXPECT_NEAR (now, value, 1.0e-6);
    }
}
