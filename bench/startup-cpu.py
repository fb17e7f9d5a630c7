#!/usr/bin/env python3
"""CPU time of a program's first seconds, against a yardstick program.

Usage: startup-cpu.py RUNS SECONDS PROGRAM YARDSTICK

Starts each program RUNS times, alternating, on DISPLAY; after SECONDS reads
the CPU time all its threads have used (from /proc, in nanoseconds), then
ends it. Prints the medians in milliseconds and their ratio.
"""
import os
import signal
import statistics
import subprocess
import sys
import time


def cpu_ns(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
            total += int(stat.read().split()[0])
    return total


def first_seconds(program, seconds):
    process = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(seconds)
    used = cpu_ns(process.pid)
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    return used / 1e6


runs, seconds = int(sys.argv[1]), float(sys.argv[2])
program, yardstick = sys.argv[3], sys.argv[4]
mine, theirs = [], []
for _ in range(runs):
    mine.append(first_seconds(program, seconds))
    theirs.append(first_seconds(yardstick, seconds))
print(f"program {statistics.median(mine):.1f} ms, minimal Qt program {statistics.median(theirs):.1f} ms (medians)")
print(f"ratio {statistics.median(mine) / statistics.median(theirs):.2f}")
