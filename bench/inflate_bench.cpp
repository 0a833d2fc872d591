// Inflate speed: vexal against zlib, libdeflate and ISA-L on a generated corpus
// (bench/make_inflate_corpus.py). Ends with a table of speed ratios.
#include <benchmark/benchmark.h>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "images/inflate.h"
#include "median_reporter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Must equal the text of the corpus's VERSION file without its newline. While the two differ,
// ensureCorpus runs the script again on every start.
const char* const kCorpusVersion = "inflate-corpus 1";
const char* const kKinds[] = {"text", "binary", "photo"};
const int kLevels[] = {6, 9};
// vexal has to stay first: the ratio table takes index 0 as its own side and indices 1 to 3 as the
// peers, with the bound 4 written out in its loops.
const char* const kImpls[] = {"vexal", "zlib", "libdeflate", "isal"};

// One compressed stream, named kind-level as in "text-6". The streams of one kind share a single
// original, which the Corpus points to and does not own.
struct Corpus {
    std::string name;
    Bytes compressed;
    const Bytes* original;
};

bool readFile(const std::string& path, Bytes* out) {
    // Opening at the end makes tellg return the file's size, so the buffer is sized once before
    // the seek back to the start.
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return false;
    out->resize(size_t(f.tellg()));
    f.seekg(0);
    return bool(f.read(reinterpret_cast<char*>(out->data()), std::streamsize(out->size())));
}

std::string corpusDir() { return std::string(VEXAL_BENCH_DATA_DIR) + "/inflate"; }

// Writes the corpus with the script unless this version of it is already there.
bool ensureCorpus() {
    Bytes version;
    const std::string dir = corpusDir();
    // The comparison is exact and includes the trailing newline. A missing or unreadable VERSION
    // counts as a mismatch and leads to the script.
    if (readFile(dir + "/VERSION", &version) &&
        std::string(version.begin(), version.end()) == std::string(kCorpusVersion) + "\n")
        return true;
    std::fprintf(stderr, "writing the inflate corpus to %s\n", dir.c_str());
    const std::string cmd =
        "python3 \"" + std::string(VEXAL_SOURCE_DIR) + "/bench/make_inflate_corpus.py\" \"" + dir + "\"";
    return std::system(cmd.c_str()) == 0;
}

// ---- the implementations: whole stream in, whole output out ----

bool runVexal(const Bytes& in, uint8_t* out, size_t cap, size_t* written) {
    // The whole stream goes in as a single segment, hence the count of 1.
    InflateSegment seg{in.data(), in.size()};
    return inflateZlib(&seg, 1, out, cap, written) == InflateStatus::Ok;
}

bool runZlib(const Bytes& in, uint8_t* out, size_t cap, size_t* written) {
    // uncompress reads n as the room available and overwrites it with the size produced. It needs
    // a uLongf, which may differ in width from size_t.
    uLongf n = uLongf(cap);
    if (uncompress(out, &n, in.data(), uLong(in.size())) != Z_OK) return false;
    *written = n;
    return true;
}

bool runLibdeflate(const Bytes& in, uint8_t* out, size_t cap, size_t* written) {
    // Allocated on the first call and kept for the life of the process. In a benchmark that call
    // is benchInflate's untimed check, so the loop measures decoding alone.
    static libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    return libdeflate_zlib_decompress(d, in.data(), in.size(), out, cap, written) == LIBDEFLATE_SUCCESS;
}

bool runIsal(const Bytes& in, uint8_t* out, size_t cap, size_t* written) {
    static inflate_state* state = new inflate_state;
    // The state is reused between calls, so it must be reset each time, and before the fields
    // below are set: the reset also clears crc_flag. ISAL_ZLIB tells the decoder to expect the
    // zlib wrapper and not bare deflate data.
    isal_inflate_init(state);
    state->next_in = const_cast<uint8_t*>(in.data());
    state->avail_in = uint32_t(in.size());
    state->next_out = out;
    state->avail_out = uint32_t(cap);
    state->crc_flag = ISAL_ZLIB;
    if (isal_inflate_stateless(state) != ISAL_DECOMP_OK) return false;
    *written = state->total_out;
    return true;
}

using Impl = bool (*)(const Bytes&, uint8_t*, size_t, size_t*);

Impl implFor(const std::string& name) {
    if (name == "vexal") return runVexal;
    if (name == "zlib") return runZlib;
    if (name == "libdeflate") return runLibdeflate;
    // Any name other than the three above ends here, including a mistyped one given to --count.
    return runIsal;
}

