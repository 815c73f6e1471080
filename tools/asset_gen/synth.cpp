/*
 * Each instrument computes its hit sample by sample and sums it into the caller's bus, so
 * overlapping sounds mix and nothing here clears or limits the total. A note runs from oscillators
 * through two low-pass stages to an envelope; the drums shape noise, and for kick and snare a sine
 * too, with exponential decays. Noise is seeded from the start sample, so the same call gives the
 * same hit again. The bus must have its full length beforehand, because Add does not grow it.
 */
#include "tools/asset_gen/synth.h"

#include "tools/asset_gen/det_math.h"

namespace {

constexpr double kDt = 1.0 / kSampleRate;

// xorshift32, seeded from where the hit starts so every hit is its own.
class Noise {
public:
    // The low bit is forced on because a xorshift state of zero would stay zero for good.
    explicit Noise(size_t seed) : state_(static_cast<uint32_t>(seed * 2654435761u) | 1u) {}
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Dividing by 2^31 and taking away 1 spreads the 32-bit state over -1 to 1.
        return state_ / 2147483648.0 - 1.0;
    }

private:
    uint32_t state_;
};

// Smoothing at the jumps of a saw or square keeps the high notes clean.
double Blep(double t, double dt) {
    // Just after the jump the correction runs from -1 at t = 0 to 0 one step later. A saw at phase
    // 0 thus gives -1 - (-1) = 0, the middle of its jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    // The mirror case in the last step before the wrap, rising from 0 to 1.
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Pulse(double phase, double dt, double width) {
    // Phase counted from the falling edge: with width 0.25, phase 0.25 becomes 1.0 and wraps to 0,
    // where Blep smooths that edge.
    double shifted = phase + 1.0 - width;
    if (shifted >= 1.0) shifted -= 1.0;
    const double naive = phase < width ? 1.0 : -1.0;
    return naive + Blep(phase, dt) - Blep(shifted, dt);
}

double Oscillator(Wave wave, double phase, double dt, double age) {
    switch (wave) {
        case Wave::kSaw: return 2.0 * phase - 1.0 - Blep(phase, dt);
        case Wave::kSquare: return Pulse(phase, dt, 0.5);
        case Wave::kThinPulse: return Pulse(phase, dt, 0.25);
        case Wave::kBell: {
            // The modulation fades over a quarter of a second, so a bright strike mellows towards
            // a plain sine. Dividing by 6.283 turns radians into the turns SinTurns takes.
            const double index = 1.6 * Exp(-age / 0.25);
            return SinTurns(phase + index * SinTurns(phase * 3.0) / 6.283);
        }
    }
    return 0.0;
}

// One-pole low-pass step towards input with the corner at hz.
double LowPass(double& state, double input, double hz) {
    // Staying under half the sample rate keeps the tangent below finite and positive, so g / (1 +
    // g) lies between 0 and 1 and the state never overshoots its input.
    const double x = Clamp(hz, 20.0, kSampleRate * 0.45) / kSampleRate;
    const double g = SinTurns(x / 2.0) / CosTurns(x / 2.0);
    state += (input - state) * (g / (1.0 + g));
    return state;
}

void Add(Bus& bus, size_t at, double value) {
    // A tail that runs past the end of the bus is cut off here.
    if (at < bus.size()) bus[at] += value;
}

}  // namespace

// Note 69 is 440 Hz and twelve semitones double it, so 81 gives 880.
double MidiHz(double note) { return 440.0 * Exp2((note - 69.0) / 12.0); }

