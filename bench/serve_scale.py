#!/usr/bin/env python3
"""The web mode at scale, against a running `kestro serve`, every request on a
connection of its own:

  side   a note_read alone, then sent while a get_note_graph (or a run of
         search_query calls) is under way, ROUNDS times: the ratio of the
         medians (target <= 2), and the same for the page "/" during the
         graph (target <= 2). The rounds send it at points spread over the
         other call (timed once by itself), so that they meet each of its
         steps; alone, it is sent after the same pauses, as a request after
         a pause costs more than one of a quick run (up to twice, the
         processors having gone to sleep meanwhile), and only the other call
         is to differ. The quick run's median is shown too;
  memory the server's resident memory after REQUESTS requests from 8 clients
         (every GRAPH_EVERY-th a get_note_graph, the rest note_list,
         note_read and search_query), against its peak after the first
         get_note_graph (budget <= 2).

usage: serve_scale.py PORT PID NOTE_PATH side [ROUNDS]
       serve_scale.py PORT PID NOTE_PATH memory REQUESTS GRAPH_EVERY
"""
import http.client
import json
import statistics
import sys
import threading
import time


def call(port, cmd, args=None):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=600)
    body = json.dumps({"cmd": cmd, "args": args or {}})
    start = time.perf_counter()
    conn.request("POST", "/api/invoke", body, {"Content-Type": "application/json"})
    res = conn.getresponse()
    data = res.read()
    took = time.perf_counter() - start
    conn.close()
    if res.status != 200:
        raise SystemExit(f"{cmd}: {res.status} {data[:200]!r}")
    return took


def page(port):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=600)
    start = time.perf_counter()
    conn.request("GET", "/")
    conn.getresponse().read()
    conn.close()
    return time.perf_counter() - start


def status_kib(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return -1


def ms(seconds):
    return f"{seconds * 1000:.1f} ms"


def pauses_within(background, rounds):
    """When each round sends its probe after starting `background`: spread
    over a run of it timed by itself."""
    start = time.perf_counter()
    background()
    span = time.perf_counter() - start
    return [span * (r + 0.5) / rounds for r in range(rounds)]


def during(background, probe, pauses):
    """`probe` sent while a `background` call is under way, after each of the
    pauses: its median and worst time."""
    times = []
    for pause in pauses:
        worker = threading.Thread(target=background)
        worker.start()
        time.sleep(pause)
        times.append(probe())
        worker.join()
    return statistics.median(times), max(times)


def alone(probe, pauses):
    """`probe` by itself after the same pauses (each twice), and the median of
    a quick run of it."""
    quick = statistics.median(probe() for _ in range(30))
    paused, _ = during(lambda: None, probe, pauses * 2)
    return paused, quick


def side(port, note, rounds):
    read = lambda: call(port, "note_read", {"path": note})
    show = lambda: page(port)
    for _ in range(3):
        read()
    graph = lambda: call(port, "get_note_graph")

    def search():  # searches back to back for a second
        until = time.perf_counter() + 1.0
        while time.perf_counter() < until:
            call(port, "search_query", {"q": "project"})

    rows = []
    for label, probe, background in [
        ("note_read during get_note_graph", read, graph),
        ("note_read during search_query", read, search),
        ('page "/" during get_note_graph', show, graph),
    ]:
        pauses = pauses_within(background, rounds)
        rows.append((label, alone(probe, pauses), during(background, probe, pauses)))
    for label, (base, quick), (median, worst) in rows:
        print(f"{label:34} alone {ms(base):>8} (quick run {ms(quick)})  during {ms(median):>8}"
              f" (max {ms(worst)})  ratio {median / base:5.1f}  (target <= 2)")


def memory(port, pid, note, requests, graph_every):
    start_rss = status_kib(pid, "VmRSS")
    call(port, "get_note_graph")
    first_peak = status_kib(pid, "VmHWM")
    lock = threading.Lock()
    counter = [0]

    def client():
        while True:
            with lock:
                if counter[0] >= requests:
                    return
                i = counter[0]
                counter[0] += 1
            if i % graph_every == 0:
                call(port, "get_note_graph")
            elif i % 3 == 0:
                call(port, "note_list")
            elif i % 3 == 1:
                call(port, "note_read", {"path": note})
            else:
                call(port, "search_query", {"q": "project"})

    start = time.perf_counter()
    clients = [threading.Thread(target=client) for _ in range(8)]
    for t in clients:
        t.start()
    for t in clients:
        t.join()
    took = time.perf_counter() - start
    end_rss = status_kib(pid, "VmRSS")
    print(f"resident memory: {start_rss / 1024:.0f} MiB at start, {first_peak / 1024:.0f} MiB peak "
          f"of the first get_note_graph, {end_rss / 1024:.0f} MiB after {requests} requests "
          f"({requests // graph_every} graphs, {took:.0f} s)  ratio {end_rss / first_peak:5.2f}  "
          f"(budget <= 2)")


def main():
    port, pid, note, mode = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    if mode == "side":
        side(port, note, int(sys.argv[5]) if len(sys.argv) > 5 else 5)
    else:
        memory(port, pid, note, int(sys.argv[5]), int(sys.argv[6]))


if __name__ == "__main__":
    main()
