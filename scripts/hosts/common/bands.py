"""The settings the host stages give both plug-ins: every band apart from the
others (its own type, frequency, width and gain), the enable switches mixed,
so that a host that confuses bands or misreads a switch shows it."""

# Per band: enabled, normalised frequency, bandwidth, gain, type 0..14.
BANDS = (
    (1, 0.10, 0.30, 0.60, 5),   # Peak; band 1's switch is the one hosts misread
    (0, 0.30, 0.20, 0.40, 1),   # Lopass, switched off
    (1, 0.50, 0.50, 0.70, 12),  # Notch
    (0, 0.70, 0.10, 0.30, 9),   # HiShlf>, switched off
    (1, 0.90, 0.40, 0.55, 13),  # Allpass
)
KINDS = ("Enabled", "Frequency", "Bandwidth", "Gain", "Type")
TYPE_NAMES = {1: "Lopass", 5: "Peak", 9: "HiShlf>", 12: "Notch", 13: "Allpass"}


def settings():
    """(index, kind, normalised value) for all 27 parameters."""
    rows = [(0, "Input", 0.45)]
    for band, (enabled, freq, width, gain, kind) in enumerate(BANDS):
        values = (float(enabled), freq, width, gain, kind / 14.0)
        for offset, (name, value) in enumerate(zip(KINDS, values)):
            rows.append((1 + 5 * band + offset, name, value))
    rows.append((26, "Output", 0.55))
    return rows


def where(index):
    """A parameter's place for messages: "band 3" or "I/O"."""
    return "I/O" if index in (0, 26) else "band %d" % ((index - 1) // 5 + 1)


def same(kind, got, want):
    """Whether a stored normalised value still means the wanted setting."""
    if kind == "Enabled":
        return (got >= 0.5) == (want >= 0.5)
    if kind == "Type":
        return round(got * 14) == round(want * 14)
    return abs(got - want) <= 1e-4
