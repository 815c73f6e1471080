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
