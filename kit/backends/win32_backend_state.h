// What the Win32 backend's files share. Nothing outside kit/backends sees
// windows.h.
#ifndef VELMORA_KIT_BACKENDS_WIN32_BACKEND_STATE_H
#define VELMORA_KIT_BACKENDS_WIN32_BACKEND_STATE_H

#include <windows.h>

// The window class, which is also how a second copy finds the first.
constexpr const wchar_t* kWin32WindowClass = L"D123987X";

struct Win32WindowState {
    HWND window = nullptr;
    bool quit = false;
    bool focused = false;
    bool minimised = false;
};

Win32WindowState& Win32Window();

// Closing, focus, minimising, painting and keys.
LRESULT CALLBACK Win32WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Key messages keep which DirectInput codes are down; false for any other
// message.
bool Win32KeyMessage(UINT message, WPARAM wParam, LPARAM lParam);
void Win32ForgetKeys();

// The last frame shown, kept in a DIB section so that WM_PAINT can put it
// back at any time.
bool Win32FrameStart(int width, int height);
void Win32FramePaint(HDC dc);
void Win32FrameStop();

// Frame pacing at hz frames a second, with the system timer at its finest
// from start to stop.
void Win32PacerStart(int hz);
void Win32PacerWait();
void Win32PacerStop();

void Win32ReleaseInstance();

#endif