void benchInflate(benchmark::State& state, Impl impl, const Corpus* corpus) {
    const Bytes& original = *corpus->original;
    Bytes out(original.size());
    size_t written = 0;
    // Decodes once outside the timing and compares every byte. The loop below can then skip the
    // comparison, and its output buffer has already been written to once.
    if (!impl(corpus->compressed, out.data(), out.size(), &written) || written != original.size() ||
        out != original) {
        state.SkipWithError("output differs from the original");
        return;
    }
    for (auto _ : state) {
        bool ok = impl(corpus->compressed, out.data(), out.size(), &written);
        benchmark::DoNotOptimize(ok);
        // Makes the compiler treat the bytes written to out as observed, so the stores cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    // Counts decompressed bytes, so the rate does not depend on how well a stream was packed.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(original.size()));
}

// The console output, then vexal's speed relative to each peer per corpus
// (peer time / vexal time: above 1 means vexal is faster), from the medians
// when repetitions ran.
class RatioReporter : public MedianReporter {
public:
    RatioReporter() : MedianReporter(Clock::Real) {}
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nvexal speed / peer speed (median real time):\n%-12s", "corpus");
        for (int i = 1; i < 4; ++i) std::printf(" %12s", kImpls[i]);
        std::printf("\n");
        for (const char* kind : kKinds) {
            for (int level : kLevels) {
                const std::string corpus = std::string(kind) + "-" + std::to_string(level);
                std::printf("%-12s", corpus.c_str());
                // These names must match the ones registered in main, or timeOf finds nothing and
                // returns 0.
                double own = timeOf("Inflate/vexal/" + corpus);
                for (int i = 1; i < 4; ++i) {
                    double peer = timeOf("Inflate/" + std::string(kImpls[i]) + "/" + corpus);
                    // A 0 on either side, from a benchmark filtered out or failed, prints a dash
                    // and avoids a division by zero. With a peer at 3.0 ms and vexal at 1.5 ms the
                    // cell reads 2.00.
                    if (own > 0 && peer > 0) std::printf(" %12.2f", peer / own);
                    else std::printf(" %12s", "-");
                }
                std::printf("\n");
            }
        }
    }
};

// One decode, for instruction counts: under callgrind with
// --toggle-collect='*decodeForCount*' only this call is counted.
__attribute__((noinline)) bool decodeForCount(Impl impl, const Corpus& corpus, Bytes* out) {
    size_t written = 0;
    // Only the size is checked here; countOnce compares the bytes after the return, which keeps
    // that work out of the instruction count.
    return impl(corpus.compressed, out->data(), out->size(), &written) && written == corpus.original->size();
}

// --count=IMPL/CORPUS (for example --count=vexal/photo-6): decodes that corpus
// once with that implementation instead of benchmarking.
int countOnce(const std::string& which, const std::vector<std::unique_ptr<Corpus>>& corpora) {
    // Without a slash the name stays empty, no corpus matches, and the run ends with the "no
    // corpus" message.
    const size_t slash = which.find('/');
    const std::string impl = which.substr(0, slash), name = slash == std::string::npos ? "" : which.substr(slash + 1);
    for (const auto& c : corpora) {
        if (c->name != name) continue;
        Bytes out(c->original->size());
        if (!decodeForCount(implFor(impl), *c, &out) || out != *c->original) {
            std::fprintf(stderr, "%s: output differs from the original\n", which.c_str());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "no corpus %s\n", name.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Initialize removes the flags it knows from argv and leaves the others, so --count is still
    // there for the loop below. If it is given twice, the last one wins.
    benchmark::Initialize(&argc, argv);
    std::string count;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--count=", 8) == 0) count = argv[i] + 8;
    if (!ensureCorpus()) {
        std::fprintf(stderr, "could not write the inflate corpus (python3 needed)\n");
        return 1;
    }
    // Corpora and registered benchmarks keep raw pointers into these containers. Map entries do
    // not move when more kinds are inserted, and unique_ptr keeps each Corpus in place while the
    // vector grows.
    static std::map<std::string, Bytes> originals;
    static std::vector<std::unique_ptr<Corpus>> corpora;
    for (const char* kind : kKinds) {
        if (!readFile(corpusDir() + "/" + kind + ".bin", &originals[kind])) return 1;
        for (int level : kLevels) {
            auto c = std::make_unique<Corpus>();
            // The same name serves as file stem, benchmark name suffix and --count argument.
            c->name = std::string(kind) + "-" + std::to_string(level);
            if (!readFile(corpusDir() + "/" + c->name + ".zlib", &c->compressed)) return 1;
            c->original = &originals[kind];
            corpora.push_back(std::move(c));
        }
    }
    if (!count.empty()) return countOnce(count, corpora);
    for (const auto& c : corpora)
        for (const char* impl : kImpls)
            benchmark::RegisterBenchmark(("Inflate/" + std::string(impl) + "/" + c->name).c_str(), benchInflate,
                                         implFor(impl), c.get())
                ->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
