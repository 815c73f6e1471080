// The floor: the least any frame could cost, clearing one 640 x 480 frame and
// copying it once.
#include "bench/bench_registry.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kFramePixels = 640 * 480;

void Floor(benchmark::State& state) {
    std::vector<uint32_t> frame(kFramePixels, 1), copy(kFramePixels, 1);
    const size_t bytes = kFramePixels * sizeof(uint32_t);
    benchmark::DoNotOptimize(frame.data());
    benchmark::DoNotOptimize(copy.data());
    for (auto _ : state) {
        std::memset(frame.data(), 0, bytes);
        benchmark::ClobberMemory();
        std::memcpy(copy.data(), frame.data(), bytes);
        benchmark::ClobberMemory();
    }
}

}  // namespace

void RegisterFloorBenchmark() { benchmark::RegisterBenchmark(kFloorName, Floor); }
