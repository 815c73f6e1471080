// WokenThread without threads: each round runs on the caller's thread
// (kit/sound/woken_thread.h), so no lock is ever contended.
#include "kit/sound/woken_thread.h"

#ifdef VELMORA_NO_THREADS

#include "kit/backend.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

std::vector<WokenThread*>& Started() {
    static std::vector<WokenThread*> started;
    return started;
}

}  // namespace

bool WokenThread::Start(std::function<int()> round, std::function<void()> ending) {
    if (!finished_) return true;
    round_ = std::move(round);
    ending_ = std::move(ending);
    finished_ = false;
    Started().push_back(this);
    RunRound();
    return true;
}

void WokenThread::RunRound() {
    // A round that wakes itself, or RunDue from inside a round, runs again
    // after it, not inside it.
    if (running_) {
        woken_ = true;
        return;
    }
    running_ = true;
    woken_ = false;
    const int sleepMs = round_();
    dueAtMs_ = sleepMs < 0 ? std::numeric_limits<uint64_t>::max()
                           : BackendTicksMs() + static_cast<uint64_t>(sleepMs);
    running_ = false;
}

void WokenThread::RunDue() {
    const std::vector<WokenThread*> started = Started();
    for (WokenThread* thread : started) {
        if (thread->finished_) continue;
        if (thread->woken_ || BackendTicksMs() >= thread->dueAtMs_) thread->RunRound();
    }
}

void WokenThread::Wake() { woken_ = true; }

bool WokenThread::Stop(int) {
    if (finished_) return true;
    std::vector<WokenThread*>& started = Started();
    started.erase(std::remove(started.begin(), started.end(), this), started.end());
    finished_ = true;
    if (ending_) ending_();
    round_ = nullptr;
    ending_ = nullptr;
    return true;
}

#endif
