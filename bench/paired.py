#!/usr/bin/env python3
"""Paired whole-process timing: runs A and B in turn (A B A B ...) after a
warm-up, each writing to a pipe that is read to the end, and prints the
ratio A/B of each pair as min, median and max, with each side's median wall
time and peak memory (the child's own accounting), then the ratio of
the two sides' total CPU times (user and system; a short run may count
none on its own), which another load on the machine disturbs less.

usage: paired.py LABEL RUNS -- A ARGS... -- B ARGS...
       paired.py --memory LABEL RUNS -- A ARGS...   (peak memory only)
"""
import os
import statistics
import subprocess
import sys
import time


def run_measured(argv):
    # wait4 gives this child's own peak memory.
    start = time.perf_counter()
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.dup2(write_end, 1)
        devnull_err = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull_err, 2)
        os.close(read_end)
        os.close(write_end)
        try:
            os.execvp(argv[0], argv)
        finally:
            os._exit(127)
    os.close(write_end)
    size = 0
    while True:
        chunk = os.read(read_end, 1 << 16)
        if not chunk:
            break
        size += len(chunk)
    os.close(read_end)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    return wall, usage.ru_maxrss / 1024.0, size, usage.ru_utime + usage.ru_stime


def split_commands(args):
    commands, current = [], None
    for arg in args:
        if arg == "--":
            current = []
            commands.append(current)
        elif current is not None:
            current.append(arg)
    return commands


def main():
    args = sys.argv[1:]
    memory_only = args and args[0] == "--memory"
    if memory_only:
        args = args[1:]
    label, runs = args[0], int(args[1])
    commands = split_commands(args[2:])
    if memory_only:
        run_measured(commands[0])
        peaks = [run_measured(commands[0])[1] for _ in range(runs)]
        print(f"{label:<34} peak memory MiB min {min(peaks):.1f} median "
              f"{statistics.median(peaks):.1f} max {max(peaks):.1f}")
        return
    a, b = commands
    run_measured(a)
    run_measured(b)
    ratios, walls_a, walls_b, cpu_a, cpu_b = [], [], [], [], []
    for _ in range(runs):
        wa, _, _, ca = run_measured(a)
        wb, _, _, cb = run_measured(b)
        walls_a.append(wa)
        walls_b.append(wb)
        ratios.append(wa / wb)
        cpu_a.append(ca)
        cpu_b.append(cb)
    print(f"{label:<34} ratio min {min(ratios):.2f} median {statistics.median(ratios):.2f} "
          f"max {max(ratios):.2f}   ours {statistics.median(walls_a) * 1000:.2f} ms   "
          f"reference {statistics.median(walls_b) * 1000:.2f} ms   "
          f"cpu ratio {sum(cpu_a) / sum(cpu_b) if sum(cpu_b) > 0 else float('inf'):.2f}")


if __name__ == "__main__":
    main()
