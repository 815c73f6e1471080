#!/usr/bin/env python3
"""The game on its web page, in headless Chromium, against velmora-replay.

Usage: page_test.py SITE REPLAY [CASE...]
  SITE    the folder scripts/web.sh builds (build-web/site)
  REPLAY  a native velmora-replay, whose frames the page must equal

Serves SITE on 127.0.0.1 with web/serve.py and runs each case (all by
default) in a fresh tab. Exits 77 when no Chromium is found."""

import base64
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time
import wave

import numpy
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, "..", "serve.py")
WIDTH, HEIGHT = 640, 480
# A page of 800 x 600 CSS pixels: the picture at the device pixel ratio's
# scale, centred.
PAGE_WIDTH, PAGE_HEIGHT = 800, 600
# CSS pixels at the page's foot for its status line, not for the picture.
STATUS_STRIP = 28

# Counts what the page schedules and draws, installed before its scripts.
COUNTERS = """
(function() {
  var counts = window.__counts = {frames: 0, timers: 0, puts: 0, putAtFrame: -1};
  var frame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = function(callback) {
    counts.frames++;
    return frame(callback);
  };
  ['setTimeout', 'setInterval'].forEach(function(name) {
    var original = window[name].bind(window);
    window[name] = function() {
      counts.timers++;
      return original.apply(null, arguments);
    };
  });
  var put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function() {
    counts.puts++;
    counts.putAtFrame = counts.frames; (counts.args = counts.args || []).push(Array.prototype.slice.call(arguments, 1).join(","));
    return put.apply(this, arguments);
  };
})();
"""

# navigator.getGamepads' stand-in: window.__pad is the one pad, set by the test.
GAMEPAD = """
(function() {
  window.__pad = null;
  navigator.getGamepads = function() { return [window.__pad]; };
  window.__setPad = function(buttons, axes) {
    var list = [];
    for (var i = 0; i < 17; ++i) list.push({pressed: buttons.indexOf(i) >= 0, value: 0});
    var connecting = !window.__pad;
    window.__pad = {id: 'Test pad', index: 0, connected: true, mapping: 'standard',
                    buttons: list, axes: axes || [0, 0, 0, 0]};
    if (connecting) {
      var event = new Event('gamepadconnected');
      event.gamepad = window.__pad;
      window.dispatchEvent(event);
    }
  };
  window.__dropPad = function() {
    window.__pad = null;
    window.dispatchEvent(new Event('gamepaddisconnected'));
  };
})();
"""

# What the page hands to its audio output, the left channel as 16-bit
# samples, kept chunk by chunk behind the page's own audio callback.
RECORDER = """
(function() {
  window.__recorded = [];
  var own = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
  Object.defineProperty(ScriptProcessorNode.prototype, 'onaudioprocess', {
    configurable: true,
    get: function() { return own.get.call(this); },
    set: function(handler) {
      if (!handler) return own.set.call(this, handler);
      own.set.call(this, function(event) {
        handler.call(this, event);
        var left = event.outputBuffer.getChannelData(0);
        var chunk = new Int16Array(left.length);
        for (var i = 0; i < left.length; ++i)
          chunk[i] = Math.max(-32768, Math.min(32767, Math.round(left[i] * 32768)));
        __recorded.push(chunk);
      });
    }
  });
  window.__recording = function() {
    var bytes = new Uint8Array(__recorded.reduce(function(n, c) { return n + c.length; }, 0) * 2);
    var at = 0;
    __recorded.forEach(function(chunk) {
      bytes.set(new Uint8Array(chunk.buffer), at);
      at += chunk.byteLength;
    });
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
})();
"""
MUSIC = os.path.join(HERE, "..", "..", "sozai", "Beat Rush.wav")
MATCH = os.path.join(HERE, "..", "..", "testing", "recording_match.py")

# Pad buttons of the standard mapping.
PAD_SOUTH, PAD_DOWN, PAD_UP, PAD_LEFT, PAD_RIGHT = 0, 13, 12, 14, 15

