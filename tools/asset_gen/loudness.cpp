/*
 * Measures a mono signal in two independent ways. GatedMeanSquare runs samples through the shelf
 * and then the high-pass, gathers their squares into overlapping blocks and averages the blocks
 * that pass two gates; the result is a mean square, not a figure in decibels. TruePeak estimates
 * the curve between samples and returns the largest magnitude found.
 */
#include "tools/asset_gen/loudness.h"

#include "tools/asset_gen/det_math.h"

#include <cmath>

namespace {

struct Biquad {
    // Coefficients are already divided by a0 and are filled by position, so their order matters.
    // The history below starts at silence, and each signal needs a fresh filter.
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Step(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older values move first; otherwise both slots would hold the newest sample.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

double Tan(double radians) {
    const double turns = radians / (2.0 * kPi);
    return SinTurns(turns) / CosTurns(turns);
}

// The factor is log2 of 10, so x = 2 becomes 2 to the 6.644, or 100.
double PowerOfTen(double x) { return Exp2(x * 3.32192809488736234787); }

// The two stages of the K-weighting at any rate: a shelf of +4 dB above
// about 1.7 kHz (the head), then a high-pass at about 38 Hz.
Biquad Shelf(int rate) {
    const double k = Tan(kPi * 1681.974450955533 / rate);
    const double q = 0.7071752369554196;
    // Dividing by 20 converts decibels to amplitude, about 1.585, which is the gain at the top; at
    // zero frequency the gain works out as 1.
    const double vh = PowerOfTen(3.999843853973347 / 20.0);
    const double vb = PowerOfTen(3.999843853973347 / 20.0 * 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return Biquad{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
                  (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
                  (1.0 - k / q + k * k) / a0};
}

Biquad HighPass(int rate) {
    const double k = Tan(kPi * 38.13547087602444 / rate);
    const double q = 0.5003270373238773;
    const double a0 = 1.0 + k / q + k * k;
    // The feed-forward terms 1, -2, 1 sum to zero, so a constant offset is removed.
    return Biquad{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

}  // namespace

double GatedMeanSquare(const std::vector<double>& mono, int rate) {
    Biquad shelf = Shelf(rate);
    Biquad highPass = HighPass(rate);
    // Blocks of 400 ms every 100 ms, from squares summed per 100 ms.
    const size_t step = static_cast<size_t>(rate) / 10;
    std::vector<double> quarters;
    double sum = 0.0;
    for (size_t i = 0; i < mono.size(); ++i) {
        const double k = highPass.Step(shelf.Step(mono[i]));
        sum += k * k;
        // At 48000 Hz a sum closes every 4800 samples. A shorter tail is dropped, and rate must be
        // at least 10 or step would be zero.
        if ((i + 1) % step == 0) {
            quarters.push_back(sum);
            sum = 0.0;
        }
    }
    std::vector<double> blocks;
    // Each block joins four neighbouring sums. Under 400 ms of input gives no blocks, and the
    // result is 0.
    for (size_t i = 3; i < quarters.size(); ++i)
        blocks.push_back((quarters[i - 3] + quarters[i - 2] + quarters[i - 1] + quarters[i]) /
                         (4.0 * step));
    // Gates: blocks under -70 LUFS, then those 10 LU under the mean of the rest.
    const auto mean = [&](double floor) {
        double total = 0.0;
        int count = 0;
        for (double b : blocks) {
            if (b <= floor) continue;
            total += b;
            ++count;
        }
        return count > 0 ? total / count : 0.0;
    };
    // Undoes loudness = -0.691 + 10 log10(mean square), giving about 1.17e-7.
    const double absolute = PowerOfTen((-70.0 + 0.691) / 10.0);
    // A tenth of the power is 10 LU lower; the larger limit wins, so the second pass never admits
    // blocks the first refused.
    return mean(std::fmax(absolute, mean(absolute) * 0.1));
}

double TruePeak(const std::vector<double>& mono) {
    // A windowed sinc of 12 samples a side for the three points between
    // each pair of samples.
    constexpr int kSide = 12;
    double taps[3][2 * kSide];
    for (int phase = 1; phase <= 3; ++phase) {
        for (int j = 0; j < 2 * kSide; ++j) {
            // The quarter offsets keep t off whole numbers, so the division below never meets
            // zero.
            const double t = (j - kSide + 1) - phase / 4.0;
            const double sinc = SinTurns(t / 2.0) / (kPi * t);
            const double window = 0.5 + 0.5 * CosTurns(t / (2.0 * kSide));
            taps[phase - 1][j] = sinc * window;
        }
    }
    double peak = 0.0;
    const auto n = static_cast<long>(mono.size());
    for (long i = 0; i < n; ++i) {
        peak = std::fmax(peak, std::fabs(mono[static_cast<size_t>(i)]));
        for (const auto& phase : taps) {
            double v = 0.0;
            for (int j = 0; j < 2 * kSide; ++j) {
                // Signed, because the window reaches before the first sample; positions outside
                // the signal count as silence.
                const long at = i - kSide + 1 + j;
                if (at >= 0 && at < n) v += phase[j] * mono[static_cast<size_t>(at)];
            }
            peak = std::fmax(peak, std::fabs(v));
        }
    }
    return peak;
}
