// velmora-check-assets DIR: fails when an asset in DIR would not fit the
// places the game draws it, or the tune would not load or play well.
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

uint32_t Le(const std::vector<unsigned char>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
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
        const size_t size = Le(b, at + 4, 4);
        if (!std::memcmp(&b[at], "fmt ", 4)) fmt = at + 8;
        if (!std::memcmp(&b[at], "data", 4)) data = at + 8, dataBytes = size;
        at += 8 + size + (size & 1);
    }
    if (!fmt || !data || data + dataBytes > b.size()) return Fail(name, "lacks fmt or data");
    const uint32_t channels = Le(b, fmt + 2, 2);
    if (Le(b, fmt, 2) != 1 || Le(b, fmt + 14, 2) != 16 || Le(b, fmt + 4, 4) != 22050 ||
        (channels != 1 && channels != 2)) {
        return Fail(name, "is not 16-bit PCM at 22050 Hz, mono or stereo");
    }
    const size_t frames = dataBytes / (2 * channels);
    if (frames < 60u * 22050) Fail(name, "is shorter than a minute");
    double opening = 0.0;
    double sum = 0.0;
    bool clipped = false;
    for (size_t i = 0; i < dataBytes / 2; ++i) {
        const int s = static_cast<int16_t>(Le(b, data + 2 * i, 2));
        if (s >= 32767 || s <= -32767) clipped = true;
        if (i < 2205 * channels) opening += static_cast<double>(s) * s;
        sum += s;
    }
    if (clipped) Fail(name, "reaches full scale");
    // An offset from zero thumps when the tune starts and stops and takes
    // headroom from the limiter; 0.2 % of full scale is inaudible.
    const double offset = dataBytes >= 2 ? sum / (dataBytes / 2) / 32768.0 : 0.0;
    if (std::abs(offset) > 0.002)
        Fail(name, "sits " + std::to_string(offset) + " of full scale off zero");
    // The tune loops from its first sample, so it must not open with a gap.
    if (opening / (2205 * channels) < 300.0 * 300.0) Fail(name, "is silent in its first 100 ms");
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
