// The game against a broken working directory, broken assets and a hostile
// window: it must keep running and drawing what it can, end with 0, and say
// in Log.txt what went wrong.
#include "testing/fresh_dir.h"
#include "testing/png_fixtures.h"
#include "testing/scenario.h"
#include "tools/replay/key_script.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSozai = fs::path(VELMORA_SOURCE_DIR) / "sozai";
const char* const kAssets[] = {"title.png", "start.png", "exit.png",
                               "sita.png",  "ball.png",  "Beat Rush.wav"};
constexpr int kNobody = 65534;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Where each thing the game draws lies, in the title frame or the board frame.
struct Region {
    const char* name;
    bool onBoard;
    int x0, y0, x1, y1;
};

const Region kTitlePicture{"title picture", false, 84, 34, 556, 166};
const Region kStartItem{"start item", false, 237, 271, 403, 330};
const Region kExitItem{"exit item", false, 258, 371, 383, 430};
const Region kTitleDiscs{"title discs", false, 120, 180, 520, 265};
const Region kCursor{"menu cursor", false, 200, 300, 216, 316};
const Region kHint{"key hint", false, 340, 450, 640, 466};
const Region kMarker{"column marker", true, 118, 110, 161, 140};
const Region kDroppedDisc{"dropped disc", true, 120, 408, 160, 448};
const Region kGridLine{"grid line", true, 117, 150, 118, 440};
const Region kRules{"rules text", true, 450, 150, 640, 226};
const Region kAllRegions[] = {kTitlePicture, kStartItem, kExitItem,    kTitleDiscs, kCursor,
                              kHint,         kMarker,    kDroppedDisc, kGridLine,   kRules};

// The title in tick 1; Enter in tick 2, a disc into column 0 in tick 4, the
// board in tick 6.
constexpr const char* kTitleThenBoard = "1 save\n2 Enter\n4 Space\n6 save\n7 Esc\nend 7\n";

using MakeFile = std::function<void(const fs::path&)>;

void Absent(const fs::path&) {}
void ZeroBytes(const fs::path& path) { WriteBytes(path.string(), {}); }
void Words(const fs::path& path) { WriteBytes(path.string(), Bytes("a note, not a picture\n")); }
void Folder(const fs::path& path) { fs::create_directory(path); }
void Enormous(const fs::path& path) { WriteBytes(path.string(), PngDeclaring(100000, 100000)); }
void HalfOfTheReal(const fs::path& path) {
    const std::string real = ReadAll(kSozai / path.filename());
    WriteBytes(path.string(), Bytes(real.substr(0, real.size() / 2)));
}
// One byte past the kit's 64 MiB file limit, sparse so it costs nothing.
void PastTheSizeLimit(const fs::path& path) {
    WriteBytes(path.string(), Bytes(ReadAll(kSozai / path.filename())));
    ASSERT_EQ(::truncate(path.c_str(), (off_t{64} << 20) + 1), 0);
}

// A sozai/ of links to the real assets, with `broken` made by `make` instead.
void LayOutAssets(const fs::path& dir, const std::string& broken, const MakeFile& make) {
    fs::create_directory(dir / "sozai");
    for (const char* name : kAssets) {
        if (name == broken)
            make(dir / "sozai" / name);
        else
            fs::create_symlink(kSozai / name, dir / "sozai" / name);
    }
}

struct AssetFault {
    const char* what;
    const char* file;  // nullptr: no sozai/ at all
    MakeFile make;
    std::vector<std::string> logged;  // lines Log.txt must hold
    std::vector<Region> blank;        // what is not drawn; the rest is
};

