/*
 * Turns a text script into the ticks of input a headless run is fed. ParseKeyScript takes lines
 * from ReadLine; a line either sets an option for the whole run or names a tick or range followed
 * by inputs. ParseWords reads those inputs once into a LineInputs, and Apply merges them into each
 * tick of the range, so several lines may add to the same tick. The memory held by ticks,
 * controllers and saves is counted along the way and kept under a bound.
 */
#include "tools/replay/key_script.h"

#include "platform/key_codes.h"

#include <algorithm>
#include <cstdlib>
#include <istream>
#include <map>
#include <sstream>
#include <vector>

namespace {

bool ParseNumber(const std::string& word, int* value) {
    // Eight digits at most, so the value, up to 99999999, fits an int and atoi cannot overflow.
    if (word.empty() || word.size() > 8) return false;
    for (char c : word)
        if (c < '0' || c > '9') return false;
    *value = std::atoi(word.c_str());
    return true;
}

bool ParseKey(const std::string& word, int* code) {
    static const std::map<std::string, int> names = {
        {"Esc", kKeyEscape}, {"Enter", kKeyEnter}, {"Space", kKeySpace}, {"Up", kKeyUp},
        {"Down", kKeyDown},  {"Left", kKeyLeft},   {"Right", kKeyRight}};
    const auto found = names.find(word);
    if (found != names.end()) {
        *code = found->second;
        return true;
    }
    // Any other key is given by its decimal code; the limit of 255 keeps it usable as an index
    // into a tick's keys.
    return ParseNumber(word, code) && *code <= 255;
}

constexpr int kMaxPads = 8;

bool ParseAxis(const std::string& word, int* value) {
    const bool negative = !word.empty() && word[0] == '-';
    // Only one minus is taken off, so "--5" still fails on the second.
    if (!ParseNumber(negative ? word.substr(1) : word, value)) return false;
    if (negative) *value = -*value;
    return *value >= -32768 && *value <= 32767;
}

// "padN", "padN:BUTTON" or "padN:stick=X,Y" into the tick's pads; false
// when the word is no controller's or is malformed.
bool ParsePad(const std::string& word, HeadlessTick* tick, std::string* why) {
    if (word.compare(0, 3, "pad") != 0) return false;
    const size_t colon = word.find(':');
    int number = 0;
    // For "pad2:Up" the colon is at 4, so one character is taken, the "2". Without a colon the
    // rest of the word is.
    if (!ParseNumber(word.substr(3, colon == std::string::npos ? colon : colon - 3), &number) ||
        number < 1 || number > kMaxPads) {
        *why = "controllers are pad1 to pad" + std::to_string(kMaxPads);
        return false;
    }
    // The list reaches up to the highest controller named, so "pad3" alone also creates the first
    // two, with nothing pressed.
    if (tick->pads.size() < static_cast<size_t>(number))
        tick->pads.resize(static_cast<size_t>(number));
    PadState& pad = tick->pads[static_cast<size_t>(number - 1)];
    // A bare "padN" makes the controller present without any input.
    if (colon == std::string::npos) return true;
    const std::string what = word.substr(colon + 1);
    static const std::map<std::string, PadButton> buttons = {
        {"South", kPadSouth}, {"Start", kPadStart}, {"Back", kPadBack},  {"Up", kPadUp},
        {"Down", kPadDown},   {"Left", kPadLeft},   {"Right", kPadRight}};
    const auto found = buttons.find(what);
    if (found != buttons.end()) {
        // Buttons add up, so several words can hold several buttons at once.
        pad.buttons |= found->second;
        return true;
    }
    // In "stick=-100,200" the comma is at 10, so X is the four characters from 6, "-100", and Y is
    // what follows.
    const size_t comma = what.find(',');
    if (what.compare(0, 6, "stick=") == 0 && comma != std::string::npos &&
        ParseAxis(what.substr(6, comma - 6), &pad.stickX) &&
        ParseAxis(what.substr(comma + 1), &pad.stickY))
        return true;
    *why = "unknown controller input '" + what + "'";
    return false;
}

// "5" gives 5 to 5 and "3-7" gives 3 to 7. A range that runs backwards fails, and so does "-3",
// whose first part is empty.
bool ParseRange(const std::string& word, int* first, int* last) {
    const size_t dash = word.find('-');
    if (dash == std::string::npos) {
        if (!ParseNumber(word, first)) return false;
        *last = *first;
    } else if (!ParseNumber(word.substr(0, dash), first) ||
               !ParseNumber(word.substr(dash + 1), last)) {
        return false;
    }
    return *first <= *last;
}

// What a line's words give each of its ticks, read once for the range.
struct LineInputs {
    HeadlessTick tick;
    // The codes set in tick.keys, listed so that Apply need not search the whole table for every
    // tick.
    std::vector<int> keys;
    // Tells a stick set to 0,0 from one not named, so that a line can centre a stick an earlier
    // line had moved.
    bool stickSet[kMaxPads] = {};
    bool save = false;
};

bool ParseWords(std::istringstream& words, LineInputs* in, std::string* why) {
    std::string word;
    while (words >> word) {
        // The fixed words are tried first, then keys, then controllers; the first word that fits
        // none of them ends the script.
        int code = 0;
        if (word == "close") {
            in->tick.close = true;
        } else if (word == "inactive") {
            in->tick.inactive = true;
        } else if (word == "exposed") {
            in->tick.exposed = true;
        } else if (word == "save") {
            in->save = true;
        } else if (ParseKey(word, &code)) {
            // A key repeated on the line is listed once.
            if (!in->tick.keys[static_cast<size_t>(code)]) in->keys.push_back(code);
            in->tick.keys[static_cast<size_t>(code)] = 1;
        } else if (word.compare(0, 3, "pad") == 0) {
            if (!ParsePad(word, &in->tick, why)) return false;
            // ParsePad has checked the number.
            if (word.find(":stick=") != std::string::npos)
                in->stickSet[std::atoi(word.c_str() + 3) - 1] = true;
        } else {
            *why = "unknown word '" + word + "'";
            return false;
        }
    }
    return true;
}

// The heap a tick's controllers take, with the allocator's own share.
size_t PadBytes(const HeadlessTick& tick) {
    // Counts capacity and not size, as that is what the vector really holds.
    return tick.pads.capacity() == 0 ? 0 : tick.pads.capacity() * sizeof(PadState) + 16;
}

void Apply(const LineInputs& in, HeadlessTick* tick) {
    for (int code : in.keys) tick->keys[static_cast<size_t>(code)] = 1;
    // Only ever grows, so controllers from earlier lines stay.
    if (tick->pads.size() < in.tick.pads.size()) tick->pads.resize(in.tick.pads.size());
    for (size_t i = 0; i < in.tick.pads.size(); ++i) {
        tick->pads[i].buttons |= in.tick.pads[i].buttons;
        // Keys, buttons and flags add up, but a stick has one position, so the later line wins.
        if (in.stickSet[i]) {
            tick->pads[i].stickX = in.tick.pads[i].stickX;
            tick->pads[i].stickY = in.tick.pads[i].stickY;
        }
    }
    tick->close = tick->close || in.tick.close;
    tick->inactive = tick->inactive || in.tick.inactive;
    tick->exposed = tick->exposed || in.tick.exposed;
}

// The next line into line, what follows a '#' skipped unread; false at the
// end, or with *tooLong when the part before the comment is over the bound.
bool ReadLine(std::streambuf& in, std::string* line, bool* tooLong) {
    line->clear();
    bool comment = false;
    int c = in.sbumpc();
    // Only an end met before any character counts as the end; an empty line, or a last one without
    // a newline, is still returned.
    if (c == std::char_traits<char>::eof()) return false;
    for (; c != std::char_traits<char>::eof() && c != '\n'; c = in.sbumpc()) {
        if (c == '#') comment = true;
        if (comment) continue;
        // Tested before the character is added, so a line of exactly the bound passes. The rest of
        // a longer one stays unread, and the caller stops there.
        if (line->size() >= kMaxScriptLineBytes) {
            *tooLong = true;
            return true;
        }
        line->push_back(static_cast<char>(c));
    }
    return true;
}

}  // namespace

