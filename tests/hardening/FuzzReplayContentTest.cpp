// The content fuzz target's corpus, replayed (see FuzzReplay.h). The target's start-up loads the
// game's content into this process, which is this test's alone (ctest runs each test apart).
#define LLVMFuzzerTestOneInput ContentFuzzOneInput
#define LLVMFuzzerInitialize ContentFuzzInitialize
#include "../../fuzz/ContentFuzz.cpp"
#undef LLVMFuzzerTestOneInput
#undef LLVMFuzzerInitialize

#include "hardening/FuzzReplay.h"

TEST(FuzzReplay, ContentCorpus)
{
    ContentFuzzInitialize(nullptr, nullptr);
    ReplayCorpus("ContentFuzz", ContentFuzzOneInput);
    SetLogQuiet(false);
}
