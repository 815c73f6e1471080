// The browser's side of the web backend: the canvas, the keyboard, focus,
// the refresh, the pads and the single-copy lock. The C++ side
// (web_backend.cpp) calls these; the functions that wait suspend the game
// through Asyncify and resume it from the browser's own callbacks, so that
// nothing is scheduled while the game is held.
mergeInto(LibraryManager.library, {
  // Emscripten writes this object out as source text: what is made at run
  // time (the key array) is made in web_open_window.
  $web: {
    keys: null,
    waiter: null,    // resumes the game waiting for an event
    timer: 0,
    frameRequest: 0,
    exposed: false,
    canvas: null,
    context: null,
    releaseLock: null,
    listeners: [],
    // KeyboardEvent.code to DirectInput scan codes, the desktop's key numbers.
    scanCodes: {
      Escape: 0x01, Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06,
      Digit6: 0x07, Digit7: 0x08, Digit8: 0x09, Digit9: 0x0A, Digit0: 0x0B, Minus: 0x0C,
      Equal: 0x0D, Backspace: 0x0E, Tab: 0x0F, KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13,
      KeyT: 0x14, KeyY: 0x15, KeyU: 0x16, KeyI: 0x17, KeyO: 0x18, KeyP: 0x19,
      BracketLeft: 0x1A, BracketRight: 0x1B, Enter: 0x1C, ControlLeft: 0x1D, KeyA: 0x1E,
      KeyS: 0x1F, KeyD: 0x20, KeyF: 0x21, KeyG: 0x22, KeyH: 0x23, KeyJ: 0x24, KeyK: 0x25,
      KeyL: 0x26, Semicolon: 0x27, Quote: 0x28, Backquote: 0x29, ShiftLeft: 0x2A,
      Backslash: 0x2B, KeyZ: 0x2C, KeyX: 0x2D, KeyC: 0x2E, KeyV: 0x2F, KeyB: 0x30, KeyN: 0x31,
      KeyM: 0x32, Comma: 0x33, Period: 0x34, Slash: 0x35, ShiftRight: 0x36,
      NumpadMultiply: 0x37, AltLeft: 0x38, Space: 0x39, CapsLock: 0x3A, F1: 0x3B, F2: 0x3C,
      F3: 0x3D, F4: 0x3E, F5: 0x3F, F6: 0x40, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44,
      NumLock: 0x45, ScrollLock: 0x46, Numpad7: 0x47, Numpad8: 0x48, Numpad9: 0x49,
      NumpadSubtract: 0x4A, Numpad4: 0x4B, Numpad5: 0x4C, Numpad6: 0x4D, NumpadAdd: 0x4E,
      Numpad1: 0x4F, Numpad2: 0x50, Numpad3: 0x51, Numpad0: 0x52, NumpadDecimal: 0x53,
      IntlBackslash: 0x56, F11: 0x57, F12: 0x58, NumpadEnter: 0x9C, ControlRight: 0x9D,
      NumpadDivide: 0xB5, AltRight: 0xB8, Home: 0xC7, ArrowUp: 0xC8, PageUp: 0xC9,
      ArrowLeft: 0xCB, ArrowRight: 0xCD, End: 0xCF, ArrowDown: 0xD0, PageDown: 0xD1,
      Insert: 0xD2, Delete: 0xD3, MetaLeft: 0xDB, MetaRight: 0xDC, ContextMenu: 0xDD
    },
    // The browser's own use of these (scrolling, paging, activation) is
    // the game's while it has them.
    claimed: ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space', 'Enter',
              'NumpadEnter', 'PageUp', 'PageDown', 'Home', 'End', 'Tab', 'Escape'],
    active: function() {
      return document.visibilityState === 'visible' && document.hasFocus();
    },
    wake: function() {
      if (web.timer) clearTimeout(web.timer);
      if (web.frameRequest) cancelAnimationFrame(web.frameRequest);
      web.timer = 0;
      web.frameRequest = 0;
      var waiter = web.waiter;
      web.waiter = null;
      if (waiter) waiter();
    },
    listen: function(target, type, handler, options) {
      target.addEventListener(type, handler, options);
      web.listeners.push([target, type, handler, options]);
    },
    onKey: function(event) {
      var code = web.scanCodes[event.code];
      if (code === undefined) return;
      if (web.claimed.indexOf(event.code) >= 0) event.preventDefault();
      var down = event.type === 'keydown' ? 1 : 0;
      if (web.keys[code] === down) return;  // auto-repeat
      web.keys[code] = down;
      web.wake();
    },
    onFocusChange: function() {
      // Keys held while the focus went are not seen let go.
      if (!web.active()) web.keys.fill(0);
      web.exposed = true;
      web.wake();
    },
    pads: function() {
      if (!navigator.getGamepads) return [];
      return Array.prototype.filter.call(navigator.getGamepads(), function(pad) {
        return pad && pad.connected;
      });
    },
    padsConnected: 0,
    audio: null,
    processor: null,
    bufferFrames: 4096,
    gestured: false,
    soundStarted: false
  },

  // main() waits through Asyncify, so its first return is not its end:
  // the page learns the exit status from this promise instead.
  web_open_window__postset:
    "Module['mainEnded'] = function() { " +
    "return Asyncify.currData ? Asyncify.whenDone() : Promise.resolve(EXITSTATUS); };",
  web_open_window__deps: ['$web'],
  web_open_window: function() {
    web.keys = new Uint8Array(256);
    web.canvas = document.getElementById('velmora-canvas');
    if (!web.canvas) return 0;
    web.context = web.canvas.getContext('2d', {alpha: false});
    if (!web.context) return 0;
    web.context.imageSmoothingEnabled = false;
    web.listen(window, 'keydown', web.onKey);
    web.listen(window, 'keyup', web.onKey);
    web.listen(window, 'focus', web.onFocusChange);
    web.listen(window, 'blur', web.onFocusChange);
    web.listen(document, 'visibilitychange', web.onFocusChange);
    web.listen(window, 'resize', function() {
      web.exposed = true;
      web.wake();
    });
    web.listen(window, 'gamepadconnected', function() {
      web.padsConnected = web.pads().length;
      web.wake();
    });
    web.listen(window, 'gamepaddisconnected', function() {
      web.padsConnected = web.pads().length;
      web.wake();
    });
    web.padsConnected = web.pads().length;
    return 1;
  },

  web_set_title: function(text) { document.title = UTF8ToString(text); },

  // The area the page gives the picture, the canvas's parent, in device pixels.
  web_area_width__deps: ['$web'],
  web_area_width: function() {
    return Math.floor(web.canvas.parentElement.clientWidth * window.devicePixelRatio);
  },
  web_area_height__deps: ['$web'],
  web_area_height: function() {
    return Math.floor(web.canvas.parentElement.clientHeight * window.devicePixelRatio);
  },

  // The canvas width x height device pixels, centred on whole device pixels.
  web_place_canvas__deps: ['$web'],
  web_place_canvas: function(width, height, left, top) {
    var ratio = window.devicePixelRatio;
    var canvas = web.canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = (width / ratio) + 'px';
    canvas.style.height = (height / ratio) + 'px';
    canvas.style.left = (left / ratio) + 'px';
    canvas.style.top = (top / ratio) + 'px';
    web.context.imageSmoothingEnabled = false;
  },

  web_put_pixels__deps: ['$web'],
  web_put_pixels: function(pixels, width, height, x, y, w, h) {
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    web.context.putImageData(new ImageData(bytes, width, height), 0, 0, x, y, w, h);
    if (Module['onPresent']) Module['onPresent']();
  },

  // Bit 0: active; bit 1: the picture must be shown again.
  web_poll_events__deps: ['$web'],
  web_poll_events: function() {
    var events = (web.active() ? 1 : 0) | (web.exposed ? 2 : 0);
    web.exposed = false;
    return events;
  },

  web_read_keys__deps: ['$web'],
  web_read_keys: function(keys) { HEAPU8.set(web.keys, keys); },

  // Up to max pads as {buttons, stickX, stickY} int triples; their count.
  web_read_pads__deps: ['$web'],
  web_read_pads: function(out, max) {
    if (!web.padsConnected) return 0;
    var pads = web.pads();
    var count = Math.min(pads.length, max);
    for (var i = 0; i < count; ++i) {
      var pad = pads[i];
      var pressed = function(n) { return pad.buttons[n] && pad.buttons[n].pressed ? 1 : 0; };
      // The standard mapping: 0 south, 8 back, 9 start, 12-15 the D-pad.
      var buttons = pressed(0) | pressed(9) << 1 | pressed(8) << 2 | pressed(12) << 3 |
                    pressed(13) << 4 | pressed(14) << 5 | pressed(15) << 6;
      var axis = function(n) {
        return Math.max(-32768, Math.min(32767, Math.round((pad.axes[n] || 0) * 32767)));
      };
      HEAP32[(out >> 2) + i * 3] = buttons;
      HEAP32[(out >> 2) + i * 3 + 1] = axis(0);
      HEAP32[(out >> 2) + i * 3 + 2] = axis(1);
    }
    return count;
  },

  web_pad_name__deps: ['$web'],
  web_pad_name: function(index, out, size) {
    var pad = web.pads()[index];
    stringToUTF8(pad ? pad.id : '', out, size);
  },

  web_await_frame__deps: ['$web'],
  web_await_frame: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      requestAnimationFrame(function() { wakeUp(); });
    });
  },

  // Until an event, or timeoutMs (-1: no timer). While a pad is connected
  // the pads are looked at every refresh, as the API sends no button events.
  web_wait_events__deps: ['$web'],
  web_wait_events: function(timeoutMs) {
    return Asyncify.handleSleep(function(wakeUp) {
      web.waiter = wakeUp;
      if (timeoutMs >= 0) web.timer = setTimeout(web.wake, timeoutMs);
      if (web.padsConnected) web.frameRequest = requestAnimationFrame(web.wake);
    });
  },

  // 1 when this page holds the lock, 0 when another tab or window does.
  web_claim_instance__deps: ['$web'],
  web_claim_instance: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      if (!navigator.locks) {
        wakeUp(1);
        return;
      }
      navigator.locks.request('velmora', {ifAvailable: true}, function(lock) {
        if (!lock) {
          wakeUp(0);
          return undefined;
        }
        wakeUp(1);
        return new Promise(function(resolve) { web.releaseLock = resolve; });
      });
    });
  },

  web_close__deps: ['$web'],
  web_close: function() {
    web.listeners.forEach(function(entry) {
      entry[0].removeEventListener(entry[1], entry[2], entry[3]);
    });
    web.listeners = [];
    if (web.releaseLock) web.releaseLock();
    web.releaseLock = null;
  },

  // The sound: one context for the page, started by the first gesture.
  web_audio_available: function() {
    return (window.AudioContext || window.webkitAudioContext) ? 1 : 0;
  },

  web_audio_open__deps: ['$web'],
  web_audio_open: function(rate) {
    try {
      if (!web.audio) {
        web.audio = new (window.AudioContext || window.webkitAudioContext)();
        var gesture = function() {
          web.gestured = true;
          web.audio.resume();
          if (Module['onGesture']) Module['onGesture']();
        };
        ['keydown', 'mousedown', 'pointerdown', 'touchstart'].forEach(function(type) {
          web.listen(window, type, gesture, true);
        });
      }
      web.processor = web.audio.createScriptProcessor(web.bufferFrames, 0, 2);
    } catch (error) {
      return 0;
    }
    HEAP32[rate >> 2] = web.audio.sampleRate;
    return web.bufferFrames;
  },

  web_audio_play__deps: ['$web'],
  web_audio_play: function() {
    var processor = web.processor;
    processor.onaudioprocess = function(event) {
      var left = event.outputBuffer.getChannelData(0);
      var right = event.outputBuffer.getChannelData(1);
      if (!web.gestured || !Module['soundFilesReady']) {
        left.fill(0);
        right.fill(0);
        return;
      }
      if (!web.soundStarted && Module['onSoundStarted']) Module['onSoundStarted']();
      web.soundStarted = true;
      var at = Module['_web_mix_audio'](left.length) >> 1;
      for (var i = 0; i < left.length; ++i) {
        left[i] = HEAP16[at + 2 * i] / 32768;
        right[i] = HEAP16[at + 2 * i + 1] / 32768;
      }
    };
    processor.connect(web.audio.destination);
    // Before a gesture the browser may keep it suspended, and silent anyway.
    web.audio.resume();
  },

  // Suspended, so that the audio system stops calling while nothing plays.
  web_audio_close__deps: ['$web'],
  web_audio_close: function() {
    if (!web.processor) return;
    web.processor.onaudioprocess = null;
    web.processor.disconnect();
    web.processor = null;
    web.audio.suspend();
  },

  web_sound_files_ready: function() { return Module['soundFilesReady'] ? 1 : 0; },

  web_log_line: function(text) {
    var line = UTF8ToString(text);
    console.log(line);
    if (Module['onLogLine']) Module['onLogLine'](line);
  },

  web_refused: function() {
    if (Module['onRefused']) Module['onRefused']();
  }
});
