// The music straight to a PulseAudio server (PipeWire's PulseAudio service
// too), for the SDL backend. SDL's own PulseAudio driver leaves the size of
// the server's requests to the server, about 20 ms, and its thread wakes for
// each; this stream asks for a quarter of a second at a time instead.
#ifndef VELMORA_KIT_BACKENDS_PULSE_STREAM_H
#define VELMORA_KIT_BACKENDS_PULSE_STREAM_H

#include <cstdint>
#include <string>

// Fills frames of interleaved 16-bit stereo; called on the stream's thread.
using PulseFill = void (*)(int16_t* samples, int frames);

// Connects to the server the environment names (or the user's), within a
// bound; false with the reason when none answers. Nothing is pulled before
// PulseStreamPlay. *rate is the default sink's own rate.
bool PulseStreamOpen(PulseFill fill, int* rate, std::string* report);
void PulseStreamPlay();
// The server closed the stream or went away.
bool PulseStreamFailed();
// What the server asks for at a time and keeps, in frames.
void PulseStreamBufferFrames(int* request, int* buffer);
void PulseStreamClose();

#endif