// The voice's decay, release and sweepTime are used as divisors and must be above zero; attack may
// be zero.
void AddNote(Bus& bus, size_t start, size_t length, int note, double level, const Voice& voice) {
    const double hz = MidiHz(note);
    const double detune = Exp2(voice.detuneCents / 1200.0);
    // The tail lasts six release times, by when the envelope is down to e^-6, about 0.25 percent,
    // and can stop without a click.
    const size_t total = length + static_cast<size_t>(voice.release * 6.0 * kSampleRate);
    const double decayStep = Exp(-kDt / voice.decay);
    const double releaseStep = Exp(-kDt / voice.release);
    double phaseA = 0.0;
    // The second oscillator starts off the first one's phase, so the two do not begin in step.
    double phaseB = 0.37;
    double envelope = 0.0;
    double fall = 1.0;  // the part above sustain, decaying
    double filterA = 0.0;
    double filterB = 0.0;
    for (size_t i = 0; i < total; ++i) {
        const double age = i * kDt;
        if (i < length) {
            const double rise = voice.attack > 0.0 ? Clamp(age / voice.attack, 0.0, 1.0) : 1.0;
            // With sustain 0.6 and fall at 0.5 the level is 0.6 + 0.4 * 0.5 = 0.8.
            envelope = rise * (voice.sustain + (1.0 - voice.sustain) * fall);
            fall *= decayStep;
        } else {
            // The release starts from whatever level was reached, so a note that ends during its
            // attack does not jump.
            envelope *= releaseStep;
        }
        double bend = 1.0;
        if (voice.vibrato > 0.0 && age > 0.15) {
            const double depth = voice.vibrato * Clamp((age - 0.15) / 0.2, 0.0, 1.0);
            // Semitones over 12 are octaves, which Exp2 turns into a pitch factor. The depth grows
            // from zero, so the vibrato sets in without a step.
            bend = Exp2(depth * SinTurns(age * 5.5) / 12.0);
        }
        const double dtA = hz * bend * kDt;
        double sample = Oscillator(voice.wave, phaseA, dtA, age);
        phaseA += dtA;
        if (phaseA >= 1.0) phaseA -= 1.0;
        if (voice.detuneCents != 0.0) {
            const double dtB = dtA * detune;
            // Averaging keeps a detuned pair within the level of a single oscillator.
            sample = 0.5 * (sample + Oscillator(voice.wave, phaseB, dtB, age));
            phaseB += dtB;
            if (phaseB >= 1.0) phaseB -= 1.0;
        }
        const double corner = voice.cutoff + voice.cutoffSweep * Exp(-age / voice.sweepTime);
        sample = LowPass(filterB, LowPass(filterA, sample, corner), corner);
        Add(bus, start + i, sample * envelope * level);
    }
}

void AddKick(Bus& bus, size_t start, double level) {
    const size_t total = static_cast<size_t>(0.45 * kSampleRate);
    Noise noise(start);
    double phase = 0.0;
    for (size_t i = 0; i < total; ++i) {
        const double t = i * kDt;
        // The pitch drops from 166 Hz towards 46 Hz, which gives the thump.
        const double hz = 46.0 + 120.0 * Exp(-t / 0.03);
        const double body = SinTurns(phase) * Exp(-t / 0.22);
        const double click = noise.Next() * Exp(-t / 0.003) * 0.35;
        phase += hz * kDt;
        Add(bus, start + i, (body + click) * level);
    }
}

void AddSnare(Bus& bus, size_t start, double level) {
    const size_t total = static_cast<size_t>(0.3 * kSampleRate);
    // The added offset gives a snare other noise than a kick starting on the same sample; hat and
    // crash have offsets of their own.
    Noise noise(start + 11);
    double low = 0.0;
    double phase = 0.0;
    for (size_t i = 0; i < total; ++i) {
        const double t = i * kDt;
        const double n = noise.Next();
        // Taking the low-passed part away from the noise leaves its high end.
        const double bright = n - LowPass(low, n, 1800.0);
        const double tone = SinTurns(phase) * Exp(-t / 0.045);
        phase += (180.0 + 60.0 * Exp(-t / 0.02)) * kDt;
        Add(bus, start + i, (0.55 * tone + 0.8 * bright * Exp(-t / 0.09)) * level);
    }
}

void AddHat(Bus& bus, size_t start, double level, bool open) {
    const double decay = open ? 0.14 : 0.028;
    const size_t total = static_cast<size_t>(decay * 6.0 * kSampleRate);
    Noise noise(start + 23);
    double low = 0.0;
    double lower = 0.0;
    double top = 0.0;
    for (size_t i = 0; i < total; ++i) {
        // Two high-pass stages keep the hat a sizzle rather than a hiss; the
        // very top is softened, so that it shines without hurting.
        const double n = noise.Next();
        const double once = n - LowPass(low, n, 6000.0);
        const double hiss = 1.6 * LowPass(top, once - LowPass(lower, once, 6000.0), 14000.0);
        Add(bus, start + i, hiss * Exp(-(i * kDt) / decay) * level);
    }
}

void AddCrash(Bus& bus, size_t start, double level) {
    // Four decay times of 0.55 s, which leaves about 2 percent at the cut.
    const size_t total = static_cast<size_t>(2.2 * kSampleRate);
    Noise noise(start + 37);
    double low = 0.0;
    for (size_t i = 0; i < total; ++i) {
        const double n = noise.Next();
        const double hiss = n - LowPass(low, n, 4500.0);
        Add(bus, start + i, hiss * Exp(-(i * kDt) / 0.55) * level);
    }
}
