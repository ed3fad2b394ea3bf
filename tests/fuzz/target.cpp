// The entry point for libFuzzer; scripts/fuzz builds and starts it.
#include "support/call_sequence.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rkn::test::play_calls({data, size}, std::getenv("RKN_ECHO") != nullptr, true);
    return 0;
}
