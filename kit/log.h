// The kit's diagnostic log "Log.txt": one line per message,
// "<ms since start>:<a tab per nesting level><message>" and CR LF, in CP932.
// Every line also goes to standard error.
//
// Lines that scripts and tests read, so their words stay as they are:
//   "kit started"            lifecycle.cpp      soak.sh, sound_cost.sh, hostile_surroundings.sh,
//                                               fault_scenario_test
//   "kit ending", "kit ended" lifecycle.cpp     soak.sh, e2e_window.sh, e2e_wine.sh, signals.sh,
//                                               hold_window.sh, hostile_surroundings.sh,
//                                               window_surroundings.sh
//   "first frame shown"      sdl_present.cpp    perf.sh (the window is up)
//   "first picture shown"    frame_present.cpp  perf.sh, sound_cost.sh, hostile_surroundings.sh
//                                               (the title is up)
//   "N frames shown in T ms" frame_present.cpp  perf.sh (the rate), window_surroundings.sh
//   "PATH: loaded..."        image_load.cpp, sound.cpp  sound_cost.sh, hostile_surroundings.sh,
//                                               launcher_window_test.sh
//   "PATH: not loaded: WHY"  image_load.cpp, sound.cpp, refused_load.cpp
//                                               launcher_window_test.sh
//   "no display: ..."        sdl_window.cpp, headless_backend.cpp  e2e_window.sh
//   "the window cannot be created (...)"  win32_window.cpp, sdl_window.cpp  e2e_wine.sh
//   "window open: WxH on SDL's D driver"  sdl_window.cpp  perf.sh, wayland_window.sh
//   "scale N from the output's scale, R pixels to a point: WxH points, WxH pixels"
//                            sdl_wayland_size.cpp  wayland_window.sh, kwin_window.sh,
//                                               sway_window.sh
//   "the output's pixels to a point are now R: the window laid out again"
//                            sdl_wayland_size.cpp  sway_window.sh
//   "the window is now WxH pixels"  sdl_drawing_surface.cpp  sway_window.sh
//   "scale N from Xft.dpi N" sdl_desktop_scale.cpp  kwin_window.sh
//   "SDL N.N.N", "SDL N.N.N: sdl2-compat over SDL N.N.N"  sdl_version.cpp  e2e_window.sh
//   "video on D: WHY"        sdl_video_path.cpp  wayland_window.sh ("...; the window has no
//                                               caption"), kwin_window.sh
//   "... no caption ..."     video_path.cpp     wayland_window.sh
//   "the compositor does not keep the window ..."  sdl_wayland_size.cpp  wayland_window.sh,
//                                               kwin_window.sh
//   "the display was lost"   sdl_x11_connection.cpp, sdl_events.cpp  window_surroundings.sh,
//                                               quit_races.sh
//   "kit ended", "the kit does not start"  lifecycle.cpp  quit_races.sh, stuck_quit.sh
//   "the Wayland compositor ... taken for none"  sdl_wayland_session.cpp  stuck_quit.sh
//   "the X server D did not answer within N ms; taken for none"  sdl_video_path.cpp
//                                               stuck_quit.sh
//   "the display was lost"   (as above)         stuck_quit.sh
//   "the X resource database is N KiB; ..."  sdl_x11_desktop.cpp  window_opening.sh
//   "another copy is already running"  lifecycle.cpp  hostile_surroundings.sh,
//                                               window_surroundings.sh
//   "... not checking for another copy", "velmora-lock belongs to uid N"
//                            sdl_instance.cpp, single_copy_lock.cpp  hostile_surroundings.sh
//   "single-copy lock in HOME/.local/state/velmora-lock (... run cannot be written (...))"
//                            sdl_instance.cpp, single_copy_lock.cpp  hostile_surroundings.sh
//   "Log.txt cannot be replaced (...)"  log.cpp  hostile_surroundings.sh
//   "controller connected: NAME", "controller removed: NAME"
//                            sdl_controllers.cpp, win32_xinput.cpp, web/web_backend.cpp
//                                               sdl_controllers_test, win32_xinput_test,
//                                               web/tests/page_test.py
//   "kit starting"           lifecycle.cpp      hostile_surroundings.sh
//   "audio open: SDL's D driver, ..., N frames a buffer (N ms)..."  sdl_audio.cpp
//   "audio open: SDL's D driver"  sdl_audio.cpp  stuck_quit.sh
//                            (win32_audio.cpp: "audio open: waveOut, ...")
//   "audio open: the kit's PulseAudio stream, N Hz, ..."  sdl_audio.cpp
//                                               real_sound.sh
//   "sound paused: nothing plays", "sound lost: WHY" ("sound lost: the audio device has taken
//   no sound for N ms", sdl_audio.cpp), "sound is back after S s, at the run's time"
//                            sound_device.cpp   real_sound.sh
//   "sound starts S s late, each sound from its first sample"
//                            sound_device.cpp   real_sound.sh
//   "scale N from the primary monitor's N dpi"  win32_window.cpp  e2e_wine.sh
//   "the window moved to a monitor of N dpi: scale N"  win32_window.cpp  e2e_wine.sh
// Lines of others that scripts read:
//   "terminate called"       libstdc++, on an uncaught exception  window_surroundings.sh
//   "runtime error"          UBSan, on undefined behaviour  hostile_surroundings.sh
//   "XDG_RUNTIME_DIR is invalid"  SDL 3's Wayland driver, on trying  e2e_window.sh
// bench/baseline_sdl.cpp and idle_floor_sdl.cpp print the two "first ..."
// lines and the rate line in the same words, for perf.sh. scripts/lint.sh
// holds the scripts to this list: upper-case words and three dots stand for any
// text.
#ifndef VELMORA_KIT_LOG_H
#define VELMORA_KIT_LOG_H

