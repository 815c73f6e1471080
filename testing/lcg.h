// A fixed pseudo-random sequence for tests, so that a failure is the same on
// every run and on every machine.
#ifndef VELMORA_TESTING_LCG_H
#define VELMORA_TESTING_LCG_H

#include <cstdint>

class Lcg {
public:
    explicit Lcg(uint32_t seed) : state_(seed) {}
    // A number in 0 .. below - 1.
    uint32_t Next(uint32_t below) {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % below;
    }

private:
    uint32_t state_;
};

#endif
