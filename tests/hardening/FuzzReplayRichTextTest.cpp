// The rich-text fuzz target's corpus, replayed (see FuzzReplay.h).
#define LLVMFuzzerTestOneInput RichTextFuzzOneInput
#include "../../fuzz/RichTextFuzz.cpp"
#undef LLVMFuzzerTestOneInput

#include "hardening/FuzzReplay.h"

TEST(FuzzReplay, RichTextCorpus)
{
    ReplayCorpus("RichTextFuzz", RichTextFuzzOneInput);
}
