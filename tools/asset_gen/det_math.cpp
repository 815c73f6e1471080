/*
 * Sine and cosine share one quarter-wave series: CosTurns shifts by a quarter turn into SinTurns,
 * which folds the angle before calling SinQuarter. Exp splits off a power of two so that its own
 * series stays short, and Exp2 goes through it. Folding happens in turns, so whole turns drop out
 * without involving pi.
 */
#include "tools/asset_gen/det_math.h"

#include <cmath>

namespace {

// Taylor series is plenty on [0, pi/2]: the error stays below 1e-9.
double SinQuarter(double x) {
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int n = 2; n <= 14; n += 2) {
        term *= -x2 / (n * (n + 1));
        sum += term;
    }
    return sum;
}

}  // namespace

double SinTurns(double t) {
    double f = t - std::floor(t);
    double sign = 1.0;
    if (f >= 0.5) {
        f -= 0.5;
        sign = -1.0;
    }
    // An input of -0.1 gives f = 0.9, then 0.4 with sign -1, and mirrors here to 0.1.
    if (f > 0.25) f = 0.5 - f;
    return sign * SinQuarter(f * 2.0 * kPi);
}

double CosTurns(double t) { return SinTurns(t + 0.25); }
double SinDeg(double degrees) { return SinTurns(degrees / 360.0); }
double CosDeg(double degrees) { return CosTurns(degrees / 360.0); }

double Exp(double x) {
    if (x < -700.0) return 0.0;
    if (x > 700.0) x = 700.0;
    const double ln2 = 0.69314718055994530942;
    // Rounding to the nearest k keeps r within half of ln 2: x = 1 gives k = 1 and r = 0.307.
    const double k = std::floor(x / ln2 + 0.5);
    const double r = x - k * ln2;
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 13; ++n) {
        term *= r / n;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

double Exp2(double x) { return Exp(x * 0.69314718055994530942); }

double Clamp(double v, double low, double high) { return v < low ? low : (v > high ? high : v); }

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

double SmoothStep(double edge0, double edge1, double x) {
    const double t = Clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
