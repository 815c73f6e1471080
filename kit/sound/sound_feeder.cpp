#include "kit/sound/sound_feeder.h"

#include "kit/backend.h"
#include "kit/log.h"
#include "kit/sound/woken_thread.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

// A read at a time: an eighth of the music's 1.5 s of read-ahead.
constexpr size_t kReadBytes = 16 * 1024;
// However sure the estimate of when a ring runs low, look again this often.
constexpr int kLongestSleepMs = 250;
constexpr size_t kMostNotes = 32;

// Held through each read, so that a clip is never freed under one.
std::mutex feeding;
unsigned char staging[kReadBytes];

std::mutex noteLock;
std::vector<std::string> notes;

WokenThread feeder;

// framesRead: how many of the feed's frames there were.
void Note(const MixerFeed& feed, uint64_t framesRead, const std::string& reason) {
    char line[512];
    std::snprintf(line, sizeof line, "%s: stopped %.1f s into the sound: %s",
                  feed.clip->name.c_str(),
                  static_cast<double>(feed.fileFrame + framesRead) / feed.clip->layout.format.rate,
                  reason.c_str());
    std::lock_guard<std::mutex> guard(noteLock);
    if (notes.size() < kMostNotes) notes.emplace_back(line);
}

// A round, then a sleep until a ring runs low: a millisecond at the least
// and kLongestSleepMs at the most, or until woken when nothing plays.
int FeederRound() {
    const int due = SoundFeedRound();
    // At once, not at the game thread's next pass: a held game may wait
    // for a key for hours.
    SoundFeederLogNotes();
    return due < 0 ? -1 : std::clamp(due, 1, kLongestSleepMs);
}

}  // namespace

int SoundFeedRound() {
    std::lock_guard<std::mutex> guard(feeding);
    for (;;) {
        MixerFeed feed;
        BackendLockAudio();
        const bool wanted = MixerNextFeed(sizeof staging, &feed);
        BackendUnlockAudio();
        if (!wanted) break;
        // The clip cannot go while `feeding` is held; its layout never changes.
        const WaveLayout& layout = feed.clip->layout;
        const size_t bytes = static_cast<size_t>(feed.frames) * layout.format.blockAlign;
        std::string reason;
        const size_t got = feed.clip->source->ReadAt(
            layout.dataOffset + feed.fileFrame * layout.format.blockAlign, staging, bytes, &reason);
        const bool gone = got < bytes;
        BackendLockAudio();
        // Noted before the play can end, so that whoever waits for its end
        // finds the line.
        if (MixerCommitFeed(feed, staging, got / layout.format.blockAlign, gone) && gone)
            Note(feed, got / layout.format.blockAlign, reason);
        BackendUnlockAudio();
    }
    BackendLockAudio();
    const int due = MixerFeedDueMs();
    BackendUnlockAudio();
    return due;
}

bool SoundFeederStart() {
    SoundFeederStop();
    return feeder.Start(FeederRound, nullptr);
}

void SoundFeederStop() { feeder.Stop(); }

void SoundFeederWake() { feeder.Wake(); }

void SoundFeederForget(const MixerClip* clip) {
    std::lock_guard<std::mutex> guard(feeding);
    BackendLockAudio();
    MixerStopClip(clip);
    BackendUnlockAudio();
}

void SoundFeederLogNotes() {
    // Written while noteLock is held, so that whoever drains after the
    // feeder has taken a note finds it in the log already.
    std::lock_guard<std::mutex> guard(noteLock);
    for (const std::string& note : notes) LogLine("%s", note.c_str());
    notes.clear();
}

std::vector<std::string> SoundFeederTakeNotes() {
    std::lock_guard<std::mutex> guard(noteLock);
    std::vector<std::string> taken;
    taken.swap(notes);
    return taken;
}
