// The answer checker against its reference: the input is read twice, once as
// two raw texts (expected up to the first NUL, typed after it) and once as a
// recipe for a structured pair; both must give the same verdict, distance and
// containment as the reference, in both orders.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "answer_pairs.h"

namespace {

void mustAgree(const std::string& expected, const std::string& typed) {
    std::string why = pairs::disagreement(expected, typed);
    if (why.empty()) return;
    std::fprintf(stderr, "%s (expected %zu bytes, typed %zu bytes)\n", why.c_str(), expected.size(), typed.size());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t split = nul ? static_cast<size_t>(nul - data) : size / 2;
    std::string expected(reinterpret_cast<const char*>(data), split);
    const size_t from = split + (nul ? 1 : 0);
    std::string typed(reinterpret_cast<const char*>(data) + from, size - from);
    mustAgree(expected, typed.c_str());  // a field's text ends at its first NUL

    pairs::pairFromRecipe(data, size, &expected, &typed);
    mustAgree(expected, typed);
    return 0;
}
