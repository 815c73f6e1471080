// Random frames of random drawing operations, run through the kit's lists
// and again drawing every operation at once, with the back buffers compared
// after every present. Shared by a test and a fuzz target.
#ifndef VELMORA_TESTING_FRAME_DIFFERENTIAL_H
#define VELMORA_TESTING_FRAME_DIFFERENTIAL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Pictures of every transparency rule and awkward sizes, written as PNG
// files into `dir` and loaded; the kit must be started. Empty when one does
// not load.
std::vector<int> LoadDifferentialPictures(const std::string& dir);

// Reads the frames from `bytes` (any bytes make some frames) and runs them
// both ways; "" when every present left the same pixels and every call
// returned the same, else what differed first. Leaves the kit keeping lists.
std::string CompareRetainedWithDirect(const uint8_t* bytes, size_t size,
                                      const std::vector<int>& pictures);

#endif
