// Writes the starting corpora of the fuzz targets: tiny valid files of every
// kind the loaders meet, and calls near the ones the game makes.
//
//   velmora-fuzz-seeds OUTDIR SOZAI_DIR
//
// OUTDIR/<target>/ receives one file per seed.
#include "fuzz/seeds.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora-fuzz-seeds OUTDIR SOZAI_DIR\n");
        return 2;
    }
    SeedWriter seeds{std::filesystem::path(argv[1])};
    PictureSeeds(seeds, argv[2]);
    SoundSeeds(seeds);
    CallSeeds(seeds);
    std::printf("velmora-fuzz-seeds: %d seeds in %s\n", seeds.count(), argv[1]);
    return seeds.failed() ? 1 : 0;
}
