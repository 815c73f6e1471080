// A small RGBA picture to paint into with coverage, saved as PNG.
#ifndef VELMORA_ASSET_GEN_CANVAS_H
#define VELMORA_ASSET_GEN_CANVAS_H

#include <cstdint>
#include <string>
#include <vector>

// Straight (not premultiplied) colour, every channel 0..1.
struct Rgba {
    double r;
    double g;
    double b;
    double a;
};

Rgba RgbBytes(int r, int g, int b, double a = 1.0);
Rgba Mix(const Rgba& from, const Rgba& to, double t);

class Canvas {
public:
    Canvas(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Source-over: c.a times coverage is how much of c covers the pixel.
    void Blend(int x, int y, const Rgba& c, double coverage);
    // 0xAARRGGBB, rows top to bottom: straight alpha when withAlpha, else
    // opaque over black.
    std::vector<uint32_t> Pixels(bool withAlpha) const;
    // Writes RGBA when withAlpha, else RGB over black.
    bool Save(const std::string& path, bool withAlpha) const;

    // Calls shade(px, py) with pixel centres; it returns the colour and sets
    // coverage. Nothing is painted where coverage is 0.
    template <typename Shade>
    void Paint(Shade shade) {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                double coverage = 0.0;
                const Rgba c = shade(x + 0.5, y + 0.5, &coverage);
                if (coverage > 0.0) Blend(x, y, c, coverage);
            }
        }
    }

private:
    int width_;
    int height_;
    std::vector<double> premultiplied_;  // r, g, b, a per pixel
};

#endif
