// The kit operations the game calls: window, frames, pictures, text, lines,
// keys and sound. Every operation returns -1 on failure. Texts and paths are
// CP932 bytes. Key codes are DirectInput scan codes (0-255).
#ifndef VELMORA_PLATFORM_PLATFORM_H
#define VELMORA_PLATFORM_PLATFORM_H

// A rectangle for ClearTarget: left and top inside, right and bottom outside.
struct KitRect {
    int left;
    int top;
    int right;
    int bottom;
};

// Window and frame.
int ChangeWindowMode(int windowed);
int PlatformInit();
int PlatformEnd();
int SelectDrawTarget(int target);
int SetWindowTitle(const char* text);
int PresentFrame();
int PumpMessages();
int ClearTarget(const KitRect* rect);

// Colour: bits that hold no colour are set, so white is -1.
int MakeColor(int red, int green, int blue);

// Pictures.
int LoadImageFile(const char* path, int ignored);
int LoadTileSheet(const char* path, int count, int across, int down, int tileWidth, int tileHeight,
                  int* handles, int ignored);
int DrawImageRotated(int x, int y, double scale, double angle, int handle, int transparent,
                     int mirror);

// Text and lines.
int DrawTextAt(int x, int y, const char* text, int colour, int edgeColour);
int DrawLineSegment(int x1, int y1, int x2, int y2, int colour, int thickness);

// Keyboard.
int IsKeyDown(int code);
int ReadAllKeys(unsigned char* keys);

// Sound.
int LoadSoundFile(const char* path, int playBuffers, int sharedWith);
int PlaySoundHandle(int handle, int playType, int fromStart);

#endif
