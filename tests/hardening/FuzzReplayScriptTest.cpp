// The script fuzz target's corpus, replayed (see FuzzReplay.h).
#define LLVMFuzzerTestOneInput ScriptFuzzOneInput
#include "../../fuzz/ScriptFuzz.cpp"
#undef LLVMFuzzerTestOneInput

#include "hardening/FuzzReplay.h"

TEST(FuzzReplay, ScriptCorpus)
{
    ReplayCorpus("ScriptFuzz", ScriptFuzzOneInput);
}
