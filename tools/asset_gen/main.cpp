// velmora-make-assets OUTDIR [ICONDIR]: draws the game's pictures and
// composes its tune into OUTDIR, and the desktop icons into ICONDIR when it
// is given. The same program always writes the same bytes.
#include "tools/asset_gen/icon_picture.h"
#include "tools/asset_gen/music.h"
#include "tools/asset_gen/pictures.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUTDIR [ICONDIR]\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    struct Job {
        const char* name;
        bool ok;
    };
    const Job jobs[] = {
        {"title.png", MakeTitle(dir + "title.png")},
        {"start.png", MakeMenuWord(dir + "start.png", "START")},
        {"exit.png", MakeMenuWord(dir + "exit.png", "EXIT")},
        {"sita.png", MakeMarker(dir + "sita.png")},
        {"ball.png", MakeBallSheet(dir + "ball.png")},
        {"Beat Rush.wav", MakeMusic(dir + "Beat Rush.wav")},
    };
    int failures = 0;
    for (const Job& job : jobs) {
        if (!job.ok) {
            std::fprintf(stderr, "cannot write %s%s\n", dir.c_str(), job.name);
            ++failures;
        }
    }
    if (argc == 3) {
        const std::string iconDir = std::string(argv[2]) + "/";
        for (int size : {48, 128, 256}) {
            const std::string name = "velmora-" + std::to_string(size) + ".png";
            if (!MakeIcon(iconDir + name, size)) {
                std::fprintf(stderr, "cannot write %s%s\n", iconDir.c_str(), name.c_str());
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
