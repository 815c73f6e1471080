/*
 * Runs the rounds on a thread of their own, which Wake, Stop or the end of its sleep rouses.
 * stopping_ carries the request to the thread and finished_ the answer back, set only after ending
 * has run; until then Start makes no second thread.
 */
#include "kit/sound/woken_thread.h"

#ifndef VELMORA_NO_THREADS

#include <chrono>
#include <system_error>
#include <utility>

bool WokenThread::Start(std::function<int()> round, std::function<void()> ending) {
    std::lock_guard<std::mutex> guard(lock_);
    // Running already, or one left behind stuck in its round still is.
    if (!finished_) return thread_.joinable();
    // Assigning a new thread over one still joinable would terminate the process.
    if (thread_.joinable()) thread_.join();
    stopping_ = false;
    woken_ = false;
    finished_ = false;
    try {
        thread_ = std::thread(
            [this, round = std::move(round), ending = std::move(ending)] { Run(round, ending); });
    } catch (const std::system_error&) {
        finished_ = true;
        return false;
    }
    return true;
}

void WokenThread::Run(const std::function<int()>& round, const std::function<void()>& ending) {
    std::unique_lock<std::mutex> lock(lock_);
    while (!stopping_) {
        // Cleared before the round, not after it: a Wake that comes during the round stays set,
        // and the wait below returns at once.
        woken_ = false;
        lock.unlock();
        const int sleepMs = round();
        lock.lock();
        const auto awake = [this] { return stopping_ || woken_; };
        if (sleepMs < 0)
            wakeUp_.wait(lock, awake);
        else
            wakeUp_.wait_for(lock, std::chrono::milliseconds(sleepMs), awake);
    }
    lock.unlock();
    if (ending) ending();
    lock.lock();
    finished_ = true;
    ended_.notify_all();
}

void WokenThread::Wake() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        woken_ = true;
    }
    wakeUp_.notify_one();
}

bool WokenThread::Stop(int boundMs) {
    std::unique_lock<std::mutex> lock(lock_);
    if (!thread_.joinable()) return true;
    stopping_ = true;
    wakeUp_.notify_one();
    if (boundMs >= 0 &&
        !ended_.wait_for(lock, std::chrono::milliseconds(boundMs), [this] { return finished_; })) {
        // Stuck inside its round: the process ends around it.
        thread_.detach();
        return false;
    }
    // Run takes the lock again to set finished_, so a join that still held it would never return.
    lock.unlock();
    thread_.join();
    return true;
}

#endif
