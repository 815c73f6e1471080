/*
 * Plays the song's text into separate stems, has them mixed down and writes the result as a
 * one-channel WAVE file. The sections are walked twice: once to count the steps that size the
 * buses, then to fill them, with drums, bass and chords laid bar by bar and the tune a section at
 * a time. Positions are counted in sixteenths from the start of the song and turned into samples
 * only when a sound is placed. The kicks are also recorded by position, because the mixdown ducks
 * the bass and chords under them.
 */
#include "tools/asset_gen/music.h"

#include "tools/asset_gen/mastering.h"
#include "tools/asset_gen/song.h"
#include "tools/asset_gen/synth.h"
#include "tools/asset_gen/wav_write.h"

namespace {

// Samples in one sixteenth, about 0.107 s at 140 beats a minute. Kept as a double, since it need
// not be whole.
constexpr double kStepSamples = kSampleRate * 60.0 / (kBeatsPerMinute * 4.0);

//                       wave            detune attack decay  sus   rel   cut   sweep  time  vib
const Voice kBassVoice{Wave::kSaw, 0.0, 0.003, 0.12, 0.55, 0.04, 320, 1500, 0.06, 0.0};
const Voice kStabVoice{Wave::kSaw, 12.0, 0.002, 0.12, 0.25, 0.06, 900, 2600, 0.05, 0.0};
const Voice kPadVoice{Wave::kSaw, 9.0, 0.25, 1.0, 0.8, 0.35, 1100, 0, 1.0, 0.0};
const Voice kArpVoice{Wave::kThinPulse, 0.0, 0.001, 0.09, 0.0, 0.05, 1800, 3000, 0.04, 0.0};
const Voice kLeadVoice{Wave::kSaw, 8.0, 0.008, 0.3, 0.75, 0.08, 2600, 2500, 0.08, 0.15};
const Voice kHarmonyVoice{Wave::kThinPulse, 0.0, 0.008, 0.3, 0.6, 0.08, 2000, 1500, 0.08, 0.1};
const Voice kBellVoice{Wave::kBell, 0.0, 0.001, 0.6, 0.2, 0.3, 5000, 0, 1.0, 0.0};

// Multiplies from the start of the song and cuts the fraction once, so a start is less than a
// sample early however late it falls; adding up whole-sample steps would drift.
size_t StepStart(double step) { return static_cast<size_t>(step * kStepSamples); }
size_t Steps(double steps) { return static_cast<size_t>(steps * kStepSamples); }

bool IsChorus(Part part) { return part == Part::kChorus || part == Part::kLastChorus; }

// Where a bar sits both in its section and in the song. The verse follows four intro bars, so its
// second bar has bar 1 and step 80, and At(4) is the start of step 84.
struct BarPlace {
    Part part;
    int bar;   // within its section
    int bars;  // in the section
    int step;  // first sixteenth of the bar in the song
    Chord chord;
    bool Last() const { return bar == bars - 1; }
    size_t At(double s) const { return StepStart(step + s); }
};

// Kicks have to go through here: one added straight to the drums would sound, but bass and chords
// would not dip under it.
void Kick(Stems& stems, size_t at) {
    AddKick(stems.drums, at, 0.9);
    stems.kicks.push_back(at);
}

// The level climbs in a straight line and reaches to only on step 15. With every at 2 the last hit
// is step 14, so a roll from 0.1 to 0.35 ends near 0.33.
void SnareRoll(Stems& stems, const BarPlace& p, int every, double from, double to) {
    for (int s = 0; s < kStepsPerBar; s += every) {
        AddSnare(stems.drums, p.At(s), from + (to - from) * s / (kStepsPerBar - 1));
    }
}

void DrumBar(Stems& stems, const BarPlace& p) {
    if (p.part == Part::kEnding) {
        Kick(stems, p.At(0));
        AddCrash(stems.drums, p.At(0), 0.24);
        return;
    }
    // The first two bars of the intro and the break are thinned out. The intro still has its kicks
    // there; the break has none until its third bar.
    const bool quiet = (p.part == Part::kBreak || p.part == Part::kIntro) && p.bar < 2;
    if (p.part != Part::kBreak || p.bar >= 2) {
        for (int s = 0; s < kStepsPerBar; s += 4) Kick(stems, p.At(s));
    }
    if (p.bar == 0 && p.part != Part::kBuild && p.part != Part::kBreak) {
        AddCrash(stems.drums, p.At(0), 0.22);
    }
    // A chorus has eight bars, so this softer crash marks its second half.
    if (IsChorus(p.part) && p.bar == 4) AddCrash(stems.drums, p.At(0), 0.15);

    // A roll takes the place of the plain snare on beats two and four, so the two never sound in
    // the same bar.
    if (p.part == Part::kBuild && p.Last()) {
        SnareRoll(stems, p, 1, 0.15, 0.6);
    } else if (p.part == Part::kBreak && p.bar == 2) {
        SnareRoll(stems, p, 2, 0.1, 0.35);
    } else if (p.part == Part::kBreak && p.bar == 3) {
        SnareRoll(stems, p, 1, 0.3, 0.65);
    } else if (!quiet && p.part != Part::kBreak) {
        AddSnare(stems.drums, p.At(4), 0.5);
        AddSnare(stems.drums, p.At(12), 0.5);
        if (p.Last()) {
            AddSnare(stems.drums, p.At(14), 0.28);
            AddSnare(stems.drums, p.At(15), 0.36);
        }
    }

    for (int s = 0; s < kStepsPerBar; ++s) {
        // Steps 2, 6, 10 and 14, halfway between the kicks. Choruses leave the kick's own steps
        // free of hats.
        const bool offbeat = s % 4 == 2;
        if (IsChorus(p.part)) {
            if (offbeat)
                AddHat(stems.drums, p.At(s), 0.13, true);
            else if (s % 2 == 1)
                AddHat(stems.drums, p.At(s), 0.07, false);
        } else if (quiet || p.part == Part::kBreak) {
            if (offbeat) AddHat(stems.drums, p.At(s), 0.09, false);
        } else if (p.part == Part::kBuild) {
            if (s % 2 == 0) AddHat(stems.drums, p.At(s), offbeat ? 0.12 : 0.07, false);
        } else {
            AddHat(stems.drums, p.At(s), offbeat ? 0.1 : 0.055, false);
        }
    }
}

void BassBar(Stems& stems, const BarPlace& p) {
    // Semitones above the chord's root, one entry per eighth. Over Am, root 45, this one plays 45
    // 45 57 45 45 52 57 45; it serves the verse and the later half of the intro.
    static const int kDriving[8] = {0, 0, 12, 0, 0, 7, 12, 0};
    static const int kStraight[8] = {0, 0, 0, 0, 0, 0, 0, 12};
    static const int kOctaves[8] = {0, 12, 0, 12, 0, 12, 0, 12};
    const int* pattern = kDriving;
    if (p.part == Part::kIntro && p.bar < 2) return;
    // One note held for 15.5 of the 16 steps, ending just before the next bar.
    if (p.part == Part::kEnding || (p.part == Part::kBreak && p.bar < 2)) {
        AddNote(stems.bass, p.At(0), Steps(15.5), p.chord.bass, 0.42, kBassVoice);
        return;
    }
    if (p.part == Part::kBuild || p.part == Part::kBreak) pattern = kStraight;
    if (IsChorus(p.part)) pattern = kOctaves;
    for (int e = 0; e < 8; ++e) {
        AddNote(stems.bass, p.At(2 * e), Steps(1.7), p.chord.bass + pattern[e], 0.42, kBassVoice);
    }
}

// Stacks up to three layers by section: stabs alone in the verse, stabs over a faint pad in the
// chorus, pad and arpeggio in intro, build and break, all three in the last chorus, and the pad
// alone at the end.
void ChordBar(Stems& stems, const BarPlace& p) {
    const bool stabs = p.part == Part::kVerse || IsChorus(p.part);
    const bool arp = p.part == Part::kIntro || p.part == Part::kBuild || p.part == Part::kBreak ||
                     p.part == Part::kLastChorus;
    const double pad = IsChorus(p.part) ? 0.03 : (p.part == Part::kVerse ? 0.0 : 0.055);
    for (int v = 0; v < 3; ++v) {
        const int note = p.chord.notes[v];
        if (pad > 0.0) AddNote(stems.chords, p.At(0), Steps(15.6), note, pad, kPadVoice);
        if (!stabs) continue;
        // Stabs fall two steps after each kick, about 0.21 s, when the ducking has faded to some 6
        // percent of its full dip.
        for (int s = 2; s < kStepsPerBar; s += 4) {
            AddNote(stems.chords, p.At(s), Steps(1.3), note, 0.1, kStabVoice);
        }
    }
    if (!arp) return;
    // Indexes into tones, the chord an octave up with its lowest note repeated another octave
    // higher. Am gives 69 72 76 81 76 72 76 81, twice a bar.
    static const int kOrder[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    const int tones[4] = {p.chord.notes[0] + 12, p.chord.notes[1] + 12, p.chord.notes[2] + 12,
                          p.chord.notes[0] + 24};
    for (int s = 0; s < kStepsPerBar; ++s) {
        const double level = p.part == Part::kLastChorus ? 0.045 : 0.065;
        AddNote(stems.chords, p.At(s), Steps(0.8), tones[kOrder[s % 8]], level, kArpVoice);
    }
}

void TuneSection(Stems& stems, const Section& section, int firstStep) {
    const bool bell = section.part == Part::kBreak;
    const std::vector<std::string> chords = ChordNames(section.chords);
    for (const TuneNote& n : ParseTune(section.tune)) {
        const size_t at = StepStart(firstStep + n.step);
        // A quarter step is held back so that repeated notes stay apart. Lengths in the tune must
        // be at least 1, as the result is unsigned.
        const size_t length = Steps(n.length - 0.25);
        if (bell) {
            AddNote(stems.lead, at, length, n.note, 0.24, kBellVoice);
            continue;
        }
        AddNote(stems.lead, at, length, n.note, 0.2, kLeadVoice);
        if (section.part == Part::kLastChorus) {
            // Note steps count from the section's start, so step 20 lies in bar 1 and takes the
            // second chord. Notes beyond the last chord keep that chord.
            const size_t bar = static_cast<size_t>(n.step / kStepsPerBar);
            const Chord chord = ChordNamed(chords[bar < chords.size() ? bar : chords.size() - 1]);
            AddNote(stems.lead, at, length, HarmonyBelow(n.note, chord), 0.09, kHarmonyVoice);
        }
    }
}

}  // namespace

bool MakeMusic(const std::string& path) {
    // Length comes from the chords alone, one bar each: 37 bars, 592 steps, a little over 63
    // seconds. A tune longer than its chords would run into the next section.
    int songSteps = 0;
    for (const Section& section : SongSections()) {
        songSteps += static_cast<int>(ChordNames(section.chords).size()) * kStepsPerBar;
    }
    const size_t length = StepStart(songSteps);
    // The buses share one length because MixDown indexes them all by that of the drums.
    Stems stems{Bus(length, 0.0), Bus(length, 0.0), Bus(length, 0.0), Bus(length, 0.0), {}};
    int step = 0;
    for (const Section& section : SongSections()) {
        const std::vector<std::string> names = ChordNames(section.chords);
        const int bars = static_cast<int>(names.size());
        for (int bar = 0; bar < bars; ++bar) {
            const BarPlace place{section.part, bar, bars, step + bar * kStepsPerBar,
                                 ChordNamed(names[bar])};
            DrumBar(stems, place);
            BassBar(stems, place);
            ChordBar(stems, place);
        }
        TuneSection(stems, section, step);
        step += bars * kStepsPerBar;
    }
    return WriteWavFile(path, kSampleRate, 1, MixDown(stems));
}
