#!/usr/bin/env python3
"""Float WAV files for the Ardour checks (standard library only).

  wav.py split RENDER CHANNELS INPUT EXPECTED
      an export of 2*CHANNELS channels: the first CHANNELS (the signal that went
      into the plug-in) to INPUT, the others (what came out of it) to EXPECTED
  wav.py compare A B [--limit DB | --above DB] [--skip SECONDS]
      the error between two files of equal channel count in dB relative to B's
      RMS, at the lag (0 to 8 samples of A behind B) that makes it smallest;
      exit 0 when it is within the limit (or, with --above, when it exceeds DB)
"""
import math
import struct
import sys


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
            if fmt[0] == 0xFFFE:
                fmt = (struct.unpack_from("<H", body, 24)[0],) + fmt[1:]
        elif tag == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise SystemExit(f"{path}: no format or data chunk")
    code, channels, rate, _, _, bits = fmt
    if code != 3 or bits != 32:
        raise SystemExit(f"{path}: not 32-bit float (format {code}, {bits} bits)")
    values = struct.unpack(f"<{len(samples) // 4}f", samples[:len(samples) // 4 * 4])
    return rate, [list(values[c::channels]) for c in range(channels)]


def write(path, rate, channels):
    frames = len(channels[0])
    interleaved = [channels[c][i] for i in range(frames) for c in range(len(channels))]
    body = struct.pack(f"<{len(interleaved)}f", *interleaved)
    n = len(channels)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(body), b"WAVE", b"fmt ", 16, 3, n,
                         rate, rate * n * 4, n * 4, 32, b"data", len(body))
    with open(path, "wb") as f:
        f.write(header + body)


def error_db(a, b, lag, start):
    err = ref = 0.0
    for ca, cb in zip(a, b):
        n = min(len(ca) - lag, len(cb))
        for i in range(start, n):
            d = ca[i + lag] - cb[i]
            err += d * d
            ref += cb[i] * cb[i]
    if ref == 0.0:
        raise SystemExit("the reference is silent")
    return 10 * math.log10(err / ref) if err > 0 else -400.0


def main(argv):
    if len(argv) == 5 and argv[0] == "split":
        rate, chans = read(argv[1])
        n = int(argv[2])
        if len(chans) != 2 * n:
            raise SystemExit(f"{argv[1]}: {len(chans)} channels, expected {2 * n}")
        write(argv[3], rate, chans[:n])
        write(argv[4], rate, chans[n:])
        return 0
    if len(argv) >= 3 and argv[0] == "compare":
        limit, skip, above = -100.0, 0.0, None
        rest = argv[3:]
        while rest:
            if rest[0] == "--limit":
                limit = float(rest[1])
            elif rest[0] == "--above":
                above = float(rest[1])
            elif rest[0] == "--skip":
                skip = float(rest[1])
            else:
                raise SystemExit(f"unknown option {rest[0]}")
            rest = rest[2:]
        rate_a, a = read(argv[1])
        rate_b, b = read(argv[2])
        if rate_a != rate_b or len(a) != len(b):
            raise SystemExit(f"rates {rate_a}/{rate_b}, channels {len(a)}/{len(b)}")
        start = int(skip * rate_b)
        best = min((error_db(a, b, lag, start), lag) for lag in range(0, 9))
        if above is not None:
            print(f"difference {best[0]:.1f} dB at a lag of {best[1]} samples (at least {above} dB)")
            return 0 if best[0] > above else 1
        print(f"error {best[0]:.1f} dB at a lag of {best[1]} samples (limit {limit} dB)")
        return 0 if best[0] <= limit else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
