// lzwExpand over arbitrary bytes; whatever expands must also survive a compress/expand round trip.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "quizdata/lzw_decoder.h"
#include "quizdata/package_writer.h"

#define FUZZ_CHECK(condition) \
    do {                      \
        if (!(condition)) __builtin_trap(); \
    } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uint8_t out[kLzwMaxOutput];
    static uint8_t again[kLzwMaxOutput];
    int inputSize = size > static_cast<size_t>(kLzwMaxInput) + 1 ? kLzwMaxInput + 1 : static_cast<int>(size);
    int outSize = -1;
    int status = lzwExpand(data, inputSize, out, kLzwMaxOutput, &outSize);
    FUZZ_CHECK(status == kLzwOk || status == kLzwNoFirstCode || status == kLzwBadStream);
    if (status != kLzwOk) {
        FUZZ_CHECK(outSize == 0);
        return 0;
    }
    FUZZ_CHECK(outSize >= 1 && outSize <= kLzwMaxOutput);

    std::vector<uint8_t> stream;
    std::string error;
    if (!lzwCompress(out, static_cast<size_t>(outSize), &stream, &error)) {
        FUZZ_CHECK(error.find("32768") != std::string::npos);  // only the stream limit can refuse it
        return 0;
    }
    int againSize = -1;
    FUZZ_CHECK(lzwExpand(stream.data(), static_cast<int>(stream.size()), again, kLzwMaxOutput, &againSize) == kLzwOk);
    FUZZ_CHECK(againSize == outSize && std::memcmp(out, again, static_cast<size_t>(outSize)) == 0);
    return 0;
}
