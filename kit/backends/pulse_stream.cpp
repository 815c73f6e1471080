#include "kit/backends/pulse_stream.h"

#include "kit/backends/monotonic_clock.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

constexpr int kChannels = 2;
constexpr size_t kFrameBytes = kChannels * sizeof(int16_t);
// The server asks for two seconds at a time, when two are left: the
// stream's thread wakes about twice for each, and reads the music's file
// itself (the written() notice), so no other thread wakes. Longer requests
// wake it more, not less: what does not fit in the socket's buffer (some
// 200 KiB) is sent as the server drains it, a wait for each 100 KiB or so.
// Only music plays, so the latency costs nothing; a quit drops what the
// server holds.
constexpr int kBufferMs = 4000;
constexpr int kRequestMs = 2000;
// From empty, the buffer is filled a quarter of a second at a time, a
// moment apart: the mixer's read-ahead may not hold more yet, and what it
// lacks would be written as silence.
constexpr int kFillMs = 250;
constexpr int kTopUpMs = 20;
size_t fillBytes = 0;
size_t requestBytes = 0;
pa_time_event* topUp = nullptr;
// Set off when the server has asked for nothing for stallMs while playing.
pa_time_event* stall = nullptr;
int stallMs = 0;
// A server that takes the connection and then says nothing is no server.
constexpr int kAnswerMs = 2000;

pa_threaded_mainloop* loop = nullptr;
pa_context* context = nullptr;
pa_stream* stream = nullptr;
PulseFill fillWith = nullptr;
PulseNotice onWritten = nullptr;
PulseNotice onLost = nullptr;
PulseMove onMove = nullptr;
bool playing = false;
// Going on at the run's time: once the server starts playing, what it
// holds is written again where the music is by then.
bool keepTime = false;
int64_t firstWriteNs = 0;
// The next write goes from where the server reads, over what it holds;
// so many bytes are still to be written again.
bool overwrite = false;
size_t rewriteBytes = 0;
bool timedOut = false;
uint32_t serverRate = 0;
std::atomic<bool> failed{false};
std::atomic<bool> stalled{false};

// What has been heard, as far as the stream's own notices tell: frames
// written since play, those heard before the last underflow, and since
// when the server has been playing again (0: not playing).
uint64_t writtenFrames = 0;
uint64_t heardBefore = 0;
int64_t flowingSinceNs = 0;
uint64_t heardUntilMs = 0;

void ArmIn(pa_time_event* event, int ms) {
    struct timeval at = {};
    pa_timeval_add(pa_gettimeofday(&at), static_cast<pa_usec_t>(ms) * 1000);
    pa_threaded_mainloop_get_api(loop)->time_restart(event, &at);
}

// The first notice of a failure: when the music written so far would have
// been heard to its end.
void Lose() {
    if (failed.exchange(true) || !playing) return;
    const int64_t now = MonotonicNowNs();
    uint64_t heard = heardBefore;
    if (flowingSinceNs > 0)
        heard += static_cast<uint64_t>(now - flowingSinceNs) * serverRate / kNsPerSecond;
    heard = std::min(heard, writtenFrames);
    heardUntilMs = static_cast<uint64_t>(now / 1000000) +
                   (writtenFrames - heard) * 1000 / std::max<uint32_t>(serverRate, 1);
    if (onLost) onLost();
}

void Write(size_t bytes) {
    if (firstWriteNs == 0) firstWriteNs = MonotonicNowNs();
    while (bytes >= kFrameBytes) {
        void* data = nullptr;
        size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || !data) return Lose();
        size -= size % kFrameBytes;
        if (size == 0) {
            pa_stream_cancel_write(stream);
            return;
        }
        fillWith(static_cast<int16_t*>(data), static_cast<int>(size / kFrameBytes));
        const pa_seek_mode_t seek = overwrite ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE;
        overwrite = false;
        if (pa_stream_write(stream, data, size, nullptr, 0, seek) < 0) return Lose();
        writtenFrames += size / kFrameBytes;
        bytes -= size < bytes ? size : bytes;
    }
}

