// Instruments for the tune: drums made from a fixed noise sequence and
// pitched voices, each added into a sample bus at 44100 Hz.
#ifndef VELMORA_ASSET_GEN_SYNTH_H
#define VELMORA_ASSET_GEN_SYNTH_H

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kSampleRate = 44100;

using Bus = std::vector<double>;

enum class Wave { kSaw, kSquare, kThinPulse, kBell };

struct Voice {
    Wave wave;
    double detuneCents;  // a second oscillator this far up; 0 for one
    double attack;       // seconds to full level
    double decay;        // seconds for the fall towards sustain
    double sustain;      // 0..1
    double release;      // seconds after the note ends
    double cutoff;       // low-pass corner in Hz
    double cutoffSweep;  // extra Hz at the start, fading with sweepTime
    double sweepTime;
    double vibrato;  // semitones, after the first 0.15 s
};

double MidiHz(double note);

void AddNote(Bus& bus, size_t start, size_t length, int note, double level, const Voice& voice);

void AddKick(Bus& bus, size_t start, double level);
void AddSnare(Bus& bus, size_t start, double level);
void AddHat(Bus& bus, size_t start, double level, bool open);
void AddCrash(Bus& bus, size_t start, double level);

#endif
