#include "tools/asset_gen/mastering.h"

#include "tools/asset_gen/det_math.h"
#include "tools/asset_gen/loudness.h"
#include "tools/asset_gen/song.h"

#include <cmath>

namespace {

// -2.5 dBFS at the samples leaves room for the peaks between them: -1 dB
// true peak is what players and streams expect.
constexpr double kCeiling = 0.75;
// -15 LUFS, as a K-weighted mean square.
constexpr double kTargetMeanSquare = 0.0370766;
constexpr double kFadeInSeconds = 0.005;

std::vector<double> KickDucking(const std::vector<size_t>& kicks, size_t length) {
    std::vector<double> duck(length, 0.0);
    const size_t span = kSampleRate / 4;
    for (size_t start : kicks) {
        for (size_t i = 0; i < span && start + i < length; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            const double dip = Clamp(t / 0.004, 0.0, 1.0) * Exp(-t / 0.075);
            if (dip > duck[start + i]) duck[start + i] = dip;
        }
    }
    return duck;
}

// A dotted-eighth echo, darker on every repeat.
Bus Echo(const Bus& dry) {
    const size_t delay = static_cast<size_t>(kSampleRate * 60.0 / kBeatsPerMinute * 0.75);
    Bus wet(dry.size(), 0.0);
    double tone = 0.0;
    for (size_t i = delay; i < dry.size(); ++i) {
        const double in = dry[i - delay] + 0.35 * wet[i - delay];
        tone += (in - tone) * 0.45;
        wet[i] = tone;
    }
    return wet;
}

// A first-order high-pass at 12 Hz, far below the bass: the drums and the
// bass's envelopes are lopsided, and the sum would otherwise sit off zero,
// which thumps at the start and end and wastes headroom.
void RemoveDc(Bus& mix) {
    const double pole = Exp(-2.0 * kPi * 12.0 / kSampleRate);
    double lastIn = 0.0;
    double lastOut = 0.0;
    for (double& v : mix) {
        const double out = v - lastIn + pole * lastOut;
        lastIn = v;
        lastOut = out;
        v = out;
    }
}

// Gain that meets every peak a few milliseconds early and lets go slowly;
// it never lets a sample past the ceiling.
void Limit(Bus& mix) {
    std::vector<double> gain(mix.size(), 1.0);
    for (size_t i = 0; i < mix.size(); ++i) {
        const double level = std::fabs(mix[i]);
        if (level > kCeiling) gain[i] = kCeiling / level;
    }
    // Backwards, so each dip fades in over the samples before it.
    const double attack = Exp(-1.0 / (0.0044 * kSampleRate));
    double g = 1.0;
    for (size_t i = mix.size(); i-- > 0;) {
        g = std::fmin(gain[i], 1.0 - (1.0 - g) * attack);
        gain[i] = g;
    }
    const double release = Exp(-1.0 / (0.12 * kSampleRate));
    g = 1.0;
    for (size_t i = 0; i < mix.size(); ++i) {
        g = std::fmin(gain[i], 1.0 - (1.0 - g) * release);
        mix[i] *= g;
    }
}

}  // namespace

std::vector<int16_t> MixDown(const Stems& stems) {
    const size_t length = stems.drums.size();
    const std::vector<double> duck = KickDucking(stems.kicks, length);
    const Bus echo = Echo(stems.lead);
    Bus mix(length, 0.0);
    for (size_t i = 0; i < length; ++i) {
        mix[i] = 0.55 * stems.drums[i] + 0.9 * stems.bass[i] * (1.0 - 0.3 * duck[i]) +
                 1.8 * stems.chords[i] * (1.0 - 0.55 * duck[i]) +
                 1.5 * (stems.lead[i] + 0.3 * echo[i]);
    }
    RemoveDc(mix);
    // The limiter takes a little loudness away: aimed again at what it left.
    Bus limited;
    double gain = 1.0;
    for (int pass = 0; pass < 3; ++pass) {
        const double left = pass == 0 ? GatedMeanSquare(mix, kSampleRate) / (gain * gain)
                                      : GatedMeanSquare(limited, kSampleRate);
        gain *= std::sqrt(kTargetMeanSquare / left);
        limited = mix;
        for (double& v : limited) v *= gain;
        Limit(limited);
    }
    mix.swap(limited);
    const size_t fade = kSampleRate / 2;
    const double fadeIn = kFadeInSeconds * kSampleRate;
    std::vector<int16_t> samples(length);
    for (size_t i = 0; i < length; ++i) {
        double v = mix[i];
        if (i + fade > length) v *= static_cast<double>(length - i) / fade;
        if (i < fadeIn) v *= 0.5 - 0.5 * CosTurns(0.5 * static_cast<double>(i) / fadeIn);
        v = Clamp(v, -1.0, 1.0);
        samples[i] = static_cast<int16_t>(std::floor(v * 32767.0 + 0.5));
    }
    return samples;
}
