// Runs the unchanged game on the headless backend from a key script and
// writes the frames the script asks for. Not installed for players.
//
//   velmora-replay SCRIPT OUTDIR
//
// Prints the game's status, "passes: N" (the passes its loop began), "tick: T"
// (the tick in which it ended; equal to N unless the window was inactive) and
// one "saved: T" or "not shown: T" line per requested frame; with "checksums",
// first one "frame T: CHECKSUM" line per present. Exits 1 when the
// run did not end in the tick the script's "end" names, 2 on bad arguments.
#include "kit/png_write.h"
#include "shell/game_main.h"
#include "tools/replay/key_script.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// 64-bit FNV-1a, one step per pixel: a frame is 300 000 pixels, and a long
// script shows thousands of them.
uint64_t FrameChecksum(const uint32_t* pixels) {
    uint64_t hash = 0xcbf29ce484222325u;
    for (int i = 0; i < 640 * 480; ++i) hash = (hash ^ (pixels[i] & 0xFFFFFFu)) * 0x100000001b3u;
    return hash;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora-replay SCRIPT OUTDIR\n");
        return 2;
    }
    std::ifstream file(argv[1]);
    if (!file) {
        std::fprintf(stderr, "velmora-replay: cannot read %s\n", argv[1]);
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    KeyScript script;
    std::string error;
    if (!ParseKeyScript(text.str(), &script, &error)) {
        std::fprintf(stderr, "velmora-replay: %s: %s\n", argv[1], error.c_str());
        return 2;
    }

    const std::string outDir = argv[2];
    std::set<int> saved;
    bool writeFailed = false;
    // A present shows the frame drawn in the tick that is still current.
    script.config.onPresent = [&](int, const uint32_t* pixels) {
        const int tick = HeadlessCurrentTick();
        if (script.checksums)
            std::printf("frame %d: %016llx\n", tick,
                        static_cast<unsigned long long>(FrameChecksum(pixels)));
        if (!script.saves.count(tick)) return;
        const std::string path = outDir + "/frame-" + std::to_string(tick) + ".png";
        if (WritePngFile(path.c_str(), 640, 480, pixels, false)) {
            saved.insert(tick);
        } else {
            std::fprintf(stderr, "velmora-replay: cannot write %s\n", path.c_str());
            writeFailed = true;
        }
    };
    HeadlessConfigure(script.config);

    const int status = GameMain();

    const int endTick = HeadlessCurrentTick();
    std::printf("status: %d\npasses: %d\ntick: %d\n", status, HeadlessPresentCount(), endTick);
    for (int tick : script.saves)
        std::printf("%s: %d\n", saved.count(tick) ? "saved" : "not shown", tick);
    if (writeFailed) return 2;
    if (script.expectedEnd >= 0 && script.expectedEnd != endTick) {
        std::fprintf(stderr, "velmora-replay: the run ended in tick %d, the script expects %d\n",
                     endTick, script.expectedEnd);
        return 1;
    }
    return 0;
}
