#!/usr/bin/env python3
"""How long this machine keeps a waiting thread of normal priority from
running: sleeps 5 ms at a time until killed and writes a line
"LATE_MS" to OUT for every wake-up more than 10 ms late, as a test's
witness of a machine too busy for any program to keep a short buffer fed.

Usage: stall_probe.py OUT
"""
import sys
import time

STEP_S = 0.005
WORTH_NOTING_MS = 10


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "w", buffering=1) as out:
        while True:
            before = time.monotonic()
            time.sleep(STEP_S)
            late_ms = (time.monotonic() - before - STEP_S) * 1000
            if late_ms > WORTH_NOTING_MS:
                out.write(f"{late_ms:.0f}\n")


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        pass
