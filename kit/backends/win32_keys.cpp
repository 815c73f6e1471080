// The keyboard in DirectInput codes, from the scan codes of key messages,
// and the keys XInput's controllers hold.
//
// DirectInput numbers a key by its set-1 scan code, plus 0x80 for keys sent
// with an 0xE0 prefix, which is what the message's extended flag says: the
// main Enter (0x1C) and the keypad's (0x9C), or the arrows and the keypad
// digits, stay apart. A message only says a key went down; whether it is
// still held is asked of GetAsyncKeyState at each read, so a key let go
// while another window had the keyboard does not stay down.
#include "kit/backend.h"
#include "kit/backends/win32_backend_state.h"

#include <cstring>

namespace {

struct HeldKey {
    bool down = false;
    UINT asyncKey = 0;  // what GetAsyncKeyState knows the key by
};

HeldKey held[256];

constexpr LPARAM kExtendedFlag = LPARAM{1} << 24;

int DirectInputCode(WPARAM virtualKey, LPARAM lParam) {
    // Windows flags NumLock as extended and Pause not; DirectInput has it
    // the other way round.
    if (virtualKey == VK_NUMLOCK) return 0x45;
    if (virtualKey == VK_PAUSE) return 0xC5;
    unsigned scan = static_cast<unsigned>(lParam >> 16) & 0xFF;
    bool extended = (lParam & kExtendedFlag) != 0;
    if (scan == 0) {
        // Injected keys may come without a scan code.
        const UINT mapped = MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC_EX);
        scan = mapped & 0xFF;
        extended = (mapped & 0xFF00) == 0xE000;
    }
    if (scan == 0) return 0;
    return static_cast<int>((scan & 0x7F) | (extended ? 0x80 : 0));
}

UINT AsyncKey(WPARAM virtualKey, int code) {
    switch (virtualKey) {
        case VK_SHIFT: return code == 0x36 ? VK_RSHIFT : VK_LSHIFT;
        case VK_CONTROL: return code & 0x80 ? VK_RCONTROL : VK_LCONTROL;
        case VK_MENU: return code & 0x80 ? VK_RMENU : VK_LMENU;
        default: return static_cast<UINT>(virtualKey);
    }
}

}  // namespace

bool Win32KeyMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    bool down;
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: down = true; break;
        case WM_KEYUP:
        case WM_SYSKEYUP: down = false; break;
        default: return false;
    }
    const int code = DirectInputCode(wParam, lParam);
    if (code > 0) {
        held[code].down = down;
        held[code].asyncKey = AsyncKey(wParam, code);
    }
    return true;
}

void Win32ForgetKeys() {
    for (HeldKey& key : held) key = HeldKey();
}

void BackendReadKeys(unsigned char keys[256]) {
    std::memset(keys, 0, 256);
    // The key messages came with the last BackendPollEvents.
    if (!Win32Window().window) return;
    for (int code = 1; code < 256; ++code) {
        HeldKey& key = held[code];
        if (!key.down) continue;
        if ((GetAsyncKeyState(static_cast<int>(key.asyncKey)) & 0x8000) == 0) {
            key.down = false;
            continue;
        }
        keys[code] = 1;
    }
    Win32XInputKeys(keys);
}
