// Runs the unchanged game on the headless backend from a key script and
// writes the frames the script asks for. Not installed for players.
//
//   velmora-replay SCRIPT OUTDIR
//
// Prints the game's status, "passes: N" (the passes its loop began), "tick: T"
// (the tick in which it ended; equal to N unless the window was inactive) and
// one "saved: T" or "not shown: T" line per requested frame. A tick in which
// the kit held the game shows the frame of the last present. With "digests"
// it also prints "shown: T DIGEST" for every present and "held: T DIGEST"
// for every held tick, before the status. Exits 1 when the run did not end
// in the tick the script's "end" names, 2 on bad arguments.
#include "kit/files/png_write.h"
#include "shell/game_main.h"
#include "tools/replay/key_script.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <utility>

namespace {

constexpr size_t kFramePixels = 640 * 480;

uint64_t Digest(const uint32_t* pixels) {
    uint64_t digest = 0xCBF29CE484222325u;
    for (size_t i = 0; i < kFramePixels; ++i) digest = (digest ^ pixels[i]) * 0x100000001B3u;
    return digest;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(
            "usage: velmora-replay SCRIPT OUTDIR\n"
            "Runs the game headless from the key script SCRIPT (tools/replay/key_script.h),\n"
            "writing the frames it saves into OUTDIR.\n"
            "Limits: ticks up to %d; %zu MiB for everything the ticks hold (controllers\n"
            "and saved frames too); %zu bytes a line before its comment. The script is read\n"
            "as it streams in, however long its comments.\n",
            kMaxScriptTick, kMaxScriptBytes >> 20, kMaxScriptLineBytes);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora-replay SCRIPT OUTDIR (--help: its limits)\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "velmora-replay: cannot read %s\n", argv[1]);
        return 2;
    }
    KeyScript script;
    std::string error;
    if (!ParseKeyScript(file, &script, &error)) {
        std::fprintf(stderr, "velmora-replay: %s: %s\n", argv[1], error.c_str());
        return 2;
    }

    const std::string outDir = argv[2];
    std::set<int> saved;
    bool writeFailed = false;
    // A present shows the frame drawn in the tick that is still current.
    std::vector<uint32_t> onScreen;
    uint64_t onScreenDigest = 0;
    auto save = [&](int tick, const uint32_t* pixels) {
        if (!script.saves.count(tick)) return;
        const std::string path = outDir + "/frame-" + std::to_string(tick) + ".png";
        if (WritePngFile(path.c_str(), 640, 480, pixels, false)) {
            saved.insert(tick);
        } else {
            std::fprintf(stderr, "velmora-replay: cannot write %s\n", path.c_str());
            writeFailed = true;
        }
    };
    script.config.onPresent = [&](int, const uint32_t* pixels) {
        const int tick = HeadlessCurrentTick();
        if (!script.saves.empty()) onScreen.assign(pixels, pixels + kFramePixels);
        if (script.digests) {
            onScreenDigest = Digest(pixels);
            std::printf("shown: %d %016" PRIx64 "\n", tick, onScreenDigest);
        }
        save(tick, pixels);
    };
    script.config.onHeld = [&](int tick) {
        if (script.digests) std::printf("held: %d %016" PRIx64 "\n", tick, onScreenDigest);
        if (!onScreen.empty()) save(tick, onScreen.data());
    };
    HeadlessConfigure(std::move(script.config));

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
