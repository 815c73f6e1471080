#include "kit/backends/pulse_stream.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

constexpr int kChannels = 2;
constexpr size_t kFrameBytes = kChannels * sizeof(int16_t);
// The server asks for a quarter of a second at a time: the stream's thread,
// and the server's, wake about four times a second. Only music plays, so
// the latency costs nothing. No more than that is written at once, not even
// the first time, when the server asks for all of the buffer: the mixer's
// read-ahead holds less than that, and the rest follows a moment later,
// once the read-ahead has been topped up.
constexpr int kBufferMs = 500;
constexpr int kRequestMs = 250;
constexpr int kTopUpMs = 20;
size_t requestBytes = 0;
pa_time_event* topUp = nullptr;
// A server that takes the connection and then says nothing is no server.
constexpr int kAnswerMs = 2000;

pa_threaded_mainloop* loop = nullptr;
pa_context* context = nullptr;
pa_stream* stream = nullptr;
PulseFill fillWith = nullptr;
bool playing = false;
bool timedOut = false;
uint32_t serverRate = 0;
std::atomic<bool> failed{false};

void Write(size_t bytes) {
    while (bytes >= kFrameBytes) {
        void* data = nullptr;
        size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || !data) {
            failed = true;
            return;
        }
        size -= size % kFrameBytes;
        if (size == 0) {
            pa_stream_cancel_write(stream);
            return;
        }
        fillWith(static_cast<int16_t*>(data), static_cast<int>(size / kFrameBytes));
        if (pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            failed = true;
            return;
        }
        bytes -= size < bytes ? size : bytes;
    }
}

void ArmTopUp() {
    struct timeval at = {};
    pa_timeval_add(pa_gettimeofday(&at), kTopUpMs * 1000ull);
    pa_threaded_mainloop_get_api(loop)->time_restart(topUp, &at);
}

// What the server asks for, a request's worth at most when filling the
// buffer from empty; the rest soon after.
void WriteRequested(bool filling) {
    const size_t wanted = pa_stream_writable_size(stream);
    if (wanted == static_cast<size_t>(-1)) return;
    if (!filling) return Write(wanted);
    Write(std::min(wanted, requestBytes));
    if (wanted > requestBytes + requestBytes / 4) ArmTopUp();
}

void OnRequest(pa_stream*, size_t, void*) {
    if (playing) WriteRequested(false);
}

void OnTopUp(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {
    if (playing && stream) WriteRequested(true);
}

void OnStreamState(pa_stream* s, void*) {
    const pa_stream_state_t state = pa_stream_get_state(s);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) failed = true;
    pa_threaded_mainloop_signal(loop, 0);
}

void OnContextState(pa_context* c, void*) {
    const pa_context_state_t state = pa_context_get_state(c);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) failed = true;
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
    context = pa_context_new(api, "Velmora");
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
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kBufferMs * 1000ull, &spec));
    attributes.prebuf = static_cast<uint32_t>(-1);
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

bool PulseStreamOpen(PulseFill fill, int* rate, std::string* report) {
    PulseStreamClose();
    fillWith = fill;
    playing = false;
    timedOut = false;
    serverRate = 0;
    failed = false;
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
    pa_threaded_mainloop_unlock(loop);
    if (!connected || !topUp) {
        PulseStreamClose();
        return false;
    }
    *rate = static_cast<int>(serverRate);
    return true;
}

void PulseStreamPlay() {
    if (!loop) return;
    pa_threaded_mainloop_lock(loop);
    playing = true;
    WriteRequested(true);
    pa_operation* uncorked = pa_stream_cork(stream, 0, nullptr, nullptr);
    if (uncorked) pa_operation_unref(uncorked);
    pa_threaded_mainloop_unlock(loop);
}

bool PulseStreamFailed() { return loop && failed; }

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
    if (topUp) {
        pa_threaded_mainloop_get_api(loop)->time_free(topUp);
        topUp = nullptr;
    }
    if (stream) {
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_set_state_callback(stream, nullptr, nullptr);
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
