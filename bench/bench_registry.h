// Each benchmark file registers its own; bench_main.cpp calls them in order.
#ifndef VELMORA_BENCH_BENCH_REGISTRY_H
#define VELMORA_BENCH_BENCH_REGISTRY_H

// The name every other figure is divided by.
constexpr const char* kFloorName = "floor/memset+memcpy";

void RegisterFloorBenchmark();
void RegisterFrameBenchmarks();
void RegisterKitBenchmarks();
void RegisterKeyScriptBenchmarks();

#endif