TEST(BrokenAssets, EachFaultBlanksOnlyWhatNeedsThatFileAndIsLogged) {
    // The headless kit has no audio device, so the music is refused before
    // its file is read; broken sound files are tested in kit/sound/tests/sound_file_test.
    // clang-format off
    const AssetFault faults[] = {
        {"title.png missing", "title.png", Absent, {"sozai/title.png: missing"}, {kTitlePicture}},
        {"start.png missing", "start.png", Absent, {"sozai/start.png: missing"}, {kStartItem}},
        {"exit.png missing", "exit.png", Absent, {"sozai/exit.png: missing"}, {kExitItem}},
        {"sita.png missing", "sita.png", Absent, {"sozai/sita.png: missing"}, {kMarker}},
        {"ball.png missing", "ball.png", Absent, {"sozai/ball.png: missing"},
         {kTitleDiscs, kDroppedDisc}},
        {"the music missing", "Beat Rush.wav", Absent,
         {"sozai/Beat Rush.wav: not loaded: no audio device"}, {}},
        {"no sozai/ at all", nullptr, Absent,
         {"sozai/title.png: missing", "sozai/start.png: missing", "sozai/exit.png: missing",
          "sozai/sita.png: missing", "sozai/ball.png: missing"},
         {kTitlePicture, kStartItem, kExitItem, kTitleDiscs, kMarker, kDroppedDisc}},
        {"zero-byte start.png", "start.png", ZeroBytes, {"sozai/start.png: empty"},
         {kStartItem}},
        {"ball.png cut in half", "ball.png", HalfOfTheReal, {"sozai/ball.png: truncated"},
         {kTitleDiscs, kDroppedDisc}},
        {"title.png declaring 100000 x 100000", "title.png", Enormous,
         {"sozai/title.png: too large (100000 x 100000 pixels"}, {kTitlePicture}},
        {"exit.png a directory", "exit.png", Folder, {"sozai/exit.png: not a file"},
         {kExitItem}},
        {"sita.png holding text", "sita.png", Words, {"sozai/sita.png: not a PNG"}, {kMarker}},
        {"title.png past 64 MiB", "title.png", PastTheSizeLimit,
         {"sozai/title.png: too large (67108865 bytes)"}, {kTitlePicture}},
    };
    // clang-format on
    for (const AssetFault& fault : faults) {
        SCOPED_TRACE(fault.what);
        ScenarioOptions options;
        options.withAssets = false;
        if (fault.file)
            options.prepare = [&](const std::string& dir) {
                LayOutAssets(dir, fault.file, fault.make);
            };
        const ScenarioResult r = RunScenario(kTitleThenBoard, options);
        EXPECT_EQ(r.runnerStatus, 0) << r.output;
        EXPECT_EQ(r.gameStatus, 0);
        ASSERT_TRUE(r.frames.count(1) && r.frames.count(6)) << r.output;
        for (const std::string& line : fault.logged)
            EXPECT_NE(r.log.find(line), std::string::npos) << line << "\n" << r.log;
        for (const Region& region : kAllRegions) {
            bool blank = false;
            for (const Region& b : fault.blank) blank |= b.name == region.name;
            const int lit = r.frames.at(region.onBoard ? 6 : 1)
                                .LitIn(region.x0, region.y0, region.x1, region.y1);
            if (blank)
                EXPECT_EQ(lit, 0) << region.name << " is drawn";
            else
                EXPECT_GT(lit, 0) << region.name << " is not drawn";
        }
    }
}

TEST(WorkingDirectory, ReadOnlyMeansNoLogButTheGameRuns) {
    ScenarioOptions options;
    options.prepare = [](const std::string& dir) { fs::permissions(dir, fs::perms(0555)); };
    options.runAsUser = kNobody;
    // No frame is saved: the runner could not write it.
    const ScenarioResult r = RunScenario("2 Enter\n4 Space\n8 Esc\nend 8\n", options);
    if (r.runnerStatus == 125 || r.runnerStatus == 127)
        GTEST_SKIP() << "velmora-replay cannot be run as user " << kNobody
                     << " (no setuid, or the build is not readable by that user)";
    EXPECT_EQ(r.runnerStatus, 0) << r.output;
    EXPECT_EQ(r.gameStatus, 0);
    EXPECT_EQ(r.passes, 8);
    EXPECT_TRUE(r.log.empty()) << r.log;
    EXPECT_NE(r.output.find("Log.txt cannot be created (Permission denied); no log"),
              std::string::npos)
        << r.output;
    // The lines that would have gone to the log still reach standard error.
    EXPECT_NE(r.output.find("kit ended"), std::string::npos) << r.output;
}

