// What bench/inflate_ratio.cpp and bench/png_ratio.cpp share: reading their
// files, and timing decoders that take turns in a shuffled order each round,
// each given by the median of its rounds. Standard library only, so that the
// programs build natively and with MinGW alike.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

inline bool readWholeFile(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return false;
    out->resize(size_t(f.tellg()));
    f.seekg(0);
    return bool(f.read(reinterpret_cast<char*>(out->data()), std::streamsize(out->size())));
}

inline double secondsNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Seconds a call of `once`, over `repeats` calls.
inline double secondsPerCall(const std::function<void()>& once, int repeats) {
    const double start = secondsNow();
    for (int i = 0; i < repeats; ++i) once();
    return (secondsNow() - start) / repeats;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The median seconds per call of each of `count` decoders (0 for those not
// `ok`): `rounds` rounds, the decoders in a new shuffled order in each, each
// turn `repeats` calls of decode(k).
inline std::vector<double> shuffledMedians(size_t count, const std::vector<bool>& ok, int rounds, int repeats,
                                           const std::function<void(size_t)>& decode) {
    static std::mt19937 shuffle(12345);
    std::vector<std::vector<double>> times(count);
    std::vector<size_t> order(count);
    for (size_t k = 0; k < count; ++k) order[k] = k;
    for (int r = 0; r < rounds; ++r) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (size_t k : order)
            if (ok[k]) times[k].push_back(secondsPerCall([&] { decode(k); }, repeats));
    }
    std::vector<double> medians(count);
    for (size_t k = 0; k < count; ++k) medians[k] = median(times[k]);
    return medians;
}
