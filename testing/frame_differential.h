// Random frames of random drawing operations, some of them thousands of
// operations long, about the cap on kept ones; run through the kit's lists
// and again drawing every operation at once, each way with the kit free to
// hold the game and not. After every present the back buffers are compared,
// and so is the window as rebuilt from the rectangles sent to it with the
// screen. Shared by a test and a fuzz target.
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

// What the runs went through, added up, so that a test can tell that they
// reached the long frames, the holds and the re-sends.
struct DifferentialTally {
    int longFrames = 0;
    int capCrossings = 0;  // from one long frame to the next, over the cap or back
    int heldTicks = 0;
    int resends = 0;
};

// Reads the frames from `bytes` (any bytes make some frames) and runs them
// every way; "" when every present left the same pixels and the window
// showed them, and every call returned the same, else what differed first.
// Leaves the kit keeping lists and not holding.
std::string CompareRetainedWithDirect(const uint8_t* bytes, size_t size,
                                      const std::vector<int>& pictures,
                                      DifferentialTally* tally = nullptr);

#endif
