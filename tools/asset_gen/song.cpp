/*
 * Holds the song as text and turns it into numbers. Chord names become a bass note and three upper
 * notes, tunes become timed MIDI notes, and a second voice can be found below a tune from the
 * chord under it. The sections play in list order, and the number of chords in each sets how many
 * bars it lasts.
 */
#include "tools/asset_gen/song.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

// Lengths between bar marks add up to 16, one bar per chord. The marks are skipped in parsing, so
// a wrong sum shifts all later notes of the section against the chords.
const char kVerseTune[] =
    "E4 2 A4 2 r 2 A4 2 C5 2 B4 2 A4 2 G4 2 | A4 4 F4 2 r 2 A4 2 C5 2 A4 2 r 2 |"
    "G4 2 C5 2 r 2 C5 2 E5 2 D5 2 C5 2 D5 2 | B4 6 G4 2 D5 4 r 4 |"
    "E4 2 A4 2 r 2 A4 2 C5 2 B4 2 A4 2 G4 2 | A4 4 F4 2 r 2 C5 2 D5 2 E5 2 F5 2 |"
    "E5 4 D5 2 C5 2 G4 2 C5 2 E5 2 G5 2 | D5 8 B4 4 G4 4";

const char kBuildTune[] =
    "A4 4 D5 4 F5 4 E5 2 D5 2 | B4 4 E5 4 G5 4 F5 2 E5 2 |"
    "C5 4 F5 4 A5 4 G5 2 F5 2 | D5 4 G5 4 B5 8";

const char kChorusTune[] =
    "C5 2 A4 2 C5 2 F5 4 E5 2 D5 2 C5 2 | D5 2 B4 2 D5 2 G5 4 F5 2 E5 2 D5 2 |"
    "E5 3 D5 1 E5 2 G5 2 B5 4 A5 2 G5 2 | A5 6 E5 2 C5 4 r 4 |"
    "C5 2 A4 2 C5 2 F5 4 E5 2 D5 2 C5 2 | D5 2 B4 2 D5 2 G5 4 A5 2 B5 2 C6 2 |"
    "C6 4 B5 2 A5 2 G5 2 E5 2 G5 2 A5 2 | A5 12 r 4";

const char kBreakTune[] = "A5 4 G5 4 F5 4 E5 4 | D5 4 E5 4 G5 8 | B5 4 A5 4 G5 4 E5 4 | A5 16";

// Differs from the first chorus only in its last bar, which keeps moving and leads into the
// ending's A5 instead of resting.
const char kLastChorusTune[] =
    "C5 2 A4 2 C5 2 F5 4 E5 2 D5 2 C5 2 | D5 2 B4 2 D5 2 G5 4 F5 2 E5 2 D5 2 |"
    "E5 3 D5 1 E5 2 G5 2 B5 4 A5 2 G5 2 | A5 6 E5 2 C5 4 r 4 |"
    "C5 2 A4 2 C5 2 F5 4 E5 2 D5 2 C5 2 | D5 2 B4 2 D5 2 G5 4 A5 2 B5 2 C6 2 |"
    "C6 4 B5 2 A5 2 G5 2 E5 2 G5 2 A5 2 | A5 4 E5 2 A5 2 C6 4 B5 4";

int PitchClass(char letter) {
    switch (letter) {
        case 'C': return 0;
        case 'D': return 2;
        case 'E': return 4;
        case 'F': return 5;
        case 'G': return 7;
        case 'A': return 9;
        case 'B': return 11;
        // Marks a rest: ParseTune adds no note for it but still counts its length.
        default: return -1;
    }
}

}  // namespace

// Built on the first call and kept, so the reference stays good for callers.
const std::vector<Section>& SongSections() {
    static const std::vector<Section> sections{
        {Part::kIntro, "Am F C G", ""},
        {Part::kVerse, "Am F C G Am F C G", kVerseTune},
        {Part::kBuild, "Dm Em F G", kBuildTune},
        {Part::kChorus, "F G Em Am F G Am Am", kChorusTune},
        {Part::kBreak, "F G Em Am", kBreakTune},
        {Part::kLastChorus, "F G Em Am F G Am Am", kLastChorusTune},
        {Part::kEnding, "Am", "A5 16"},
    };
    return sections;
}

std::vector<std::string> ChordNames(const char* chords) {
    std::vector<std::string> names;
    std::istringstream in(chords);
    for (std::string name; in >> name;) names.push_back(name);
    return names;
}

// Upper notes stay between 55 and 65, so chords change by small moves: Am to F only lifts 64 to
// 65. An unknown name plays as Am.
Chord ChordNamed(const std::string& name) {
    if (name == "Am") return {45, {57, 60, 64}};
    if (name == "F") return {41, {57, 60, 65}};
    if (name == "C") return {48, {55, 60, 64}};
    if (name == "G") return {43, {55, 59, 62}};
    if (name == "Dm") return {38, {57, 62, 65}};
    if (name == "Em") return {40, {55, 59, 64}};
    return {45, {57, 60, 64}};
}

std::vector<TuneNote> ParseTune(const char* tune) {
    std::vector<TuneNote> notes;
    std::istringstream in(tune);
    int step = 0;
    for (std::string pitch; in >> pitch;) {
        if (pitch == "|") continue;
        int length = 0;
        in >> length;
        const int pc = PitchClass(static_cast<char>(std::toupper(pitch[0])));
        if (pc >= 0) {
            size_t at = 1;
            int shift = 0;
            if (pitch.size() > at && pitch[at] == '#') shift = 1, ++at;
            if (pitch.size() > at && pitch[at] == 'b') shift = -1, ++at;
            // Octave 4 starts at MIDI 60. F#4 has class 5 and shift 1, so 12 * 5 + 5 + 1 = 66.
            const int octave = std::atoi(pitch.c_str() + at);
            notes.push_back({step, length, 12 * (octave + 1) + pc + shift});
        }
        step += length;
    }
    return notes;
}

int HarmonyBelow(int note, const Chord& chord) {
    // Three semitones at least, so the two voices never rub as a second.
    for (int below = note - 3; below > note - 12; --below) {
        // A match in any octave counts. C5 is 72 over F: 69 is tried first and is an octave above
        // the chord's 57, so A4 is returned.
        for (int tone : chord.notes) {
            if ((below - tone) % 12 == 0) return below;
        }
    }
    // Reached only if the chord's tones all share a pitch class with note or the two semitones
    // below it; otherwise the search finds one.
    return note - 12;
}
