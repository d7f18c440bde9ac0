/*
 * Tests HostCommandLine::parse, which turns the tool's argument tokens into an Options value or
 * returns nothing and fills an error string. The local parse helper splits one string into tokens,
 * so each case reads like a shell line. The tests cover a render that uses every option, the
 * defaults for info and help, and a list of lines that must each be rejected with a nonempty
 * error.
 */
#include "tools/host/HostCommandLine.h"

#include <gtest/gtest.h>

namespace orvane::host
{

namespace
{
std::optional<HostCommandLine::Options> parse (const juce::String& line, juce::String& error)
{
    // Tokens are split on blanks, with double quotes grouping; an empty line gives no tokens at
    // all, which parse reads as help (see the DefaultsAndInfo test).
    return HostCommandLine::parse (juce::StringArray::fromTokens (line, " ", "\""), error);
}
} // namespace

TEST (HostCommandLine, ReadsARenderWithEveryOption)
{
    juce::String error;
    const auto options =
        parse ("render /p/Orvane.so /in.wav /out.wav --rate 96000 --block 64 --set Drive=0.5 "
               "--set-text Mono=-3 --automate Wet=0:0,1:1 --tempo 140 --signature 3/4 --stopped "
               "--tail 2.5 --load-state /a.state --save-state /b.state",
               error);
    // Streaming the error makes a failed parse print the parser's own reason.
    ASSERT_TRUE (options.has_value()) << error;

    EXPECT_EQ (options->command, HostCommandLine::Command::render);
    EXPECT_EQ (options->plugin.getFullPathName(), "/p/Orvane.so");
    EXPECT_EQ (options->input.getFullPathName(), "/in.wav");
    EXPECT_EQ (options->output.getFullPathName(), "/out.wav");
    // sampleRate is an optional (it is unset in the info case), so this comparison fails both when
    // it is empty and when it holds another value.
    EXPECT_EQ (options->sampleRate, 96000.0);
    EXPECT_EQ (options->blockSize, 64);
    ASSERT_EQ (options->values.size(), 1u);
    EXPECT_EQ (options->values[0].name, "Drive");
    EXPECT_EQ (options->values[0].value, "0.5");
    ASSERT_EQ (options->texts.size(), 1u);
    // The value "-3" starts with a dash but is still taken as the value of --set-text, not as an
    // option.
    EXPECT_EQ (options->texts[0].value, "-3");
    ASSERT_EQ (options->automations.size(), 1u);
    EXPECT_EQ (options->automations[0].name, "Wet");
    // The automation is kept as the raw "time:value" list text in Options.
    EXPECT_EQ (options->automations[0].value, "0:0,1:1");
    EXPECT_EQ (options->transport.bpm, 140.0);
    EXPECT_EQ (options->transport.numerator, 3);
    EXPECT_EQ (options->transport.denominator, 4);
    // --stopped is what turns playing off; without it the transport plays, as the next test shows.
    EXPECT_FALSE (options->transport.playing);
    EXPECT_EQ (options->tailSeconds, 2.5);
    EXPECT_EQ (options->loadState.getFullPathName(), "/a.state");
    EXPECT_EQ (options->saveState.getFullPathName(), "/b.state");
}

TEST (HostCommandLine, DefaultsAndInfo)
{
    juce::String error;
    const auto options = parse ("info relative/Orvane.so", error);
    ASSERT_TRUE (options.has_value()) << error;
    EXPECT_EQ (options->command, HostCommandLine::Command::info);
    // A relative plugin path is resolved against the current working directory.
    EXPECT_EQ (options->plugin, juce::File::getCurrentWorkingDirectory().getChildFile ("relative/Orvane.so"));
    EXPECT_FALSE (options->sampleRate.has_value());
    // Defaults when no option is given: 512-sample blocks, 120 bpm, playing, and no sample rate.
    EXPECT_EQ (options->blockSize, 512);
    EXPECT_EQ (options->transport.bpm, 120.0);
    EXPECT_TRUE (options->transport.playing);

    // The result is dereferenced directly, so these lines must parse.
    EXPECT_EQ (parse ("", error)->command, HostCommandLine::Command::help);
    EXPECT_EQ (parse ("help", error)->command, HostCommandLine::Command::help);
}

TEST (HostCommandLine, RejectsInvalidCommandLines)
{
    // Rejected: an unknown command or option, missing or extra paths, render without an output,
    // --automate with info, an option without its value, non-numeric or out-of-range rate and
    // block size, zero tempo, a signature without "/" or with a zero numerator, a negative tail,
    // and --set without "=" or without a name.
    for (const auto* line :
         { "play x.so", "info", "info a.so b.so", "render a.so in.wav", "info a.so --automate X=0:1",
           "info a.so --rate", "info a.so --rate fast", "info a.so --rate 10", "info a.so --block 0",
           "info a.so --block 1.5", "info a.so --block 100000", "info a.so --tempo 0",
           "info a.so --signature 4", "info a.so --signature 0/4", "info a.so --tail -1",
           "info a.so --set Drive", "info a.so --set =0.5", "info a.so --volume 11" })
    {
        SCOPED_TRACE (line);
        juce::String error;
        EXPECT_FALSE (parse (line, error).has_value());
        EXPECT_TRUE (error.isNotEmpty());
    }
}

} // namespace orvane::host