TEST(WorkingDirectory, ALogSymlinkIsReplacedAndWhatItPointsAtIsLeftAlone) {
    const std::string elsewhere = MakeFreshDir("velmora-elsewhere");
    ASSERT_FALSE(elsewhere.empty());
    const fs::path precious = fs::path(elsewhere) / "precious.txt";
    std::ofstream(precious) << "keep me\n";
    ScenarioOptions options;
    options.prepare = [&](const std::string& dir) {
        fs::create_symlink(precious, fs::path(dir) / "Log.txt");
    };
    const ScenarioResult r = RunScenario("2 Esc\nend 2\n", options);
    const std::string after = ReadAll(precious);
    fs::remove_all(elsewhere);
    EXPECT_EQ(r.runnerStatus, 0) << r.output;
    EXPECT_EQ(after, "keep me\n");
    // Log.txt was read back through its name: a file of its own, not the link.
    EXPECT_NE(r.log.find("kit started"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("keep me"), std::string::npos) << r.log;
}

// Extends Startup.WhenTheKitCannotStartTheGameEndsAtItsFirstPresent: whose
// log the failed start leaves, and what it says.
TEST(Startup, AFailedStartLeavesTheRightLog) {
    struct Case {
        const char* what;
        const char* script;
        std::function<void(const std::string& log)> check;
    };
    const std::string oldLog = "0:the first copy's log\r\n";
    const Case cases[] = {
        {"another copy runs", "othercopy\n1 Down\n",
         [&](const std::string& log) { EXPECT_EQ(log, oldLog) << "the first copy's log"; }},
        {"no display", "nodisplay\n1 Down\n",
         [&](const std::string& log) {
             EXPECT_EQ(log.find("first copy"), std::string::npos) << log;
             EXPECT_NE(log.find("no display"), std::string::npos) << log;
             EXPECT_NE(log.find("the kit does not start"), std::string::npos) << log;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScenarioOptions options;
        options.prepare = [&](const std::string& dir) {
            std::ofstream(fs::path(dir) / "Log.txt", std::ios::binary) << oldLog;
        };
        const ScenarioResult r = RunScenario(c.script, options);
        EXPECT_EQ(r.runnerStatus, 0) << r.output;
        EXPECT_EQ(r.gameStatus, 0);
        EXPECT_EQ(r.passes, 0);
        c.check(r.log);
    }
}

// Every tick up to the last one named is held in memory: one past the
// bound is refused before anything runs ("10000000 Down" once took 5 GB),
// and the bound itself still runs to its end.
TEST(KeyScripts, TicksPastTheBoundAreRefusedAndTheBoundRuns) {
    const ScenarioResult tooFar = RunScenario("10000000 Down\n");
    EXPECT_EQ(tooFar.runnerStatus, 2);
    EXPECT_NE(tooFar.output.find("tick 10000000 is past the last a script may name"),
              std::string::npos)
        << tooFar.output;
    const ScenarioResult oneOver = RunScenario("1-" + std::to_string(kMaxScriptTick + 1) + " Up\n");
    EXPECT_EQ(oneOver.runnerStatus, 2) << oneOver.output;
    const ScenarioResult edge = RunScenario(std::to_string(kMaxScriptTick) + " Down\n");
    EXPECT_EQ(edge.runnerStatus, 0) << edge.output;
    EXPECT_GT(edge.endTick, kMaxScriptTick) << edge.output;
}

// The bound counts everything a tick holds: eight controllers on every tick
// of a range the tick bound allows once took three times its 32 MiB. A line
// of words past its own bound is refused too, and comments, however long,
// are read past without being kept.
TEST(KeyScripts, WhatATickHoldsAndLongLinesCountAgainstTheBounds) {
    struct Case {
        const char* what;
        std::string script;
        int status;
        const char* says;  // in the runner's output; nullptr: nothing checked
    };
    const std::string wideTicks = "0-" + std::to_string(kMaxScriptTick - 1000) + " pad8:South\n";
    std::string longLine = "1";
    while (longLine.size() <= kMaxScriptLineBytes) longLine += " Up";
    const Case cases[] = {
        {"eight pads on nearly every tick", wideTicks, 2, "MiB a script may"},
        {"eight pads on a thousand ticks", "0-1000 pad8:South\n", 0, nullptr},
        {"a line of words past its bound", longLine + "\n", 2, "bytes before its comment"},
        {"a comment as long", "1 Up #" + longLine + "\n2 Down\n", 0, nullptr},
    };
    for (const Case& c : cases) {
        const ScenarioResult result = RunScenario(c.script);
        EXPECT_EQ(result.runnerStatus, c.status) << c.what << ": " << result.output;
        if (c.says) {
            EXPECT_NE(result.output.find(c.says), std::string::npos)
                << c.what << ": " << result.output;
        }
    }
}

// 64 MiB of comments: read as they stream in, never held (reading the whole
// file and copying it took three times its size). Written straight to the
// file, so that the forked runner does not start out holding it.
TEST(KeyScripts, AScriptOfCommentsIsStreamedNotHeld) {
    ScenarioOptions options;
    options.prepare = [](const std::string& dir) {
        std::ofstream file(dir + "/script.txt", std::ios::binary | std::ios::trunc);
        const std::string comment = "#" + std::string(1023, 'x') + "\n";
        for (int i = 0; i < 65536; ++i) file << comment;
        file << "3 Esc\n";
    };
    const ScenarioResult result = RunScenario("", options);
    EXPECT_EQ(result.runnerStatus, 0) << result.output;
    EXPECT_EQ(result.endTick, 3) << result.output;
    rusage children{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &children), 0);
    // Kilobytes: far under the script's own 64 MiB, and far over what any
    // other run of this program's takes (the largest holds 32 MiB of ticks).
    EXPECT_LT(children.ru_maxrss, 56 * 1024) << "the runner's peak, KiB";
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Extends FrameLoop.AClosedWindowEndsAtTheNextCheckAndShowsNoFurtherFrame,
// which closes the title.
TEST(FrameLoop, AClosedWindowEndsTheKitInOrderFromTheBoardOrWhileUnfocused) {
    struct Case {
        const char* when;
        const char* script;
    };
    for (const Case& c : {Case{"on the board", "2 Enter\n4 Space\n6 close\nend 6\n"},
                          Case{"while unfocused",
                               "2 Enter\n4-9 inactive\n6 inactive close\n"
                               "end 6\n"}}) {
        SCOPED_TRACE(c.when);
        const ScenarioResult r = RunScenario(c.script);
        EXPECT_EQ(r.runnerStatus, 0) << r.output;
        EXPECT_EQ(r.gameStatus, 0);
        EXPECT_TRUE(EndsWith(r.log, "kit ended\r\n")) << r.log;
    }
}

// Extends FrameLoop.LostFocusFreezesTheGameUntilItReturns, which stays on
// the title for less time than it takes to show a frame again.
TEST(FrameLoop, OnTheBoardLostFocusIgnoresKeysAndShowsTheLastFrameAgain) {
    // Space and Right held through a second without focus, with a save
    // asked for in every tick of it; then three quiet ticks with focus.
    const ScenarioResult r =
        RunScenario("2 Enter\n4 Space\n6 save\n7-66 inactive Space Right save\n70 save\n71 Esc\n");
    ASSERT_TRUE(r.frames.count(6) && r.frames.count(70)) << r.output;
    EXPECT_EQ(r.frames.at(70), r.frames.at(6)) << "a key held while unfocused acted";
    int shownAgain = 0;
    for (const auto& [tick, frame] : r.frames) {
        if (tick < 7 || tick > 66) continue;
        ++shownAgain;
        EXPECT_EQ(frame, r.frames.at(6)) << "tick " << tick;
    }
    EXPECT_GE(shownAgain, 1) << "a second without focus never showed the frame again";
}

}  // namespace