// What the server asks for, a fill's worth at most when filling the buffer
// from empty; the rest soon after.
void WriteRequested(bool filling) {
    size_t wanted = pa_stream_writable_size(stream);
    if (wanted == static_cast<size_t>(-1)) return;
    if (rewriteBytes > 0) {
        // Not all at once, whoever asks: the read-ahead was just emptied.
        filling = true;
        wanted = rewriteBytes;
        rewriteBytes -= std::min(rewriteBytes, fillBytes);
    }
    ArmIn(stall, stallMs);
    // Never more at once than the mixer's read-ahead surely holds: a server
    // may ask for its whole buffer (PipeWire does, once it has started on
    // the first fill); the rest follows once the read-ahead is topped up.
    const size_t most = filling ? fillBytes : requestBytes;
    Write(std::min(wanted, most));
    if (rewriteBytes > 0 || wanted > most + most / 4) ArmIn(topUp, kTopUpMs);
    if (onWritten) onWritten();
}

void OnRequest(pa_stream*, size_t, void*) {
    if (playing) WriteRequested(false);
}

void OnTopUp(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {
    if (playing && stream) WriteRequested(true);
}

void OnStall(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {
    if (!playing || failed) return;
    stalled = true;
    Lose();
}

// A server may hold a new stream for a while after it has been given its
// buffer (a PulseAudio started again, half a second): the music it plays
// would be that much behind the run. It is moved on by as much, and what
// the server holds is written again from where it reads.
void OnStarted(pa_stream*, void*) {
    flowingSinceNs = MonotonicNowNs();
    if (!keepTime || !playing) return;
    keepTime = false;
    const auto late =
        (flowingSinceNs - firstWriteNs) * static_cast<int64_t>(serverRate) / kNsPerSecond;
    onMove(late - static_cast<int64_t>(writtenFrames));
    rewriteBytes = writtenFrames * kFrameBytes;
    writtenFrames = 0;
    overwrite = true;
    WriteRequested(true);
}

// The server ran dry: all that was written has been heard.
void OnUnderflow(pa_stream*, void*) {
    heardBefore = writtenFrames;
    flowingSinceNs = 0;
}

void OnStreamState(pa_stream* s, void*) {
    const pa_stream_state_t state = pa_stream_get_state(s);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) Lose();
    pa_threaded_mainloop_signal(loop, 0);
}

void OnContextState(pa_context* c, void*) {
    const pa_context_state_t state = pa_context_get_state(c);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) Lose();
    pa_threaded_mainloop_signal(loop, 0);
}

// The default sink's own rate, so that the server converts nothing.
void OnSinkInfo(pa_context*, const pa_sink_info* info, int, void*) {
    if (info) serverRate = info->sample_spec.rate;
    pa_threaded_mainloop_signal(loop, 0);
}

void OnTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {
    timedOut = true;
    pa_threaded_mainloop_signal(loop, 0);
}

// Waits, with the loop locked, until done() or a failure or the bound.
template <typename Done>
bool Await(Done done) {
    while (!done()) {
        if (failed || timedOut) return false;
        pa_threaded_mainloop_wait(loop);
    }
    return true;
}

bool Fail(std::string* report, const char* what) {
    char line[256];
    std::snprintf(line, sizeof line, "no PulseAudio stream: %s (%s)", what,
                  timedOut ? "no answer within 2 s"
                           : pa_strerror(context ? pa_context_errno(context) : PA_ERR_INTERNAL));
    *report = line;
    return false;
}

bool Connect(std::string* report) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    // Over shared memory the server sends a note back for each 64 KiB block
    // it has played, and each wakes the stream's thread: four times a second.
    // Through the socket it sends nothing; the copy costs nothing at the
    // music's rate. Libraries before 15.0 ignore the property.
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, "context.force.disable.shm", "yes");
    context = pa_context_new_with_proplist(api, "Velmora", properties);
    pa_proplist_free(properties);
    if (!context) return Fail(report, "no context");
    pa_context_set_state_callback(context, OnContextState, nullptr);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return Fail(report, "no server");
    if (!Await([] { return pa_context_get_state(context) == PA_CONTEXT_READY; }))
        return Fail(report, "the server does not answer");
    pa_operation* asked =
        pa_context_get_sink_info_by_name(context, "@DEFAULT_SINK@", OnSinkInfo, nullptr);
    if (!asked) return Fail(report, "the server names no default sink");
    const bool sinkKnown =
        Await([&] { return pa_operation_get_state(asked) != PA_OPERATION_RUNNING; });
    pa_operation_unref(asked);
    if (!sinkKnown || serverRate == 0) return Fail(report, "the default sink has no rate");

    const pa_sample_spec spec{PA_SAMPLE_S16NE, serverRate, kChannels};
    stream = pa_stream_new(context, "Music", &spec, nullptr);
    if (!stream) return Fail(report, "no stream");
    pa_stream_set_state_callback(stream, OnStreamState, nullptr);
    pa_stream_set_write_callback(stream, OnRequest, nullptr);
    pa_stream_set_started_callback(stream, OnStarted, nullptr);
    pa_stream_set_underflow_callback(stream, OnUnderflow, nullptr);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kBufferMs * 1000ull, &spec));
    attributes.prebuf = static_cast<uint32_t>(-1);
    fillBytes = pa_usec_to_bytes(kFillMs * 1000ull, &spec);
    requestBytes = pa_usec_to_bytes(kRequestMs * 1000ull, &spec);
    attributes.minreq = static_cast<uint32_t>(requestBytes);
    attributes.fragsize = static_cast<uint32_t>(-1);
    if (pa_stream_connect_playback(stream, nullptr, &attributes, PA_STREAM_START_CORKED, nullptr,
                                   nullptr) < 0)
        return Fail(report, "the stream cannot connect");
    if (!Await([] { return pa_stream_get_state(stream) == PA_STREAM_READY; }))
        return Fail(report, "the stream does not start");
    return true;
}

}  // namespace

