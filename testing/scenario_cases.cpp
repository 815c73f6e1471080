/*
 * Turns one table case into a single run and a series of checks. The case's keys and a save line
 * for each named frame form the script; RunScenario plays it, and the facts listed for each frame
 * are then tested against the saved picture. A fact is split at its first '=' and answered by a
 * reader from frame_facts.h, which also leaves what was seen as text for the message. A misspelt
 * fact fails instead of being skipped. Failures do not stop the case, so one run can report
 * several.
 */
#include "testing/scenario_cases.h"

#include "testing/frame_facts.h"
#include "testing/scenario.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// The numbers are the ones CellShows is compared with in Holds.
int CellValue(const std::string& word) {
    if (word == "empty") return 0;
    if (word == "p1") return 1;
    if (word == "p2") return 2;
    return -3;  // matches no reading: the fact fails and names itself
}

std::string CursorRows(const Frame& frame) {
    const bool start = CursorAt(frame, 0), exit = CursorAt(frame, 1);
    return start && exit ? "both" : start ? "start" : exit ? "exit" : "none";
}

// One fact about the frame of `tick`; false with what was seen instead.
bool Holds(const std::string& fact, int tick, const ScenarioResult& r, std::string* seen) {
    // at() throws for an unsaved tick, so the caller checks for the frame first.
    const Frame& frame = r.frames.at(tick);
    const size_t equals = fact.find('=');
    const std::string name = fact.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : fact.substr(equals + 1);
    // Notes what was seen before any negation: with the message up, "no-win" fails and reports
    // "shown".
    auto flag = [seen](bool shown) {
        *seen = shown ? "shown" : "not shown";
        return shown;
    };
    // These compare the whole fact, so "win=1" ends at "no such fact".
    if (fact == "blank") return flag(Blank(frame));
    if (fact == "board") return flag(BoardShown(frame));
    if (fact == "win") return flag(WinMessageShown(frame));
    if (fact == "hint") return flag(EscHintShown(frame));
    if (fact == "no-win") return !flag(WinMessageShown(frame));
    if (fact == "no-hint") return !flag(EscHintShown(frame));
    if (fact == "no-help") return !flag(HelpTextShown(frame));
    if (name == "cursor") {
        *seen = CursorRows(frame);
        return *seen == value;
    }
    if (name == "marker") {
        const int column = MarkerColumn(frame);
        *seen = std::to_string(column);
        return *seen == value;
    }
    int row = -1, column = -1;
    char close = 0;
    // The third conversion has to read the ')', so "cell(2,3" gives only 2 and is refused. The
    // range check keeps "cell(6,0)" from reaching CellShows.
    if (std::sscanf(name.c_str(), "cell(%d,%d%c", &row, &column, &close) == 3 && close == ')' &&
        row >= 0 && row < 6 && column >= 0 && column < 7) {
        const int shows = CellShows(frame, row, column);
        *seen = shows == 0 ? "empty" : shows == 1 ? "p1" : shows == 2 ? "p2" : "something else";
        return shows == CellValue(value);
    }
    if (name == "same-as") {
        // The other tick must be saved too, by its own entry in the case or by a save line in the
        // keys.
        const int other = std::atoi(value.c_str());
        if (!r.frames.count(other)) {
            *seen = "no frame " + value + " to compare with";
            return false;
        }
        *seen = "a different frame";
        return frame == r.frames.at(other);
    }
    *seen = "no such fact";
    return false;
}

}  // namespace

void CheckScenarioCase(const ScenarioCase& scenario) {
    std::string script = scenario.keys;
    // The keys must end in a newline, or the first save line would run into their last one. Save
    // lines follow even an "end" line and need not be in tick order.
    for (const FrameFacts& f : scenario.frames) script += std::to_string(f.tick) + " save\n";
    const ScenarioResult r = RunScenario(script);
    EXPECT_EQ(r.runnerStatus, 0) << r.output;
    EXPECT_EQ(r.gameStatus, 0) << r.output;
    for (const FrameFacts& f : scenario.frames) {
        if (!r.frames.count(f.tick)) {
            ADD_FAILURE() << "frame " << f.tick << " was not shown\n" << r.output;
            continue;
        }
        std::istringstream facts(f.facts);
        std::string fact, seen;
        while (facts >> fact) {
            if (!Holds(fact, f.tick, r, &seen))
                ADD_FAILURE() << "tick " << f.tick << ": " << fact << " does not hold (" << seen
                              << ")";
        }
    }
}
