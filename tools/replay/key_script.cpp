#include "tools/replay/key_script.h"

#include "platform/key_codes.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace {

bool ParseNumber(const std::string& word, int* value) {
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
    return ParseNumber(word, code) && *code <= 255;
}

constexpr int kMaxPads = 8;

bool ParseAxis(const std::string& word, int* value) {
    const bool negative = !word.empty() && word[0] == '-';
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
    if (!ParseNumber(word.substr(3, colon == std::string::npos ? colon : colon - 3), &number) ||
        number < 1 || number > kMaxPads) {
        *why = "controllers are pad1 to pad" + std::to_string(kMaxPads);
        return false;
    }
    if (tick->pads.size() < static_cast<size_t>(number))
        tick->pads.resize(static_cast<size_t>(number));
    PadState& pad = tick->pads[static_cast<size_t>(number - 1)];
    if (colon == std::string::npos) return true;
    const std::string what = word.substr(colon + 1);
    static const std::map<std::string, PadButton> buttons = {
        {"South", kPadSouth}, {"Start", kPadStart}, {"Back", kPadBack},  {"Up", kPadUp},
        {"Down", kPadDown},   {"Left", kPadLeft},   {"Right", kPadRight}};
    const auto found = buttons.find(what);
    if (found != buttons.end()) {
        pad.buttons |= found->second;
        return true;
    }
    const size_t comma = what.find(',');
    if (what.compare(0, 6, "stick=") == 0 && comma != std::string::npos &&
        ParseAxis(what.substr(6, comma - 6), &pad.stickX) &&
        ParseAxis(what.substr(comma + 1), &pad.stickY))
        return true;
    *why = "unknown controller input '" + what + "'";
    return false;
}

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

}  // namespace

bool ParseKeyScript(const std::string& text, KeyScript* script, std::string* error) {
    *script = KeyScript();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    int lastTick = 0;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string first;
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
        if (to > kMaxScriptTick)
            return fail("tick " + std::to_string(to) + " is past the last a script may name (" +
                        std::to_string(kMaxScriptTick) + ")");
        if (static_cast<size_t>(to) >= script->config.ticks.size())
            script->config.ticks.resize(static_cast<size_t>(to) + 1);
        lastTick = std::max(lastTick, to);
        std::string word;
        while (words >> word) {
            for (int tick = from; tick <= to; ++tick) {
                HeadlessTick& t = script->config.ticks[static_cast<size_t>(tick)];
                int code = 0;
                if (word == "close") {
                    t.close = true;
                } else if (word == "inactive") {
                    t.inactive = true;
                } else if (word == "exposed") {
                    t.exposed = true;
                } else if (word == "save") {
                    script->saves.insert(tick);
                } else if (ParseKey(word, &code)) {
                    t.keys[static_cast<size_t>(code)] = 1;
                } else if (word.compare(0, 3, "pad") == 0) {
                    std::string why;
                    if (!ParsePad(word, &t, &why)) return fail(why);
                } else {
                    return fail("unknown word '" + word + "'");
                }
            }
        }
    }
    // One quiet tick after the last named one, so its keys are seen released.
    script->config.ticks.resize(static_cast<size_t>(lastTick) + 2);
    return true;
}
