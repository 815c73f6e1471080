// velmora-check-assets DIR: fails when an asset in DIR would not fit the
// places the game draws it, or the tune would not load or play well.
#include "kit/files/little_endian.h"
#include "tools/asset_gen/loudness.h"

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int failures = 0;
constexpr uint32_t kRate = 44100;

void Fail(const std::string& name, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
    ++failures;
}

struct Picture {
    int width = 0;
    int height = 0;
    bool alpha = false;
    std::vector<png_byte> rgba;
    const png_byte* At(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
    // Shown: has alpha, or is not the pure black the game leaves out.
    bool Shown(int x, int y) const {
        const png_byte* p = At(x, y);
        return alpha ? p[3] != 0 : (p[0] | p[1] | p[2]) != 0;
    }
};

bool ReadPicture(const std::string& path, Picture* out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    out->alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr) != 0;
}

// Where each picture is drawn bounds its size: the title must end above the
// disc rows, the menu items between the rows and the hint text and right of
// the cursor, the marker inside its column.
void CheckPictures(const std::string& dir) {
    struct Rule {
        const char* name;
        int maxWidth;
        int maxHeight;
    };
    // clang-format off
    const Rule rules[] = {
        {"title.png", 640, 150}, {"start.png", 200, 70}, {"exit.png", 200, 70}, {"sita.png", 40, 40}};
    // clang-format on
    for (const Rule& rule : rules) {
        Picture p;
        if (!ReadPicture(dir + rule.name, &p)) {
            Fail(rule.name, "cannot be read as PNG");
            continue;
        }
        if (p.width > rule.maxWidth || p.height > rule.maxHeight) {
            Fail(rule.name, "is " + std::to_string(p.width) + "x" + std::to_string(p.height));
        }
        int shown = 0;
        bool edgeShown = false;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                if (!p.Shown(x, y)) continue;
                ++shown;
                if (x == 0 || y == 0 || x == p.width - 1 || y == p.height - 1) edgeShown = true;
            }
        }
        if (shown * 10 < p.width * p.height) Fail(rule.name, "is almost empty");
        if (edgeShown) Fail(rule.name, "is cut off at its edge");
    }
}

void CheckBallSheet(const std::string& dir) {
    Picture p;
    if (!ReadPicture(dir + "ball.png", &p)) return Fail("ball.png", "cannot be read as PNG");
    if (p.width != 160 || p.height != 120 || !p.alpha) {
        return Fail("ball.png", "must be 160x120 with alpha");
    }
    double mean[12][3] = {};
    for (int i = 0; i < 12; ++i) {
        const int left = 40 * (i % 4);
        const int top = 40 * (i / 4);
        const int corners[4][2] = {{0, 0}, {39, 0}, {0, 39}, {39, 39}};
        for (const auto& c : corners) {
            if (p.At(left + c[0], top + c[1])[3] != 0)
                Fail("ball.png", "tile " + std::to_string(i) + " corner shows");
        }
        int count = 0;
        for (int y = 10; y < 30; ++y) {
            for (int x = 10; x < 30; ++x) {
                const png_byte* px = p.At(left + x, top + y);
                if (px[3] != 255)
                    Fail("ball.png", "tile " + std::to_string(i) + " has a see-through middle");
                for (int k = 0; k < 3; ++k) mean[i][k] += px[k];
                ++count;
            }
        }
        for (double& m : mean[i]) m /= count;
    }
    // The two players' pieces, tiles 3 and 1, must be told apart at a glance.
    double apart = 0.0;
    for (int k = 0; k < 3; ++k) apart += std::abs(mean[3][k] - mean[1][k]);
    if (apart < 150.0) Fail("ball.png", "players' pieces look alike");
}

// A high-pass of the fourth order at hz: what is left is the tune's highs.
double HighsShare(const std::vector<double>& mono, int rate, double hz) {
    const double k = std::tan(3.14159265358979 * hz / rate);
    double total = 0.0, highs = 0.0;
    double state[2][4] = {};
    for (double x : mono) {
        total += x * x;
        double v = x;
        for (auto& s : state) {
            // Butterworth sections, Q 0.54 and 1.31.
            const double q = &s == &state[0] ? 0.5412 : 1.3066;
            const double a0 = 1 + k / q + k * k;
            const double y =
                (v - 2 * s[0] + s[1] - 2 * (k * k - 1) * s[2] - (1 - k / q + k * k) * s[3]) / a0;
            s[1] = s[0], s[0] = v, s[3] = s[2], s[2] = y;
            v = y;
        }
        highs += v * v;
    }
    return total > 0 ? highs / total : 0.0;
}

