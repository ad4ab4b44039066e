#!/usr/bin/env python3
"""Reads what a saved Ardour session holds of the (one) plug-in in it, VST or LV2.

  session.py values FILE.ardour          its parameter values, "INDEX=VALUE" a line
  session.py events FILE.ardour INDEX    that parameter's automation: its number of points,
                                         their largest value and the list's mode
"""
import sys
import xml.etree.ElementTree as ET


# The LV2 build's control ports, in the parameters' order.
LV2_SYMBOLS = ["input_gain"] + [f"band{b}_{k}" for b in range(1, 6)
                                for k in ("enabled", "frequency", "bandwidth", "gain", "type")] + ["output_gain"]


def plugin(path):
    found = [p for p in ET.parse(path).getroot().iter("Processor") if p.get("type") in ("lxvst", "lv2")]
    if len(found) != 1:
        raise SystemExit(f"{path}: {len(found)} plug-ins, expected 1")
    return found[0]


def saved_values(node):
    """INDEX -> VALUE (text) of a plug-in's saved parameters."""
    if node.get("type") == "lv2":
        ports = {p.get("symbol"): p.get("value") for p in node.iter("Port")}
        return {i: ports[s] for i, s in enumerate(LV2_SYMBOLS) if s in ports}
    params = node.find("lxvst/parameters")
    if params is None:
        return {}
    return {int(k[len("param-"):]): v for k, v in params.attrib.items() if k.startswith("param-")}


def main(argv):
    if len(argv) == 2 and argv[0] == "values":
        saved = saved_values(plugin(argv[1]))
        if not saved:
            raise SystemExit(f"{argv[1]}: the plug-in has no saved parameters")
        for index in sorted(saved):
            print(f"{index}={saved[index]}")
        return 0
    if len(argv) == 3 and argv[0] == "events":
        wanted = f"parameter-{argv[2]}"
        for node in plugin(argv[1]).iter("AutomationList"):
            if node.get("automation-id") == wanted:
                events = (node.findtext("events") or "").split("\n")
                values = [float(e.split()[1]) for e in events if len(e.split()) == 2]
                top = max(values) if values else float("nan")
                print(f"{len(values)} {top} {node.get('state')}")
                return 0
        raise SystemExit(f"{argv[1]}: no automation list for {wanted}")
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
