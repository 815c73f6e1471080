// The browser's side of the web backend (web_library.js), as C++ sees it.
// The calls marked "waits" suspend the game until the browser resumes it.
#ifndef VELMORA_KIT_BACKENDS_WEB_WEB_CALLS_H
#define VELMORA_KIT_BACKENDS_WEB_WEB_CALLS_H

#include <cstdint>

extern "C" {
int web_open_window();
void web_set_title(const char* utf8);
int web_area_width();
int web_area_height();
void web_place_canvas(int width, int height, int left, int top);
void web_put_pixels(const uint32_t* pixels, int width, int height, int x, int y, int w, int h);
int web_poll_events();
void web_read_keys(unsigned char* keys);
int web_read_pads(int32_t* out, int max);
void web_pad_name(int index, char* out, int size);
void web_await_frame();               // waits
void web_wait_events(int timeoutMs);  // waits
int web_claim_instance();             // waits
void web_close();
void web_log_line(const char* utf8);
int web_audio_available();
// The output's frames a buffer (0: none), its rate in *rate.
int web_audio_open(int* rate);
void web_audio_play();
void web_audio_close();
// The page has the sound files whole.
int web_sound_files_ready();
void web_refused();
}

constexpr int kWebEventActive = 1;
constexpr int kWebEventExposed = 2;

#endif
