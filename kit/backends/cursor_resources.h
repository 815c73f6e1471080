// The lines of an X resource database that Xlib's cursor loading reads:
// the cursor's theme and size, and Xft.dpi, which sizes it too. Kept alone
// when the whole database is far past any desktop's own, which Xlib would
// take seconds to parse before the first frame.
#ifndef VELMORA_KIT_BACKENDS_CURSOR_RESOURCES_H
#define VELMORA_KIT_BACKENDS_CURSOR_RESOURCES_H

#include <cstddef>
#include <string>

// A desktop's own settings and a user's xrdb file come to a few kilobytes.
constexpr size_t kLargestUsualResources = 256 * 1024;

// Every line whose name (before its ':') mentions Xcursor or Xft, each with
// its line end.
std::string CursorResources(const char* resources);

#endif