void CheckTune(const std::string& dir) {
    const std::string name = "Beat Rush.wav";
    FILE* file = std::fopen((dir + name).c_str(), "rb");
    if (!file) return Fail(name, "is missing");
    std::vector<unsigned char> b;
    unsigned char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        b.insert(b.end(), chunk, chunk + n);
    std::fclose(file);
    if (b.size() > 6u * 1024 * 1024) Fail(name, "is larger than 6 MB");
    if (b.size() < 12 || std::memcmp(&b[0], "RIFF", 4) || std::memcmp(&b[8], "WAVE", 4)) {
        return Fail(name, "is not RIFF WAVE");
    }
    size_t fmt = 0, data = 0, dataBytes = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const size_t size = Read32(&b[at + 4]);
        if (!std::memcmp(&b[at], "fmt ", 4)) fmt = at + 8;
        if (!std::memcmp(&b[at], "data", 4)) data = at + 8, dataBytes = size;
        at += 8 + size + (size & 1);
    }
    if (!fmt || !data || fmt + 16 > b.size() || data + dataBytes > b.size())
        return Fail(name, "lacks fmt or data");
    if (Read16(&b[fmt]) != 1 || Read16(&b[fmt + 14]) != 16 || Read32(&b[fmt + 4]) != kRate ||
        Read16(&b[fmt + 2]) != 1) {
        return Fail(name, "is not mono 16-bit PCM at 44100 Hz");
    }
    std::vector<double> mono(dataBytes / 2);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = static_cast<int16_t>(Read16(&b[data + 2 * i])) / 32768.0;
    if (mono.size() < 60u * kRate) return Fail(name, "is shorter than a minute");
    double sum = 0.0;
    for (double v : mono) sum += v;
    // An offset from zero thumps when the tune starts and stops and takes
    // headroom from the limiter; 0.2 % of full scale is inaudible.
    const double offset = sum / mono.size();
    if (std::abs(offset) > 0.002)
        Fail(name, "sits " + std::to_string(offset) + " of full scale off zero");
    const auto rms = [&](size_t from, size_t to) {
        double s = 0.0;
        for (size_t i = from; i < to; ++i) s += mono[i] * mono[i];
        return std::sqrt(s / (to - from));
    };
    // The tune plays from its first sample, so it must not open with a gap,
    // nor with a jump from silence (a click): it fades in.
    const double opening = rms(kRate / 1000, kRate / 10);
    if (opening < 300.0 / 32768) Fail(name, "is silent in its first 100 ms");
    if (std::abs(mono[0]) > 0.001 || rms(0, kRate / 1000) > 0.1 * opening)
        Fail(name, "does not fade in: its first millisecond clicks");
    const double lufs = -0.691 + 10 * std::log10(GatedMeanSquare(mono, kRate));
    if (lufs < -16.0 || lufs > -14.0)
        Fail(name, "is " + std::to_string(lufs) + " LUFS, not -16 to -14");
    const double peak = 20 * std::log10(TruePeak(mono));
    if (peak > -1.0) Fail(name, "peaks at " + std::to_string(peak) + " dBTP, over -1");
    // The rate is for the highs: hats and cymbals up there, not only hiss.
    const double highs = 10 * std::log10(HighsShare(mono, kRate, 11000.0));
    if (highs < -40.0) Fail(name, "has " + std::to_string(highs) + " dB above 11 kHz: dull");
    std::printf("%s: %.2f LUFS, %.2f dBTP, %.1f dB above 11 kHz, DC %.5f\n", name.c_str(), lufs,
                peak, highs, offset);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    CheckPictures(dir);
    CheckBallSheet(dir);
    CheckTune(dir);
    return failures == 0 ? 0 : 1;
}