#include <string>

// Deletes and recreates the log in the working directory and keeps it
// locked while it is open. Never follows a symlink, never truncates a file
// it did not create, and neither deletes nor writes a Log.txt that another
// running copy holds; false (and the game runs without a log) when the file
// cannot be had. Lines kept since LogKeepUntilStart come first.
bool LogStart();
void LogEnd();

// LogStart, when lines are kept and no log has started: an end that comes
// before the start's own leaves them in a Log.txt all the same.
void LogStartIfKept();

// Lines logged from now until LogStart are kept and written to the log
// when it starts (a few kilobytes at most); LogEnd forgets them.
void LogKeepUntilStart();

// MinGW checks against Microsoft's printf unless told it is GNU's.
#ifdef __MINGW_PRINTF_FORMAT
#define VELMORA_LOG_FORMAT __MINGW_PRINTF_FORMAT
#else
#define VELMORA_LOG_FORMAT printf
#endif
void LogLine(const char* format, ...) __attribute__((format(VELMORA_LOG_FORMAT, 1, 2)));

// A path as the game passed it (CP932), for a "%s" of LogLine; "(null)" for
// nullptr.
inline const char* Shown(const char* path) { return path ? path : "(null)"; }

// A file name as the file system spells it (UTF-8 on Linux, not CP932), for
// a "%s" of LogLine: Log.txt gets it in CP932, standard error byte for byte.
std::string LogPath(const char* path);
inline std::string LogPath(const std::string& path) { return LogPath(path.c_str()); }

// Lines reach BackendDebugOutput with each LogPath still marked: from
// kLogPathOpen to kLogPathClose. Bytes no CP932 text holds.
constexpr char kLogPathOpen = '\x01';
constexpr char kLogPathClose = '\x02';
// Such a line all in CP932, as the log file gets it.
std::string LogLineAsCp932(const char* markedLine);
// Such a line for a developer: its text through convert, file names byte
// for byte as the file system has them.
std::string LogLineForDeveloper(const char* markedLine,
                                std::string (*convert)(const std::string& cp932));

// One nesting level for the lifetime of the object.
class LogNest {
public:
    LogNest();
    ~LogNest();
    LogNest(const LogNest&) = delete;
    LogNest& operator=(const LogNest&) = delete;
};

#endif
