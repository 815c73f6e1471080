// The damage set: what a present sends. Every pixel added stays covered,
// rectangles that touch become one, and however many are added no more
// than kMaxDamageRects come out, which the SDL present's array relies on.
#include "kit/frame/frame_damage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Text(const KitRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// In the order Add leaves them, which is part of what the cases pin.
std::vector<std::string> Rects(const Damage& damage) {
    std::vector<std::string> out;
    for (int i = 0; i < damage.count; ++i) out.push_back(Text(damage.rects[i]));
    return out;
}

bool Covers(const Damage& damage, int x, int y) {
    for (int i = 0; i < damage.count; ++i) {
        const KitRect& r = damage.rects[i];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    }
    return false;
}

struct Case {
    const char* name;
    std::vector<KitRect> added;
    std::vector<std::string> expected;
};

}  // namespace

TEST(Damage, MergesWhatTouchesAndKeepsApartWhatDoesNot) {
    // clang-format off
    const Case cases[] = {
        {"empty ones add nothing", {{5, 5, 5, 9}, {5, 5, 9, 5}, {9, 9, 5, 5}}, {}},
        {"apart stay apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {"0,0-10,10", "20,0-30,10"}},
        {"sharing an edge merge", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {"0,0-20,10"}},
        {"touching at a corner merge", {{0, 0, 10, 10}, {10, 10, 20, 20}}, {"0,0-20,20"}},
        {"one pixel apart stay apart", {{0, 0, 10, 10}, {11, 0, 20, 10}},
         {"0,0-10,10", "11,0-20,10"}},
        {"a merge that reaches a third takes it in", {{0, 0, 10, 10}, {30, 0, 40, 10},
                                                      {12, 0, 28, 10}, {9, 0, 31, 2}},
         {"0,0-40,10"}},
        {"inside another changes nothing", {{0, 0, 100, 100}, {10, 10, 20, 20}}, {"0,0-100,100"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        Damage damage;
        for (const KitRect& r : c.added) damage.Add(r);
        EXPECT_EQ(Rects(damage), c.expected) << c.name;
    }
}

TEST(Damage, PastTheCapAllBecomeTheirBoundingBox) {
    Damage damage;
    // Far apart: none merges with another.
    for (int i = 0; i < kMaxDamageRects; ++i) damage.Add(KitRect{i * 20, 0, i * 20 + 5, 5});
    ASSERT_EQ(damage.count, kMaxDamageRects);
    damage.Add(KitRect{300, 400, 310, 410});
    EXPECT_EQ(Rects(damage), std::vector<std::string>{"0,0-310,410"});
}

TEST(Damage, NeverMoreThanTheCapAndEveryPixelAddedStaysCovered) {
    // A fixed spread of small rectangles across a frame, most of them apart.
    uint32_t seed = 12345;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
    };
    for (int run = 0; run < 200; ++run) {
        Damage damage;
        std::vector<KitRect> added;
        const int n = 1 + next(40);
        for (int i = 0; i < n; ++i) {
            const int x = next(640), y = next(480);
            const KitRect r{x, y, x + 1 + next(30), y + 1 + next(30)};
            damage.Add(r);
            added.push_back(r);
            ASSERT_LE(damage.count, kMaxDamageRects);
        }
        for (const KitRect& r : added) {
            EXPECT_TRUE(Covers(damage, r.left, r.top) && Covers(damage, r.right - 1, r.bottom - 1))
                << "run " << run << ": " << Text(r) << " is no longer covered";
        }
        // Merged means apart: no two that are left touch.
        for (int i = 0; i < damage.count; ++i)
            for (int j = i + 1; j < damage.count; ++j) {
                const KitRect& a = damage.rects[i];
                const KitRect& b = damage.rects[j];
                EXPECT_FALSE(a.left <= b.right && b.left <= a.right && a.top <= b.bottom &&
                             b.top <= a.bottom)
                    << "run " << run << ": " << Text(a) << " touches " << Text(b);
            }
    }
}
