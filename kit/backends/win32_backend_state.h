// What the Win32 backend's files share. Nothing outside kit/backends sees
// windows.h.
#ifndef VELMORA_KIT_BACKENDS_WIN32_BACKEND_STATE_H
#define VELMORA_KIT_BACKENDS_WIN32_BACKEND_STATE_H

#include <windows.h>
#include <xinput.h>

// The window class, which is also how a second copy finds the first.
constexpr const wchar_t* kWin32WindowClass = L"D123987X";
// WM_DPICHANGED, which headers for older Windows lack.
constexpr UINT kWin32DpiChanged = 0x02E0;

struct Win32WindowState {
    HWND window = nullptr;
    bool quit = false;
    bool focused = false;
    bool minimised = false;
    bool resized = false;  // a new picture of the new size waits to be sent
    int pictureWidth = 0;  // the frame's size, before any scale
    int pictureHeight = 0;
};

Win32WindowState& Win32Window();

// Closing, focus, minimising, painting and keys.
LRESULT CALLBACK Win32WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Key messages keep which DirectInput codes are down; false for any other
// message.
bool Win32KeyMessage(UINT message, WPARAM wParam, LPARAM lParam);
void Win32ForgetKeys();

// The last frame shown, enlarged to the window's client area in a DIB
// section of that size, so that WM_PAINT can put it back at any time.
// Win32FrameResize follows the client area, true when it made a new
// picture; the next present then sends the whole frame.
bool Win32FrameStart(int clientWidth, int clientHeight);
bool Win32FrameResize(int clientWidth, int clientHeight);
void Win32FramePaint(HDC dc);
void Win32FrameStop();

// DPI (kit/backends/win32_dpi.cpp): the monitor's, the outer size of a
// window of the given style around a client area at that DPI, and the
// whole-number scale of a width x height picture on that monitor.
UINT Win32MonitorDpi(HMONITOR monitor);
SIZE Win32OuterSize(int clientWidth, int clientHeight, DWORD style, UINT dpi);
int Win32ScaleFor(HMONITOR monitor, UINT dpi, DWORD style, int width, int height);
// WM_DPICHANGED: the window resized for its new monitor's scale.
void Win32DpiChanged(HWND window, UINT dpi, const RECT& suggested);

// Frame pacing at hz frames a second, with the system timer at its finest
// from start to stop.
void Win32PacerStart(int hz);
void Win32PacerWait();
void Win32PacerStop();

void Win32ReleaseInstance();

// XInput controllers (kit/backends/win32_xinput.cpp), read on a thread of
// their own from the window's opening to its closing. Win32XInputWake is
// signalled when the keys they hold change or one comes or goes (nullptr
// without XInput); Win32XInputKeys sets the keys they hold and logs
// arrivals and removals. Tests give a source of their own before the start.
using Win32XInputSource = DWORD(WINAPI*)(DWORD slot, XINPUT_STATE* state);
void Win32XInputUseSource(Win32XInputSource source);
void Win32XInputStart();
HANDLE Win32XInputWake();
void Win32XInputKeys(unsigned char keys[256]);
void Win32XInputStop();

// A console event asked the game to end; the event is set from then on,
// for the waits (kit/backends/win32_quit_signals.cpp).
bool Win32QuitAsked();
HANDLE Win32QuitEvent();

#endif
