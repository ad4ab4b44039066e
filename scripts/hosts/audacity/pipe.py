#!/usr/bin/env python3
"""Commands to a running Audacity through mod-script-pipe, one a line from
the arguments (or standard input); each answer is printed. Exit 0 when every
command finished OK.

usage: pipe.py [--wait S] COMMAND ..."""
import os
import sys
import threading
import time

TO = "/tmp/audacity_script_pipe.to.%d" % os.getuid()
FROM = "/tmp/audacity_script_pipe.from.%d" % os.getuid()


def open_pipes(wait):
    deadline = time.monotonic() + wait
    created_now = not (os.path.exists(TO) and os.path.exists(FROM))
    while not (os.path.exists(TO) and os.path.exists(FROM)):
        if time.monotonic() > deadline:
            raise SystemExit("pipe.py: Audacity's script pipes did not appear")
        time.sleep(0.2)
    # The pipes appear before Audacity can run commands: one sent at once
    # stays unanswered.
    if created_now:
        time.sleep(5)
    # Opening a FIFO blocks until the other side opens it: bounded by a timer.
    timer = threading.Timer(wait, lambda: os._exit(3))
    timer.start()
    to_pipe = open(TO, "w")
    from_pipe = open(FROM, "r")
    timer.cancel()
    return to_pipe, from_pipe


def run(to_pipe, from_pipe, command, timeout):
    to_pipe.write(command + "\n")
    to_pipe.flush()
    timer = threading.Timer(timeout, lambda: (print("pipe.py: no answer to %s" % command), os._exit(3)))
    timer.start()
    lines = []
    while True:
        line = from_pipe.readline()
        if line == "":
            timer.cancel()
            raise SystemExit("pipe.py: Audacity closed the pipe")
        line = line.rstrip("\n")
        if line == "" and lines and lines[-1].startswith("BatchCommand finished:"):
            break
        lines.append(line)
    timer.cancel()
    print("> " + command)
    for line in lines:
        print("  " + line)
    return lines[-1] == "BatchCommand finished: OK"


def main():
    args = sys.argv[1:]
    wait = 60.0
    if args[:1] == ["--wait"]:
        wait = float(args[1])
        args = args[2:]
    commands = args or [line.strip() for line in sys.stdin if line.strip()]
    to_pipe, from_pipe = open_pipes(wait)
    ok = True
    for command in commands:
        if not run(to_pipe, from_pipe, command, 120):
            ok = False
            break
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
