// The seed maker's parts: where seeds are written, and what each kind of
// target starts from.
#ifndef VELMORA_FUZZ_SEEDS_H
#define VELMORA_FUZZ_SEEDS_H

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using Bytes = std::vector<unsigned char>;

// OUTDIR/<target>/<name>, one file a seed.
class SeedWriter {
public:
    explicit SeedWriter(std::filesystem::path root) : root_(std::move(root)) {}

    void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
        const std::filesystem::path dir = root_ / target;
        std::filesystem::create_directories(dir);
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) Fail("cannot write " + target + "/" + name);
        ++count_;
    }

    void Fail(const std::string& why) {
        std::fprintf(stderr, "velmora-fuzz-seeds: %s\n", why.c_str());
        failed_ = true;
    }

    bool failed() const { return failed_; }
    int count() const { return count_; }

private:
    std::filesystem::path root_;
    bool failed_ = false;
    int count_ = 0;
};

// Tiny PNGs of every colour type and depth, and the game's own pictures.
void PictureSeeds(SeedWriter& seeds, const std::filesystem::path& sozai);
// Tiny WAVs: PCM of every depth the parsers meet, and formats to refuse.
void SoundSeeds(SeedWriter& seeds);
// Texts, picture draws and lines near the game's own calls and far off.
void CallSeeds(SeedWriter& seeds);

#endif