bool ParseKeyScript(std::istream& input, KeyScript* script, std::string* error) {
    *script = KeyScript();
    std::string line;
    int lineNumber = 0;
    int lastTick = 0;
    // The sum of PadBytes over all ticks, kept up to date so that the check against the bound need
    // not go through them again.
    size_t padBytes = 0;
    // Returns false so that an error can be reported and returned in one statement.
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    std::streambuf* in = input.rdbuf();
    if (!in) return fail("nothing to read");
    bool tooLong = false;
    while (ReadLine(*in, &line, &tooLong)) {
        ++lineNumber;
        if (tooLong)
            return fail("longer than " + std::to_string(kMaxScriptLineBytes) +
                        " bytes before its comment");
        std::istringstream words(line);
        std::string first;
        // Blank lines and lines with only a comment have no first word.
        if (!(words >> first)) continue;
        if (first == "nodisplay") {
            script->config.noDisplay = true;
            continue;
        }
        if (first == "digests") {
            script->digests = true;
            continue;
        }
        if (first == "othercopy") {
            script->config.otherCopyRunning = true;
            continue;
        }
        if (first == "end") {
            std::string value;
            if (!(words >> value) || !ParseNumber(value, &script->expectedEnd))
                return fail("end needs a pass number");
            continue;
        }
        int from = 0, to = 0;
        if (!ParseRange(first, &from, &to)) return fail("bad tick or range '" + first + "'");
        // Checked before any room is made, so a huge tick number costs no memory.
        if (to > kMaxScriptTick)
            return fail("tick " + std::to_string(to) + " is past the last a script may name (" +
                        std::to_string(kMaxScriptTick) + ")");
        LineInputs inputs;
        std::string why;
        if (!ParseWords(words, &inputs, &why)) return fail(why);
        std::vector<HeadlessTick>& ticks = script->config.ticks;
        // Room for the quiet tick after it too, growing by half at a time but
        // never past the bound, so that the vector holds no more than it counts.
        const size_t needed = static_cast<size_t>(to) + 2;
        if (needed > ticks.capacity())
            ticks.reserve(std::min(std::max(needed, ticks.capacity() * 3 / 2),
                                   static_cast<size_t>(kMaxScriptTick) + 2));
        // Ticks skipped between lines come out as default ones, with no input.
        if (needed > ticks.size()) ticks.resize(needed);
        lastTick = std::max(lastTick, to);
        // The capacity does not change in the loop below, so this is worked out once; the
        // reference t stays valid for the same reason.
        const size_t tickBytes = ticks.capacity() * sizeof(HeadlessTick);
        for (int tick = from; tick <= to; ++tick) {
            HeadlessTick& t = ticks[static_cast<size_t>(tick)];
            // The tick's old share comes off before Apply may enlarge its controllers, and the new
            // share goes on after, so nothing is counted twice.
            padBytes -= PadBytes(t);
            Apply(inputs, &t);
            padBytes += PadBytes(t);
            if (inputs.save) script->saves.insert(tick);
            // Checked after every tick, so a long range stops soon after it passes the bound and
            // not at its end.
            const size_t bytes = tickBytes + padBytes + script->saves.size() * kSaveBytes;
            if (bytes > kMaxScriptBytes)
                return fail("tick " + std::to_string(tick) +
                            " would hold the script's ticks past the " +
                            std::to_string(kMaxScriptBytes >> 20) + " MiB a script may");
        }
    }
    if (input.bad()) return fail("cannot be read");
    // One quiet tick after the last named one, so its keys are seen released.
    script->config.ticks.resize(static_cast<size_t>(lastTick) + 2);
    return true;
}
