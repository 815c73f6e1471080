/*
 * Logs the first refused load and stays silent for the rest of the process.
 */
#include "kit/files/refused_load.h"

#include "kit/log.h"

namespace {

bool said = false;

}  // namespace

void LogLoadRefusedNotStarted(const char* path) {
    if (said) return;
    said = true;
    LogLine("%s: not loaded: the kit is not started (nor will any later file be)",
            path ? path : "(null)");
}