# The key script for the frames: each step's keys, then the frame the game
# settles on. The title, Down, Up, Enter, drops in several columns up to a
# win of player 1 in the first column, and play going on after it.
FRAME_STEPS = [
    ("Down",), ("Up",), ("Enter",),
    ("Space",), ("Right",), ("Space",), ("Left",), ("Space",), ("Right",), ("Space",),
    ("Left",), ("Space",), ("Right",), ("Space",), ("Left",), ("Space",),
    ("Right",), ("Right",), ("Space",), ("Right",), ("Space",),
]
PAD_STEPS = [(PAD_DOWN,), (PAD_UP,), (PAD_SOUTH,), (PAD_RIGHT,), (PAD_SOUTH,)]
REPLAY_KEYS = {"Down": "Down", "Up": "Up", "Enter": "Enter", "Space": "Space",
               "Left": "Left", "Right": "Right"}
REPLAY_PAD = {PAD_SOUTH: "pad1:South", PAD_DOWN: "pad1:Down", PAD_UP: "pad1:Up",
              PAD_LEFT: "pad1:Left", PAD_RIGHT: "pad1:Right"}
DOM_CODES = {"Down": "ArrowDown", "Up": "ArrowUp", "Left": "ArrowLeft", "Right": "ArrowRight",
             "Enter": "Enter", "Space": "Space"}
HELD_TICKS, SETTLE_TICKS = 3, 12


LOG_OF = "new TextDecoder().decode(Module.FS.readFile('Log.txt'))"


def log_of(page):
    """Log.txt as the game wrote it in the page's file system."""
    return page.eval(LOG_OF)


def replay_frames(replay, steps, spell, work, pads=False):
    """The frames velmora-replay settles on: the title, then after each step."""
    lines, saves, tick = [], [], 1 + SETTLE_TICKS
    if pads:
        lines.append(f"1-{tick} pad1")
    lines.append(f"{tick} save")
    saves.append(tick)
    for step in steps:
        held = " ".join(spell[k] for k in step)
        lines.append(f"{tick + 1}-{tick + HELD_TICKS} {held}")
        if pads:
            lines.append(f"{tick + HELD_TICKS + 1}-{tick + HELD_TICKS + SETTLE_TICKS} pad1")
        tick += HELD_TICKS + SETTLE_TICKS
        lines.append(f"{tick} save")
        saves.append(tick)
    script = os.path.join(work, "script.txt")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    out = subprocess.run([replay, script, work], capture_output=True, text=True, check=True)
    for tick in saves:
        if f"saved: {tick}" not in out.stdout:
            raise AssertionError(f"velmora-replay did not show tick {tick}: {out.stdout}")
    return [numpy.asarray(Image.open(os.path.join(work, f"frame-{t}.png")).convert("RGB"))
            for t in saves]


class Site:
    """web/serve.py on a folder, at an address of its own."""

    def __init__(self, folder):
        self.server = subprocess.Popen([sys.executable, SERVE, folder], stdout=subprocess.PIPE,
                                       text=True)
        self.url = self.server.stdout.readline().strip()
        if not self.url.startswith("http://127.0.0.1:"):
            self.close()
            raise RuntimeError("web/serve.py did not start")

    def close(self):
        self.server.terminate()
        self.server.wait()


