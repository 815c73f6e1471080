// What "Beat Rush" plays: its sections, chords and tunes, as text.
#ifndef VELMORA_ASSET_GEN_SONG_H
#define VELMORA_ASSET_GEN_SONG_H

#include <string>
#include <vector>

enum class Part { kIntro, kVerse, kBuild, kChorus, kBreak, kLastChorus, kEnding };

struct Section {
    Part part;
    const char* chords;  // one chord name per bar
    const char* tune;    // see ParseTune; empty for none
};

struct Chord {
    int bass;      // MIDI note of the root, low
    int notes[3];  // close voicing around middle C
};

// A note of a tune, timed in sixteenths from the start of its section.
struct TuneNote {
    int step;
    int length;
    int note;  // MIDI
};

constexpr double kBeatsPerMinute = 140.0;
constexpr int kStepsPerBar = 16;

const std::vector<Section>& SongSections();
std::vector<std::string> ChordNames(const char* chords);
Chord ChordNamed(const std::string& name);
// "C5 2 r 2 F#4 4": pitch (or r for a rest) and length in sixteenths;
// bars may be marked with | for reading.
std::vector<TuneNote> ParseTune(const char* tune);
// The nearest note of the chord at least a minor third below note.
int HarmonyBelow(int note, const Chord& chord);

#endif
