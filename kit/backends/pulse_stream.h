// The music straight to a PulseAudio server (PipeWire's PulseAudio service
// too), for the SDL backend. SDL's own PulseAudio driver leaves the size of
// the server's requests to the server, about 20 ms, and its thread wakes for
// each; this stream asks for two seconds at a time instead, and its thread
// sleeps between requests.
#ifndef VELMORA_KIT_BACKENDS_PULSE_STREAM_H
#define VELMORA_KIT_BACKENDS_PULSE_STREAM_H

#include <cstdint>
#include <string>

// Fills frames of interleaved 16-bit stereo; called on the stream's thread,
// perhaps several times for one request.
using PulseFill = void (*)(int16_t* samples, int frames);
// Called on the stream's thread once a request has been written, and when
// the stream fails or stalls.
using PulseNotice = void (*)();

// Connects to the server the environment names (or the user's), within a
// bound; false with the reason when none answers. Nothing is pulled before
// PulseStreamPlay. *rate is the default sink's own rate.
bool PulseStreamOpen(PulseFill fill, PulseNotice written, PulseNotice lost, int* rate,
                     std::string* report);
// The music moves by that many frames (fewer than none: back), and is
// read from there; called on the stream's thread.
using PulseMove = void (*)(int64_t frames);
// stallMs: a server that asks for nothing for that long is lost. With
// move, the music goes on at the run's time: the time the server waits
// before it starts to play is made up for by moving the music on, and what
// it holds by then is written again.
void PulseStreamPlay(int stallMs, PulseMove move);
// The server closed the stream, went away, or asked for nothing for
// stallMs while playing (a frozen server); `lost` was called.
bool PulseStreamFailed();
// Failed for asking for nothing.
bool PulseStreamStalled();
// Once failed: when what was written would have been heard to its end,
// had the server gone on (monotonic milliseconds), so that the music may
// go on at the run's time on another stream.
uint64_t PulseStreamHeardUntilMs();
// What the server asks for at a time and keeps, in frames.
void PulseStreamBufferFrames(int* request, int* buffer);
// Drops whatever the server still holds: the music stops at once.
void PulseStreamClose();

#endif
