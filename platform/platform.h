// The kit operations the game calls: window, frames, pictures, text, lines,
// keys and sound. Unless a line says otherwise an operation returns 0, or -1
// on failure, and fails while the kit is not started. Texts and paths are
// CP932 bytes; key codes are DirectInput scan codes (platform/key_codes.h).
// Only PumpMessages, IsKeyDown and ReadAllKeys hold the game while the window
// is inactive or minimised, waiting until it is active again or closed.
#ifndef VELMORA_PLATFORM_PLATFORM_H
#define VELMORA_PLATFORM_PLATFORM_H

// A rectangle for ClearTarget: left and top inside, right and bottom outside.
struct KitRect {
    int left;
    int top;
    int right;
    int bottom;
};

// SelectDrawTarget: the hidden 640 x 480 back buffer, shown by PresentFrame.
constexpr int kBackBuffer = -2;

// PlaySoundHandle's play types.
constexpr int kPlayAndWait = 0;       // once; returns when it has ended
constexpr int kPlayInBackground = 1;  // once; returns at once
constexpr int kPlayRepeating = 3;     // over and over; returns at once

// Window and frame.
// Records 1 (a window) or 0 (full screen, which the kit never has: a window
// all the same) for PlatformInit; never fails, even before the start.
int ChangeWindowMode(int windowed);
// Starts the kit: recreates Log.txt, opens the 640 x 480 window (black) and
// the sound device. -1 when another copy runs or no window opens; 0 when the
// kit is already started.
int PlatformInit();
// Closes the window and releases every handle, the sound and the log; 0 also
// when the kit is not started.
int PlatformEnd();
// Where drawing goes: only kBackBuffer is known; -1 for anything else.
int SelectDrawTarget(int target);
// The window's caption: the first 255 bytes of text; -1 for nullptr.
int SetWindowTitle(const char* text);
// Shows the back buffer and waits for the display's next refresh; -1 once the
// window is closed or when showing fails.
int PresentFrame();
// Handles the window's pending events; -1 once the window is closed or the
// system asks the program to quit. Waits while the window is inactive, and
// shows the last frame again meanwhile.
int PumpMessages();
// Fills rect, or the whole draw target for nullptr, with black.
int ClearTarget(const KitRect* rect);

// Colour: bits that hold no colour are set, so white is -1. Works before the
// start, never fails.
int MakeColor(int red, int green, int blue);

// Pictures.
// Loads a PNG; returns its handle, -1 when it cannot be read.
int LoadImageFile(const char* path, int ignored);
// Cuts count tiles of tileWidth x tileHeight, row by row from the top left of
// a grid across x down, from a PNG into handles[0..count). On failure no
// handle is kept.
int LoadTileSheet(const char* path, int count, int across, int down, int tileWidth, int tileHeight,
                  int* handles, int ignored);
// Draws a picture centred on (x, y), scaled, turned clockwise by angle
// radians and, with mirror nonzero, flipped left to right. transparent
// nonzero mixes by the picture's alpha; 0 copies it opaque. -1 for a handle
// that is not a picture.
int DrawImageRotated(int x, int y, double scale, double angle, int handle, int transparent,
                     int mirror);

// Text and lines.
// Draws text with its top-left corner at (x, y), 16 pixels high; edgeColour
// is ignored. -1 for nullptr.
int DrawTextAt(int x, int y, const char* text, int colour, int edgeColour);
// Draws a line from (x1, y1) up to, not including, (x2, y2); a thickness
// below 1 is 1.
int DrawLineSegment(int x1, int y1, int x2, int y2, int colour, int thickness);

// Keyboard.
// 1 while the key is held, 0 otherwise and for codes outside 0-255. Waits
// while the window is inactive.
int IsKeyDown(int code);
// Fills keys[0..256) with nonzero for each held key; all zero and -1 once
// the window is closed. Waits while the window is inactive.
int ReadAllKeys(unsigned char* keys);

// Sound.
// Opens a RIFF WAVE PCM file, streamed as it plays; returns its handle, -1
// when it cannot be used or there is no sound device. playBuffers (1-8) is
// how many plays of it may sound at once; sharedWith is ignored.
int LoadSoundFile(const char* path, int playBuffers, int sharedWith);
// Plays a loaded sound with one of the play types above; fromStart nonzero
// starts it from the beginning, 0 lets a running play go on. kPlayAndWait
// returns once the play has ended, the window is closed, or longer than the
// sound lasts has passed. -1 for a handle that is not a sound.
int PlaySoundHandle(int handle, int playType, int fromStart);

#endif
