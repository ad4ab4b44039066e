#!/usr/bin/env python3
"""A minimal session manager over OSC/UDP: it starts a client with NSM_URL
pointing here, opens a session folder in it, asks it to save and ends it.
That gives a host's own save without driving its file dialogs.

usage: nsm.py --prefix DIR --name NAME [--timeout S] [--settle S] -- COMMAND ...
Exit 0 when the client opened and saved; the client's messages are printed."""
import argparse
import os
import signal
import socket
import struct
import subprocess
import sys
import time


def pad(data):
    return data + b"\0" * (4 - len(data) % 4)


def encode(address, *args):
    tags = ","
    body = b""
    for arg in args:
        if isinstance(arg, int):
            tags += "i"
            body += struct.pack(">i", arg)
        elif isinstance(arg, float):
            tags += "f"
            body += struct.pack(">f", arg)
        else:
            tags += "s"
            body += pad(str(arg).encode())
    return pad(address.encode()) + pad(tags.encode()) + body


def read_string(data, at):
    end = data.index(b"\0", at)
    return data[at:end].decode(errors="replace"), (end // 4 + 1) * 4


def decode(data):
    address, at = read_string(data, 0)
    if at >= len(data):
        return address, []
    tags, at = read_string(data, at)
    args = []
    for tag in tags[1:]:
        if tag == "i":
            args.append(struct.unpack_from(">i", data, at)[0])
            at += 4
        elif tag == "f":
            args.append(struct.unpack_from(">f", data, at)[0])
            at += 4
        elif tag == "s":
            text, at = read_string(data, at)
            args.append(text)
        else:
            break
    return address, args


class Session:
    def __init__(self, timeout):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.timeout = timeout
        self.client = None

    @property
    def url(self):
        return "osc.udp://127.0.0.1:%d/" % self.sock.getsockname()[1]

    def send(self, address, *args):
        self.sock.sendto(encode(address, *args), self.client)

    def wait_for(self, wanted, process, again=None):
        """Messages until one whose address (or /reply's first argument) is
        wanted; None when the time runs out or the client ends. again is a
        message sent anew every second meanwhile."""
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            if process.poll() is not None:
                return None
            self.sock.settimeout(1.0)
            try:
                data, sender = self.sock.recvfrom(65536)
            except socket.timeout:
                if again:
                    self.send(again)
                continue
            address, args = decode(data)
            print("nsm: <- %s %s" % (address, args), flush=True)
            if address == "/error" and args and args[0] == wanted:
                return None
            if address == wanted or (address == "/reply" and args and args[0] == wanted):
                self.client = sender
                return args
        return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--settle", type=float, default=3,
                        help="seconds between the open's reply and the save")
    parser.add_argument("--show-gui", action="store_true", help="show the client's window once open")
    parser.add_argument("--before-save", help="a shell command run just before the save")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = options.command[1:] if options.command[:1] == ["--"] else options.command

    session = Session(options.timeout)
    env = dict(os.environ, NSM_URL=session.url)
    process = subprocess.Popen(command, env=env)
    ok = False
    client_pid = process.pid
    try:
        announce = session.wait_for("/nsm/server/announce", process)
        if announce is None:
            print("nsm: the client never announced itself")
            return 1
        # The client's own pid: COMMAND may be a debugger that runs it.
        client_pid = announce[5] if len(announce) > 5 and isinstance(announce[5], int) else process.pid
        session.send("/reply", "/nsm/server/announce", "welcome", "stand-in", ":server-control:")
        session.send("/nsm/client/open", options.prefix, options.name, options.name)
        if session.wait_for("/nsm/client/open", process) is None:
            print("nsm: the client did not open the session")
            return 1
        if options.show_gui:
            # Asked again until shown: a client still loading may drop it.
            session.send("/nsm/client/show_optional_gui")
            if session.wait_for("/nsm/client/gui_is_shown", process, "/nsm/client/show_optional_gui") is None:
                print("nsm: the client did not show its window")
                return 1
        time.sleep(options.settle)
        if options.before_save and subprocess.call(options.before_save, shell=True) != 0:
            print("nsm: the command before the save failed")
            return 1
        session.send("/nsm/client/save")
        if session.wait_for("/nsm/client/save", process) is None:
            print("nsm: the client did not save the session")
            return 1
        ok = True
    finally:
        if process.poll() is None:
            try:
                os.kill(client_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                print("nsm: the client ignored SIGTERM and was killed")
                ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
