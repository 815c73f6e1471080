// Scenario cases as data: a key script and the facts expected of the frames
// it names, checked by one runner. A case in a table:
//
//   {"HoldingSpaceDropsOneDisc", "1 Enter\n3-20 Space\n",
//    {{21, "cell(0,0)=p1 cell(1,0)=empty"}}},
//
// Each named frame is saved without a "save" line. Facts, space-separated:
//   blank                 nothing is lit
//   board                 the board screen is shown
//   cell(R,C)=empty|p1|p2 row R (0 at the bottom), column C (0 at the left)
//   marker=C              the marker stands over column C alone
//   cursor=start|exit|both|none   the rows the "->" cursor stands at
//   win, hint, no-win, no-hint, no-help   the win message, the Esc hint, the
//                         title's help text
//   same-as=T             the frame is the one of tick T, pixel for pixel
// Every run must end as the script's "end" says and with status 0.
#ifndef VELMORA_TESTING_SCENARIO_CASES_H
#define VELMORA_TESTING_SCENARIO_CASES_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

struct FrameFacts {
    int tick;
    std::string facts;
};

struct ScenarioCase {
    const char* name;  // letters and digits: it names the test
    std::string keys;
    std::vector<FrameFacts> frames;
};

// Reports every fact that does not hold as a test failure.
void CheckScenarioCase(const ScenarioCase& scenario);

// For failure messages.
inline std::ostream& operator<<(std::ostream& out, const ScenarioCase& scenario) {
    return out << scenario.name;
}

// One test per case of a table, named Cases/SUITE.Holds/<case name>.
#define SCENARIO_CASES(SUITE, TABLE)                                   \
    class SUITE : public ::testing::TestWithParam<ScenarioCase> {};    \
    TEST_P(SUITE, Holds) { CheckScenarioCase(GetParam()); }            \
    INSTANTIATE_TEST_SUITE_P(Cases, SUITE, ::testing::ValuesIn(TABLE), \
                             [](const auto& info) { return std::string(info.param.name); })

#endif
