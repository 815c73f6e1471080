// Reading key scripts for velmora-replay: a range over every tick the bound
// allows with 2,000 key words on it, and 180 KB of short lines with
// controllers, each read whole.
#include "bench/bench_registry.h"

#include "tools/replay/key_script.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

// The first six are keyboard words and the last two need a controller, so an index % 6 stays on
// the keyboard while % 8 reaches both.
const char* const kWords[] = {"Up",    "Down",  "Left",       "Right",
                              "Space", "Enter", "pad1:South", "pad2:stick=-20000,300"};

std::string WideRange() {
    std::string script = "0-" + std::to_string(kMaxScriptTick - 1);
    for (int i = 0; i < 2000; ++i) script += std::string(" ") + kWords[i % 6];
    return script + "\n";
}

// Ranges are three ticks long and never overlap: tick 9 gives "9-11 Down Right", from 9 % 8 = 1
// and 9 / 3 % 6 = 3. Stepping by 3, which shares no factor with 8, still reaches every word.
std::string ManyLines() {
    std::string script;
    for (int tick = 0; script.size() < 180 * 1024; tick += 3)
        script += std::to_string(tick) + "-" + std::to_string(tick + 2) + " " + kWords[tick % 8] +
                  " " + kWords[(tick / 3) % 6] + "\n";
    return script;
}

// The text is built once, untimed; each iteration needs a new stream, since parsing uses it up, so
// copying the text into it is timed too.
void Parse(benchmark::State& state, std::string (*make)()) {
    const std::string text = make();
    for (auto _ : state) {
        std::istringstream input(text);
        KeyScript script;
        std::string error;
        if (!ParseKeyScript(input, &script, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(script.config.ticks.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

}  // namespace

void RegisterKeyScriptBenchmarks() {
    benchmark::RegisterBenchmark("key_script/wide_range", Parse, WideRange)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("key_script/180KB_lines", Parse, ManyLines)
        ->Unit(benchmark::kMillisecond);
}