class Checks:
    def __init__(self, site, browser, replay, work):
        self.site, self.browser, self.replay, self.work = site, browser, replay, work

    def open(self, ratio=1, extra="", url=None):
        page = self.browser.new_page(PAGE_WIDTH, PAGE_HEIGHT, ratio)
        page.before_load(COUNTERS + extra)
        page.go(url or self.site.url)
        return page

    @staticmethod
    def wait_started(page):
        page.wait_for("window.__counts && window.__counts.puts > 0 && "
                      "document.title === 'Velmora'")

    @staticmethod
    def wait_held(page, quiet=0.2, timeout=10):
        """Until the page has asked for no animation frame for `quiet` s."""
        deadline = time.monotonic() + timeout
        last, since = page.eval("__counts.frames"), time.monotonic()
        while time.monotonic() - since < quiet:
            if time.monotonic() > deadline:
                raise TimeoutError("the page never stood still")
            time.sleep(0.05)
            now = page.eval("__counts.frames")
            if now != last:
                last, since = now, time.monotonic()

    @staticmethod
    def picture(page, ratio, scale=None, size=(PAGE_WIDTH, PAGE_HEIGHT), shift=(0, 0)):
        """The picture's place on the page at `scale` device pixels a game pixel."""
        scale = scale or ratio
        shot = numpy.asarray(Image.open(io.BytesIO(page.screenshot())).convert("RGB"))
        left = (int(size[0] * ratio) - WIDTH * scale) // 2 + shift[0]
        top = (int((size[1] - STATUS_STRIP) * ratio) - HEIGHT * scale) // 2 + shift[1]
        return shot[top:top + HEIGHT * scale, left:left + WIDTH * scale]

    @staticmethod
    def same(shown, frame, scale, what):
        expected = frame.repeat(scale, axis=0).repeat(scale, axis=1)
        if shown.shape != expected.shape:
            raise AssertionError(f"{what}: the canvas is {shown.shape}, not {expected.shape}")
        differ = numpy.any(shown != expected, axis=2)
        if differ.any():
            y, x = numpy.argwhere(differ)[0]
            raise AssertionError(f"{what}: {int(differ.sum())} pixels differ, the first at "
                                 f"({x}, {y}): {shown[y, x]} shown, {expected[y, x]} expected")

    def settle(self, page, pads):
        # With a pad connected the page looks at it every frame, held or not.
        if pads:
            time.sleep(0.4)
        else:
            self.wait_held(page)

    def settled_same(self, page, pads, ratio, frame, what):
        # A loaded machine may pause the page long enough to look held before
        # it is: a picture that differs is looked at again after a settle.
        for attempt in range(3):
            try:
                return self.same(self.picture(page, ratio), frame, ratio, what)
            except AssertionError:
                if attempt == 2:
                    raise
                self.settle(page, pads)

    def press(self, page, step, press, pads=False, held_s=None):
        for key in step:
            press(page, key, True)
        if held_s is None:
            self.settle(page, pads)
        else:
            time.sleep(held_s)
        for key in step:
            press(page, key, False)
        self.settle(page, pads)

    def check_frames(self, ratio, steps, spell, press, extra="", pads=False, after=None,
                     held_s=None):
        work = tempfile.mkdtemp(dir=self.work)
        frames = replay_frames(self.replay, steps, spell, work, pads)
        page = self.open(ratio, extra)
        try:
            self.wait_started(page)
            if pads:
                page.eval("__setPad([])")
            self.settle(page, pads)
            self.settled_same(page, pads, ratio, frames[0], "the title")
            for n, step in enumerate(steps):
                self.press(page, step, press, pads, held_s)
                self.settled_same(page, pads, ratio, frames[n + 1], f"after step {n + 1} ({step})")
            if after:
                after(page)
        finally:
            page.close()

    @staticmethod
    def key_press(page, key, down):
        page.key(DOM_CODES[key], down)

    @staticmethod
    def pad_press(page, button, down):
        page.eval(f"__setPad({[button] if down else []})")

    def case_frames(self):
        for ratio in (1, 2):
            self.check_frames(ratio, FRAME_STEPS, REPLAY_KEYS, self.key_press)

    def case_resize(self):
        # A page resized takes the largest whole scale that fits it now.
        title = replay_frames(self.replay, [], REPLAY_KEYS, tempfile.mkdtemp(dir=self.work))[0]
        cases = [(1, (1400, 1000), 2), (1, (700, 520), 1), (2, (1000, 800), 3),
                 (1, (1920, 1500), 3), (1.5, (800, 600), 1), (1.25, (1100, 900), 2)]
        page = self.open()
        try:
            self.wait_started(page)
            for ratio, size, scale in cases:
                page.send("Emulation.setDeviceMetricsOverride",
                          {"width": size[0], "height": size[1], "deviceScaleFactor": ratio,
                           "mobile": False})
                self.wait_held(page)
                # At a fractional ratio the browser may snap the canvas a
                # device pixel on; its pixels must still be the frame's.
                shifts = [(0, 0)] if ratio == int(ratio) else \
                    [(x, y) for x in (-1, 0, 1) for y in (-1, 0, 1)]
                for n, shift in enumerate(shifts):
                    try:
                        self.same(self.picture(page, ratio, scale, size, shift), title, scale,
                                  f"{size[0]} x {size[1]} at ratio {ratio}")
                        break
                    except AssertionError:
                        if n == len(shifts) - 1:
                            raise
        finally:
            page.close()

    def case_music(self):
        """The whole piece, gap-free, from its first sample at the first key."""
        with wave.open(MUSIC, "rb") as w:
            rate, seconds = w.getframerate(), w.getnframes() / w.getframerate()
        page = self.open(extra=RECORDER)
        try:
            self.wait_started(page)
            page.wait_for("__recorded.length >= 5 && Module.soundFilesReady", timeout=10)
            text = page.eval("document.getElementById('velmora-status').textContent")
            if "Press a key" not in text:
                raise AssertionError(f"before a key the page says {text!r}")
            before, chunk = page.eval("[__recorded.length, __recorded[0].length]")
            page.key("ArrowDown", True)
            page.key("ArrowDown", False)
            time.sleep(seconds + 1.5)
            if page.eval("document.getElementById('velmora-status').textContent"):
                raise AssertionError("the page still asks for a key with the music playing")
            recording = base64.b64decode(page.eval("__recording()"))
            log = log_of(page)
        finally:
            page.close()
        samples = numpy.frombuffer(recording, dtype="<i2")
        path = os.path.join(self.work, "music.raw")
        with open(path, "wb") as f:
            f.write(recording)
        out = subprocess.run([sys.executable, MATCH, "gaps", MUSIC, path], capture_output=True,
                             text=True, check=True).stdout
        facts = dict(item.split("=", 1) for item in out.split() if "=" in item)
        key_s = before * chunk / rate
        if facts.get("found") != "yes" or facts.get("gaps") != "0" or \
                facts.get("complete") != "yes":
            raise AssertionError(f"the recording against the music: {out.strip()}; the log:\n"
                                 + log)
        start = float(facts["start_s"])
        # The key lands within the buffer it was pressed in or the next two.
        if not key_s - 0.01 <= start <= key_s + 3 * chunk / rate + 0.05:
            raise AssertionError(f"the music starts at {start:.3f} s, the key came at {key_s:.3f} s")
        if numpy.any(samples[:int(key_s * rate)] != 0):
            raise AssertionError("sound before the first key")

    def case_gamepad(self):
        def logged(page):
            if "controller connected: Test pad" not in log_of(page):
                raise AssertionError("the pad's arrival is not in the log")
            page.eval("__dropPad()")
            page.wait_for(f"{LOG_OF}.indexOf('controller removed: Test pad') >= 0", timeout=3)
        self.check_frames(1, PAD_STEPS, REPLAY_PAD, self.pad_press, GAMEPAD, pads=True,
                          after=logged)
        # The API sends no button events: a press of 100 ms is seen all the same.
        self.check_frames(1, PAD_STEPS, REPLAY_PAD, self.pad_press, GAMEPAD, pads=True,
                          held_s=0.1)

    def case_hold(self):
        page = self.open()
        try:
            self.wait_started(page)
            self.wait_held(page)
            before = page.eval("JSON.stringify(__counts)")
            time.sleep(5)
            after = page.eval("JSON.stringify(__counts)")
            if before != after:
                raise AssertionError(f"held for 5 s, the page still scheduled: {before} -> {after}")
            frames, puts = page.eval("[__counts.frames, __counts.puts]")
            page.key("ArrowDown", True)
            page.wait_for(f"__counts.puts > {puts}", timeout=2)
            at = page.eval("__counts.putAtFrame")
            if at > frames + 1:
                raise AssertionError(f"a key after the hold was drawn {at - frames} frames late")
            page.key("ArrowDown", False)
        finally:
            page.close()

    def case_keys_claimed(self):
        # The browser's own use of the game's keys is suppressed; other keys
        # keep theirs.
        seen = """
        window.__prevented = {};
        window.addEventListener('keydown', function(event) {
          // Read once every listener has had it.
          setTimeout(function() { __prevented[event.code] = event.defaultPrevented; }, 0);
        });
        """
        cases = [("ArrowDown", True), ("ArrowUp", True), ("ArrowLeft", True),
                 ("ArrowRight", True), ("Space", True), ("Enter", True), ("KeyA", False)]
        page = self.open(extra=seen)
        try:
            self.wait_started(page)
            for code, claimed in cases:
                page.key(code, True)
                page.key(code, False)
                got = page.wait_for(f"'{code}' in __prevented && [__prevented['{code}']]")[0]
                if got is not claimed:
                    raise AssertionError(f"{code}: default prevented {got}, not {claimed}")
        finally:
            page.close()

    def case_escape_ends(self):
        page = self.open()
        try:
            self.wait_started(page)
            page.key("Escape", True)
            status = page.wait_for("document.body && document.body.dataset.exitStatus", timeout=5)
            text = page.eval("document.getElementById('velmora-status').textContent")
            if status != "0" or "has ended" not in text or "Reload" not in text:
                raise AssertionError(f"after Esc: status {status!r}, message {text!r}")
            log = log_of(page)
            if not log.strip():
                raise AssertionError("Log.txt is empty")
            consoled = [e["params"]["args"][0].get("value") for e in self.browser.events
                        if e.get("method") == "Runtime.consoleAPICalled"
                        and e.get("sessionId") == page.session]
            for line in log.strip().splitlines():
                if not any(c and line.endswith(c) for c in consoled):
                    raise AssertionError(f"a line of Log.txt never reached the console: {line!r}")
            if not page.eval("!!document.getElementById('velmora-log')"):
                raise AssertionError("the ended page offers no Log.txt")
            # The download is the file byte for byte.
            folder = tempfile.mkdtemp(dir=self.work)
            self.browser.send("Browser.setDownloadBehavior",
                              {"behavior": "allow", "downloadPath": folder})
            page.eval("document.getElementById('velmora-log').click()")
            saved = os.path.join(folder, "Log.txt")
            deadline = time.monotonic() + 5
            while not os.path.exists(saved) and time.monotonic() < deadline:
                time.sleep(0.05)
            written = base64.b64decode(page.eval(
                "btoa(String.fromCharCode.apply(null, Module.FS.readFile('Log.txt')))"))
            if not os.path.exists(saved):
                raise AssertionError("Log.txt was not downloaded")
            with open(saved, "rb") as f:
                if f.read() != written:
                    raise AssertionError("the downloaded Log.txt is not the game's")
        finally:
            page.close()

    def case_second_copy(self):
        first = self.open()
        try:
            self.wait_started(first)
            second = self.open()
            try:
                second.wait_for("document.body && document.body.dataset.exitStatus", timeout=10)
                text = second.eval("document.getElementById('velmora-status').textContent")
                if "another tab" not in text:
                    raise AssertionError(f"the second copy says {text!r}")
            finally:
                second.close()
            # The first goes on: a key still changes its picture.
            puts = first.eval("__counts.puts")
            first.key("ArrowDown", True)
            first.wait_for(f"__counts.puts > {puts}", timeout=3)
            first.key("ArrowDown", False)
        finally:
            first.close()

    def case_hidden_stands_still(self):
        hide = """
        window.__hidden = false;
        Object.defineProperty(document, 'visibilityState',
                              {get: function() { return __hidden ? 'hidden' : 'visible'; }});
        window.__setHidden = function(hidden) {
          __hidden = hidden;
          document.dispatchEvent(new Event('visibilitychange'));
        };
        """
        page = self.open(extra=hide)
        try:
            self.wait_started(page)
            self.wait_held(page)
            before = self.picture(page, 1)
            page.eval("__setHidden(true)")
            page.key("ArrowDown", True)
            time.sleep(0.3)
            page.key("ArrowDown", False)
            time.sleep(0.3)
            frames = page.eval("__counts.frames")
            time.sleep(0.5)
            if page.eval("__counts.frames") != frames:
                raise AssertionError("a hidden page went on asking for frames")
            page.eval("__setHidden(false)")
            self.wait_held(page)
            if numpy.any(self.picture(page, 1) != before):
                raise AssertionError("a key pressed while hidden moved the game")
            self.press(page, ("Down",), self.key_press)
            if not numpy.any(self.picture(page, 1) != before):
                raise AssertionError("the page did not come back from hidden")
        finally:
            page.close()

    def case_missing_asset(self):
        site = os.path.join(self.work, "site-missing")
        shutil.copytree(self.site.folder, site)
        os.remove(os.path.join(site, "sozai", "ball.png"))
        other = Site(site)
        try:
            page = self.open(url=other.url)
            try:
                self.wait_started(page)
                text = page.eval("document.getElementById('velmora-status').textContent")
                if "sozai/ball.png" not in text:
                    raise AssertionError(f"a missing picture, and the page says {text!r}")
                log = log_of(page)
                if "ball.png" not in log:
                    raise AssertionError("the log does not name the missing picture")
            finally:
                page.close()
        finally:
            other.close()

    def case_no_web_audio(self):
        page = self.open(extra="delete window.AudioContext; delete window.webkitAudioContext;")
        try:
            self.wait_started(page)
            text = page.eval("document.getElementById('velmora-status').textContent")
            if "no Web Audio" not in text:
                raise AssertionError(f"without Web Audio the page says {text!r}")
            if "no Web Audio" not in log_of(page):
                raise AssertionError("the log does not say why there is no sound")
        finally:
            page.close()

    def case_messages(self):
        cases = [
            ("file://" + os.path.join(self.site.folder, "index.html"), "", "file",
             "web server"),
            (None, "delete window.WebAssembly;", "wasm", "WebAssembly"),
        ]
        for url, extra, failed, says in cases:
            page = self.open(extra=extra, url=url)
            try:
                page.wait_for("document.body && document.body.dataset.failed", timeout=10)
                got = page.eval("document.body.dataset.failed")
                text = page.eval("document.getElementById('velmora-status').textContent")
                if got != failed or says not in text:
                    raise AssertionError(f"{failed}: the page says {got!r}, {text!r}")
            finally:
                page.close()


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    folder, replay, wanted = sys.argv[1], sys.argv[2], sys.argv[3:]
    executable = cdp.find_chromium()
    if not executable:
        print("skipped: no chromium")
        return 77
    cases = sorted(n[5:] for n in dir(Checks) if n.startswith("case_"))
    for name in wanted:
        if name not in cases:
            print(f"no case {name}; there are {', '.join(cases)}", file=sys.stderr)
            return 2
    work = tempfile.mkdtemp(prefix="velmora-web-test-")
    site = Site(folder)
    site.folder = os.path.abspath(folder)
    browser = cdp.Browser(executable)
    passed, failed = 0, 0
    try:
        checks = Checks(site, browser, os.path.abspath(replay), work)
        for name in wanted or cases:
            begun = time.monotonic()
            try:
                getattr(checks, "case_" + name)()
                passed += 1
                print(f"ok {name} ({time.monotonic() - begun:.1f} s)", flush=True)
            except Exception as error:
                failed += 1
                print(f"FAIL {name}: {error}", flush=True)
    finally:
        browser.close()
        site.close()
        if not failed:
            shutil.rmtree(work, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
