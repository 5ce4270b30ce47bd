// One libFuzzer target: built once per reader, DRUMTIDE_FUZZ_READER names
// the reader (see ReaderEntries.h).
#include "fuzz/ReaderEntries.h"

#include <cstdio>
#include <cstdlib>

namespace {

const dt::fuzz::Reader* reader = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    dt::fuzz::startQt(argc, argv);
    reader = dt::fuzz::findReader(DRUMTIDE_FUZZ_READER);
    if (!reader) {
        std::fprintf(stderr, "no reader named %s\n", DRUMTIDE_FUZZ_READER);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    reader->read(data, size);
    return 0;
}
