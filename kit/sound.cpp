// Placeholder until the audio device is wired up: every sound fails to load.
#include "platform/platform.h"

#include "kit/log.h"
#include "kit/sound.h"

void SoundStart() {}
void SoundStop() {}

int LoadSoundFile(const char* path, int, int) {
    LogLine("%s: sound is not available", path ? path : "(null)");
    return -1;
}

int PlaySoundHandle(int, int, int) { return -1; }
