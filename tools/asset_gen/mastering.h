// Turns the tune's separate parts into the final 16-bit samples.
#ifndef VELMORA_ASSET_GEN_MASTERING_H
#define VELMORA_ASSET_GEN_MASTERING_H

#include "tools/asset_gen/synth.h"

#include <cstdint>
#include <vector>

struct Stems {
    Bus drums;
    Bus bass;
    Bus chords;
    Bus lead;
    std::vector<size_t> kicks;  // where each kick starts, for the pumping
};

// Ducks bass and chords under the kicks, echoes the lead, takes the DC out
// of the sum, brings it to -15 LUFS, limits it below -1 dB true peak, fades
// in the first few milliseconds (no click) and out the last half second.
std::vector<int16_t> MixDown(const Stems& stems);

#endif
