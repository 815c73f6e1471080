#include "tools/soak/soak_keys.h"

#include "platform/key_codes.h"

namespace {

constexpr int kQuietEnd = 1000;

// splitmix64: tiny, and its output depends on nothing but the seed.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

private:
    uint64_t state_;
};

// A key held for a few ticks, or none; Up is harmless on the title, where
// Down would choose the exit item.
int BoardKey(Random& random) {
    const int roll = random.Below(10);
    if (roll < 4) return -1;
    if (roll < 6) return kKeyLeft;
    if (roll < 8) return kKeyRight;
    return kKeySpace;
}

}  // namespace

std::vector<HeadlessTick> SoakTicks(int frames, uint64_t seed) {
    Random random(seed);
    std::vector<HeadlessTick> ticks(static_cast<size_t>(frames));
    const int enterAt = 1 + random.Below(30);
    int tick = 1;
    for (; tick < enterAt && tick < frames; ++tick)
        if (random.Below(8) == 0) ticks[static_cast<size_t>(tick)].keys[kKeyUp] = 1;
    for (int held = 1 + random.Below(3); held > 0 && tick < frames; --held, ++tick)
        ticks[static_cast<size_t>(tick)].keys[kKeyEnter] = 1;
    while (tick < frames) {
        const bool unfocus = random.Below(2000) == 0 && tick < frames - kQuietEnd;
        const int key = BoardKey(random);
        for (int held = 1 + random.Below(unfocus ? 60 : 4); held > 0 && tick < frames;
             --held, ++tick) {
            HeadlessTick& t = ticks[static_cast<size_t>(tick)];
            t.inactive = unfocus;
            if (key >= 0) t.keys[static_cast<size_t>(key)] = 1;
        }
    }
    return ticks;
}