bool PulseStreamOpen(PulseFill fill, PulseNotice written, PulseNotice lost, int* rate,
                     std::string* report) {
    PulseStreamClose();
    fillWith = fill;
    onWritten = written;
    onLost = lost;
    playing = false;
    writtenFrames = heardBefore = heardUntilMs = 0;
    flowingSinceNs = firstWriteNs = 0;
    keepTime = overwrite = false;
    rewriteBytes = 0;
    timedOut = false;
    serverRate = 0;
    failed = false;
    stalled = false;
    loop = pa_threaded_mainloop_new();
    if (!loop) return Fail(report, "no main loop");
    pa_threaded_mainloop_lock(loop);
    if (pa_threaded_mainloop_start(loop) < 0) {
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
        return Fail(report, "no thread");
    }
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    struct timeval bound = {};
    pa_timeval_add(pa_gettimeofday(&bound), kAnswerMs * 1000ull);
    pa_time_event* timer = api->time_new(api, &bound, OnTimeout, nullptr);
    const bool connected = Connect(report);
    if (timer) api->time_free(timer);
    topUp = connected ? api->time_new(api, nullptr, OnTopUp, nullptr) : nullptr;
    stall = connected ? api->time_new(api, nullptr, OnStall, nullptr) : nullptr;
    pa_threaded_mainloop_unlock(loop);
    if (!connected || !topUp || !stall) {
        PulseStreamClose();
        return false;
    }
    *rate = static_cast<int>(serverRate);
    return true;
}

void PulseStreamPlay(int stallAfterMs, PulseMove move) {
    if (!loop) return;
    pa_threaded_mainloop_lock(loop);
    stallMs = stallAfterMs;
    onMove = move;
    keepTime = move != nullptr;
    playing = true;
    WriteRequested(true);
    pa_operation* uncorked = pa_stream_cork(stream, 0, nullptr, nullptr);
    if (uncorked) pa_operation_unref(uncorked);
    pa_threaded_mainloop_unlock(loop);
}

bool PulseStreamFailed() { return loop && failed; }

bool PulseStreamStalled() { return loop && stalled; }

uint64_t PulseStreamHeardUntilMs() {
    if (!loop) return 0;
    pa_threaded_mainloop_lock(loop);
    const uint64_t until = heardUntilMs;
    pa_threaded_mainloop_unlock(loop);
    return until;
}

void PulseStreamBufferFrames(int* request, int* buffer) {
    *request = *buffer = 0;
    if (!loop) return;
    pa_threaded_mainloop_lock(loop);
    if (const pa_buffer_attr* got = pa_stream_get_buffer_attr(stream)) {
        *request = static_cast<int>(got->minreq / kFrameBytes);
        *buffer = static_cast<int>(got->tlength / kFrameBytes);
    }
    pa_threaded_mainloop_unlock(loop);
}

void PulseStreamClose() {
    if (!loop) return;
    pa_threaded_mainloop_lock(loop);
    for (pa_time_event** event : {&topUp, &stall}) {
        if (*event) pa_threaded_mainloop_get_api(loop)->time_free(*event);
        *event = nullptr;
    }
    if (stream) {
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_started_callback(stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }
    if (context) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
}
