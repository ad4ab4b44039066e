#!/usr/bin/env python3
"""Reads what a saved Ardour session holds of the (one) VST plug-in in it.

  session.py values FILE.ardour          its parameter values, "INDEX=VALUE" a line
  session.py events FILE.ardour INDEX    that parameter's automation: its number of points,
                                         their largest value and the list's mode
"""
import sys
import xml.etree.ElementTree as ET


def plugin(path):
    found = [p for p in ET.parse(path).getroot().iter("Processor") if p.get("type") == "lxvst"]
    if len(found) != 1:
        raise SystemExit(f"{path}: {len(found)} VST plug-ins, expected 1")
    return found[0]


def main(argv):
    if len(argv) == 2 and argv[0] == "values":
        params = plugin(argv[1]).find("lxvst/parameters")
        if params is None:
            raise SystemExit(f"{argv[1]}: the plug-in has no saved parameters")
        values = {int(k[len("param-"):]): v for k, v in params.attrib.items() if k.startswith("param-")}
        for index in sorted(values):
            print(f"{index}={values[index]}")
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
