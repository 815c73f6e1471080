// XInput controllers, up to four, read as keys through the same mapping as
// SDL's (kit/backends/controller_keys.h). XInput gives nothing to wait on, so a kit
// thread reads it and wakes the game's thread only when the keys a
// controller holds change, or one comes or goes: a resting stick that
// trembles inside its dead zone wakes nobody.
#include "kit/backends/controller_keys.h"
#include "kit/backends/win32_backend_state.h"
#include "kit/log.h"

#include <cstring>

namespace {

constexpr DWORD kSlots = XUSER_MAX_COUNT;
// How often a connected controller is read.
constexpr DWORD kConnectedPollMs = 8;
// Asking XInput for an empty slot is slow; they are looked at once a second.
constexpr DWORD kEmptySlotPollMs = 1000;

struct Slot {
    bool connected = false;
    unsigned char keys[256] = {};
};

// thread is non-null only while the reading thread exists, and the functions below test it for
// that. source is set before the thread starts and cleared after it has ended, so the thread reads
// it without the lock.
struct Reader {
    Win32XInputSource source = nullptr;
    HMODULE library = nullptr;
    HANDLE thread = nullptr;
    HANDLE stop = nullptr;
    HANDLE changed = nullptr;
    CRITICAL_SECTION lock;
    Slot slots[kSlots];  // under lock: as the thread last read them
};

Reader reader;
// The critical section is made at the first start and kept through every stop, so a restart must
// not initialise it again.
bool lockMade = false;
Win32XInputSource chosenSource = nullptr;
bool reported[kSlots] = {};  // the game's thread's: what the log has said

// The reading thread's own.
Slot seen[kSlots];
StickLatch latches[kSlots];

bool ReadSlot(DWORD slot) {
    XINPUT_STATE state{};
    Slot now;
    if (reader.source(slot, &state) == ERROR_SUCCESS) {
        now.connected = true;
        const XINPUT_GAMEPAD& pad = state.Gamepad;
        PadKeys(PadFromXInput(pad.wButtons, pad.sThumbLX, pad.sThumbLY), &latches[slot], now.keys);
    } else {
        // Otherwise a stick held when its controller went would still count as pushed, at the
        // lower release threshold, when one comes back.
        latches[slot] = StickLatch();
    }
    if (now.connected == seen[slot].connected &&
        std::memcmp(now.keys, seen[slot].keys, sizeof now.keys) == 0)
        return false;
    seen[slot] = now;
    return true;
}

DWORD WINAPI ReadLoop(void*) {
    ULONGLONG emptyReadAt = 0;
    bool first = true;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        // Shortly after boot the tick count can itself be under a second, so first forces the
        // opening read of every slot.
        const bool readEmpty = first || now - emptyReadAt >= kEmptySlotPollMs;
        if (readEmpty) emptyReadAt = now;
        first = false;
        bool changed = false, anyConnected = false;
        for (DWORD slot = 0; slot < kSlots; ++slot) {
            // ReadSlot stands left of the || so that it runs even when an earlier slot has
            // changed; the other way round, a change in slot 0 would skip reading slot 1.
            if (seen[slot].connected || readEmpty) changed = ReadSlot(slot) || changed;
            anyConnected = anyConnected || seen[slot].connected;
        }
        if (changed) {
            EnterCriticalSection(&reader.lock);
            for (DWORD slot = 0; slot < kSlots; ++slot) reader.slots[slot] = seen[slot];
            LeaveCriticalSection(&reader.lock);
            // Set after the copy, so the woken thread finds the new keys, and after the lock is
            // released, so it need not wait for this thread.
            SetEvent(reader.changed);
        }
        const DWORD wait = anyConnected ? kConnectedPollMs : kEmptySlotPollMs;
        if (WaitForSingleObject(reader.stop, wait) == WAIT_OBJECT_0) return 0;
    }
}

Win32XInputSource SystemSource() {
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
        reader.library = LoadLibraryW(name);
        if (!reader.library) continue;
        const FARPROC found = GetProcAddress(reader.library, "XInputGetState");
        // The library stays loaded because the returned pointer leads into it; Win32XInputStop
        // frees it.
        if (found) return reinterpret_cast<Win32XInputSource>(reinterpret_cast<void*>(found));
        FreeLibrary(reader.library);
        reader.library = nullptr;
    }
    return nullptr;
}

}  // namespace

// Read only by Win32XInputStart, so a change made while the thread runs waits for the next start;
// null selects the system's library.
void Win32XInputUseSource(Win32XInputSource source) { chosenSource = source; }

void Win32XInputStart() {
    if (reader.thread) return;
    reader.source = chosenSource ? chosenSource : SystemSource();
    if (!reader.source) {
        LogLine("no controllers: no XInput library could be loaded");
        return;
    }
    if (!lockMade) InitializeCriticalSection(&reader.lock);
    lockMade = true;
    for (DWORD slot = 0; slot < kSlots; ++slot) {
        seen[slot] = reader.slots[slot] = Slot();
        latches[slot] = StickLatch();
        reported[slot] = false;
    }
    reader.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Auto-reset: several changes before a wait merge into one wake, and Win32XInputKeys then
    // reads the latest state.
    reader.changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    reader.thread = reader.stop && reader.changed
                        ? CreateThread(nullptr, 0, ReadLoop, nullptr, 0, nullptr)
                        : nullptr;
    if (!reader.thread) {
        LogLine("no controllers: XInput's reading thread cannot start (error %lu)",
                static_cast<unsigned long>(GetLastError()));
        Win32XInputStop();
    }
}

HANDLE Win32XInputWake() { return reader.thread ? reader.changed : nullptr; }

// Adds held keys and never clears one, so the keys of several controllers combine and a released
// key disappears only if the caller cleared the array first.
void Win32XInputKeys(unsigned char keys[256]) {
    if (!reader.thread) return;
    bool connected[kSlots];
    EnterCriticalSection(&reader.lock);
    for (DWORD slot = 0; slot < kSlots; ++slot) {
        connected[slot] = reader.slots[slot].connected;
        for (int code = 0; code < 256; ++code)
            if (reader.slots[slot].keys[code]) keys[code] = 1;
    }
    LeaveCriticalSection(&reader.lock);
    // Logged from the copy, outside the lock, so that writing the log cannot hold up the reading
    // thread.
    for (DWORD slot = 0; slot < kSlots; ++slot) {
        if (connected[slot] == reported[slot]) continue;
        reported[slot] = connected[slot];
        LogLine("controller %s: XInput controller %lu", connected[slot] ? "connected" : "removed",
                static_cast<unsigned long>(slot + 1));
    }
}

// Also undoes a start that failed halfway. The thread must have ended before its events are closed
// and the library that source points into is freed. The nulls make a second call harmless and let
// Win32XInputStart run again.
void Win32XInputStop() {
    if (reader.thread) {
        SetEvent(reader.stop);
        WaitForSingleObject(reader.thread, INFINITE);
        CloseHandle(reader.thread);
    }
    if (reader.stop) CloseHandle(reader.stop);
    if (reader.changed) CloseHandle(reader.changed);
    if (reader.library) FreeLibrary(reader.library);
    reader.thread = reader.stop = reader.changed = nullptr;
    reader.library = nullptr;
    reader.source = nullptr;
}
