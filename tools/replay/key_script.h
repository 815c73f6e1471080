// Key scripts for the replay runner. One line per tick or range of ticks:
//
//   # a comment
//   4 Down            keys held during tick 4 (the game's 4th pass)
//   5-9 Enter Space   the same keys for ticks 5 to 9
//   12 inactive       the window is not active during tick 12
//   13 exposed        the window loses its picture in tick 13
//   20 close          the window is closed in tick 20
//   7 save            write the frame drawn in tick 7 (frame-7.png)
//   end 20            the run must end in tick 20, or the runner fails
//   nodisplay         the window cannot be opened
//   othercopy         another copy of the game holds the single-copy lock
//   digests           print a digest of the frame on screen in every tick
//   8 pad1:South pad2:stick=-20000,300
//                     controllers connected in tick 8 and what they hold
//
// Keys are Esc, Enter, Space, Up, Down, Left, Right or a scan code 0-255.
// A controller padN (1 to 8) holds South, Start, Back, the D-pad's Up,
// Down, Left or Right, or its left stick at X,Y (-32768 to 32767, down
// positive); "padN" alone is connected and untouched. Connecting pad2
// connects pad1 too.
// Ticks not named hold no keys; after the last named tick the window closes.
#ifndef VELMORA_TOOLS_REPLAY_KEY_SCRIPT_H
#define VELMORA_TOOLS_REPLAY_KEY_SCRIPT_H

#include "kit/backends/headless.h"

#include <istream>
#include <set>
#include <string>

// Each tick up to the last named one is held in memory (HeadlessTick, some
// 290 bytes, and its controllers), and a frame to save is a set's node: all
// of it within 32 MiB, so a script may name ticks up to this one, over half
// an hour of play, fewer with controllers on every tick.
constexpr size_t kMaxScriptBytes = size_t{32} << 20;
constexpr size_t kSaveBytes = 48;
constexpr int kMaxScriptTick = static_cast<int>(kMaxScriptBytes / sizeof(HeadlessTick)) - 2;
// A line's words, comments not counted (those are skipped unread).
constexpr size_t kMaxScriptLineBytes = 64 << 10;

struct KeyScript {
    HeadlessConfig config;
    std::set<int> saves;   // ticks whose drawn frame is written
    int expectedEnd = -1;  // tick; -1: not checked
    bool digests = false;
};

// Read as it streams in, each line's words once whatever its range; false
// with a message naming the line when the script is malformed or over a bound.
bool ParseKeyScript(std::istream& input, KeyScript* script, std::string* error);

#endif
