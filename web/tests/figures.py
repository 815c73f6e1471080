#!/usr/bin/env python3
"""The web page's figures, in headless Chromium on 127.0.0.1: the time from
navigation to the first picture on the canvas and to the music's arrival
(medians of 5, each in a fresh tab with the cache off), the same with the
network throttled to 10 Mbit/s, the bytes downloaded before that picture
and in all, and the page's main thread busy while the game is held.

Usage: figures.py SITE"""

import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import page_test  # noqa: E402

FIRST_PICTURE = """
(function() {
  var put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function() {
    if (window.__firstPicture === undefined) window.__firstPicture = performance.now();
    return put.apply(this, arguments);
  };
})();
"""

BYTES = """
JSON.stringify((function() {
  var first = window.__firstPicture, before = 0, all = 0, music = 0;
  var entries = performance.getEntriesByType('navigation')
      .concat(performance.getEntriesByType('resource'));
  entries.forEach(function(entry) {
    all += entry.transferSize;
    if (entry.responseEnd <= first) before += entry.transferSize;
    if (/\.wav$/.test(entry.name)) music = entry.responseEnd;
  });
  return {first: first, before: before, all: all, music: music};
})())
"""


def first_picture(browser, url, throttle):
    page = browser.new_page()
    try:
        page.send("Network.enable")
        page.send("Network.setCacheDisabled", {"cacheDisabled": True})
        if throttle:
            page.send("Network.emulateNetworkConditions",
                      {"offline": False, "latency": 0, "downloadThroughput": 10e6 / 8,
                       "uploadThroughput": 10e6 / 8})
        page.before_load(FIRST_PICTURE + page_test.COUNTERS)
        page.go(url)
        page.wait_for("window.__firstPicture !== undefined", timeout=60)
        page.wait_for("Module.soundFilesReady", timeout=60)
        # The music's entry is there once its download has ended.
        page.wait_for("performance.getEntriesByType('resource').some("
                      "function(e) { return /\\.wav$/.test(e.name); })", timeout=10)
        return json.loads(page.eval(BYTES))
    finally:
        page.close()


def held_cpu(browser, url, seconds=5):
    page = browser.new_page()
    try:
        page.send("Performance.enable")
        page.before_load(page_test.COUNTERS)
        page.go(url)
        page_test.Checks.wait_started(page)
        page_test.Checks.wait_held(page)

        def busy():
            metrics = page.send("Performance.getMetrics")["metrics"]
            return {m["name"]: m["value"] for m in metrics}["TaskDuration"]

        start, begun = busy(), time.monotonic()
        time.sleep(seconds)
        return (busy() - start) / (time.monotonic() - begun)
    finally:
        page.close()


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    executable = cdp.find_chromium()
    if not executable:
        print("no chromium")
        return 77
    site = page_test.Site(sys.argv[1])
    browser = cdp.Browser(executable)
    try:
        for throttle in (False, True):
            runs = [first_picture(browser, site.url, throttle) for _ in range(5)]
            times = [r["first"] for r in runs]
            label = "10 Mbit/s" if throttle else "local"
            print(f"first picture, {label}: median {statistics.median(times):.0f} ms "
                  f"(min {min(times):.0f}, max {max(times):.0f}, 5 runs)")
            music = statistics.median(r["music"] for r in runs)
            print(f"music arrived, {label}: median {music:.0f} ms")
            print(f"bytes, {label}: {runs[-1]['before']} before the first picture, "
                  f"{runs[-1]['all']} in all")
        print(f"main thread busy while held: {held_cpu(browser, site.url) * 100:.2f} %")
    finally:
        browser.close()
        site.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
