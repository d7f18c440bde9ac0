// libFuzzer target: every input is a host state block given to setStateInformation of one
// long-lived processor, which must then hold legal parameter values and still write its state.

#include "tools/fuzz/FuzzSession.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace
{

std::unique_ptr<FuzzSession> session;

} // namespace

// libFuzzer's entry points.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    session = std::make_unique<FuzzSession>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return 0;

    session->getProcessor().setStateInformation (data, static_cast<int> (size));
    session->checkProcessor();
    return 0;
}
