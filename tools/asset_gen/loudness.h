// Loudness as broadcasters measure it (K-weighted, gated, integrated over
// the whole piece) and the true peak between the samples, for mastering the
// tune and for checking it. Plain arithmetic (det_math), so the generator's
// bytes do not depend on the machine's libm.
#ifndef VELMORA_ASSET_GEN_LOUDNESS_H
#define VELMORA_ASSET_GEN_LOUDNESS_H

#include <vector>

// The gated mean square of the K-weighted signal, full scale 1.0; its
// loudness is -0.691 + 10 log10 of it, in LUFS. 0 for silence.
double GatedMeanSquare(const std::vector<double>& mono, int rate);
// The largest magnitude of the signal oversampled four times, full scale 1.0.
double TruePeak(const std::vector<double>& mono);

#endif
