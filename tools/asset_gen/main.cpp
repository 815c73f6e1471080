// velmora-make-assets OUTDIR [ICONDIR]: draws the game's pictures and
// composes its tune into OUTDIR, and the program's icons into ICONDIR when
// it is given. The same program always writes the same bytes.
#include "tools/asset_gen/ico_write.h"
#include "tools/asset_gen/icon_picture.h"
#include "tools/asset_gen/music.h"
#include "tools/asset_gen/pictures.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The desktop's icons, the 64 x 64 one the game sets on its window, and
// the Windows icon, whose largest picture is the 256 x 256 PNG itself.
bool MakeIcons(const std::string& dir) {
    bool ok = true;
    for (int size : {48, 64, 128, 256}) {
        const std::string name = "velmora-" + std::to_string(size) + ".png";
        if (!MakeIcon(dir + name, size)) {
            std::fprintf(stderr, "cannot write %s%s\n", dir.c_str(), name.c_str());
            ok = false;
        }
    }
    std::ifstream large(dir + "velmora-256.png", std::ios::binary);
    IcoImage png;
    png.size = 256;
    png.png.assign(std::istreambuf_iterator<char>(large), std::istreambuf_iterator<char>());
    std::vector<IcoImage> images;
    for (int size : {16, 24, 32, 48}) images.push_back(IcoImage{size, IconPixels(size), {}});
    images.push_back(png);
    if (png.png.empty() || !WriteIcoFile(dir + "velmora.ico", images)) {
        std::fprintf(stderr, "cannot write %svelmora.ico\n", dir.c_str());
        ok = false;
    }
    return ok;
}

}  // namespace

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
    if (argc == 3 && !MakeIcons(std::string(argv[2]) + "/")) ++failures;
    return failures == 0 ? 0 : 1;
}
