// What the sanitizers are told to pass over in SDL and libpulse, and why:
// compiled into the sanitizer builds only, so that every run of the game
// and of its tests has them without an environment variable.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELMORA_TSAN_BUILD 1
#endif
#if __has_feature(address_sanitizer)
#define VELMORA_ASAN_BUILD 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define VELMORA_TSAN_BUILD 1
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ASAN_BUILD 1
#endif

#ifdef VELMORA_TSAN_BUILD
// called_from_lib: the memory SDL touches through free, memcpy and the like
// is not watched, nor are its locks; every access of ours, the audio
// callback's too, is, so a race of the kit's own is still reported.
extern "C" const char* __tsan_default_suppressions() {
    return
        // SDL is built without ThreadSanitizer: its PulseHotplug thread frees
        // what its audio device thread reads, ordered by SDL's own atomics,
        // which an uninstrumented library cannot show. Under sdl2-compat the
        // work is SDL 3's. A line must match one library only, so under
        // ThreadSanitizer sdl2-compat is had through LD_LIBRARY_PATH (its
        // folder and SDL 3's): with SDL_DYNAMIC_API the linked SDL 2 is
        // loaded beside it.
        "called_from_lib:libSDL2-2.0.so\n"
        "called_from_lib:libSDL3.so\n"
        // SDL 3's joystick update ends in a chain of tail calls down to its
        // lock's pthread_mutex_unlock, which so returns straight into the
        // kit: ThreadSanitizer takes the unlock for the kit's while the lock
        // was SDL's, passed over, and reports an unlock of an unlocked
        // mutex. The kit itself holds no lock there.
        "mutex:SdlControllersUpdate\n"
        // SDL's X11 video ends with XCloseDisplay, and Xlib destroys its
        // display's lock while still holding it. Xlib's own calls are passed
        // over rather than that one report: GCC 16's ThreadSanitizer keeps
        // its report lock after a suppressed destroy of a locked mutex, and
        // its exit then aborts as a nested bug with status 66.
        "called_from_lib:libX11.so\n"
        // So the display lock Xlib took is not seen, and its extensions'
        // unlock (through Xlib, by a tail call) looks like theirs.
        "mutex:libXext.so\n"
        // libpulse hands packets and memory blocks between its threads and the
        // server through atomics in shared memory (its shm channel). Its
        // locks stay watched: the kit's PulseAudio stream relies on the
        // threaded main loop's.
        "race:libpulsecommon\n";
}
#endif

#ifdef VELMORA_ASAN_BUILD
// libpulse keeps no frame pointers, so the fast unwinder stops at its
// allocator and a leak there names nothing: the runs against a real server
// ask for the slow one (ASAN_OPTIONS=fast_unwind_on_malloc=0), which sees
// who asked. Not by default: under it Mesa's allocations on Wayland make
// the first frame take many seconds.
extern "C" const char* __lsan_default_suppressions() {
    // SDL's PulseHotplug thread asks for a sink's or source's details on
    // every change it is told of; a request still open when the server goes
    // is never freed (88 bytes each).
    return "leak:pa_context_get_*_info_by_index\n"
           // libdbus, which SDL 3 starts for every program, keeps one buffer
           // of 1032 bytes for good.
           "leak:libdbus-1.so\n";
}
#endif
