/*
 * Feeds CursorResources small X resource texts from a table and compares the returned text
 * exactly, so the order, the tabs and the line ends of what is kept count too.
 */
#include "kit/backends/cursor_resources.h"

#include <gtest/gtest.h>

namespace {

TEST(CursorResources, OnlyTheCursorsAndXftLinesAreKept) {
    struct Case {
        const char* what;
        const char* resources;
        // A kept line ends in a newline even where the input's last one did not: "Xft.dpi: 96"
        // comes back as "Xft.dpi: 96\n". Null and empty input both give empty text.
        const char* kept;
    };
    // clang-format off
    const Case cases[] = {
        {"none",                     nullptr,                                   ""},
        {"empty",                    "",                                        ""},
        {"theme, size and dpi kept", "Xcursor.theme:\tAdwaita\nxterm*font:\tfixed\n"
                                     "Xcursor.size:\t48\nXft.dpi:\t192\n",
                                     "Xcursor.theme:\tAdwaita\nXcursor.size:\t48\nXft.dpi:\t192\n"},
        {"a wildcard name",          "*Xcursor.theme: a\n",                     "*Xcursor.theme: a\n"},
        {"the word in a value only", "app.font: Xft-sans\n",                    ""},
        {"a last line without end",  "a.b: 1\nXft.dpi: 96",                     "Xft.dpi: 96\n"},
        {"a line with no colon",     "Xcursor\n",                               "Xcursor\n"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(CursorResources(c.resources), c.kept) << c.what;
}

}  // namespace
