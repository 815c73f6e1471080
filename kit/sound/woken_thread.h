// A thread of rounds: it runs one, then sleeps as long as the round asked
// (-1: until woken), or until woken or stopped; the feeder's and the device
// keeper's. Its lock guards only its own flags and is never held through
// a round, nor with any other lock.
#ifndef VELMORA_KIT_SOUND_WOKEN_THREAD_H
#define VELMORA_KIT_SOUND_WOKEN_THREAD_H

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// Built with VELMORA_NO_THREADS (the web page, where a thread would need
// what a plain web server cannot give) there is no thread: the rounds run
// on the caller's thread, the first in Start, the others in RunDue, which
// the backend calls from its audio callback and its event polls.
class WokenThread {
public:
    // round: the milliseconds to sleep after it, -1 until woken. ending: on
    // the thread, after its last round. True when it runs; false when no
    // thread could be started, or one left behind by Stop has not ended.
    bool Start(std::function<int()> round, std::function<void()> ending);
    // Run a round now.
    void Wake();
    // Ends the thread, waiting for it at most boundMs (-1: however long);
    // false when it has not ended by then and is left behind.
    bool Stop(int boundMs = -1);

#ifdef VELMORA_NO_THREADS
    // Runs a round of every started one that was woken or whose sleep is over.
    static void RunDue();
#endif

private:
    void Run(const std::function<int()>& round, const std::function<void()>& ending);
#ifdef VELMORA_NO_THREADS
    void RunRound();
    std::function<int()> round_;
    std::function<void()> ending_;
    uint64_t dueAtMs_ = 0;
    bool running_ = false;
#endif

    std::mutex lock_;
    std::condition_variable wakeUp_;
    std::condition_variable ended_;
    bool woken_ = false;
    bool stopping_ = false;
    bool finished_ = true;
    std::thread thread_;
};

#endif
