#!/usr/bin/python3
"""Prints what a screen reader hears of notifications: for every object:state-changed:showing event whose
source has the notification role, one JSON line {"pid", "role", "name", "showing"}. Prints "ready" once
the listener is registered with the accessibility registry, and stops after --seconds (20).

pyatspi, the desktop's own AT-SPI client, stands in for the screen reader: Orca presents a notification
when it receives exactly this event.
"""
import argparse
import json
import sys

import pyatspi
from gi.repository import GLib


def on_showing(event):
    try:
        source = event.source
        role = source.getRole()
        if role != pyatspi.ROLE_NOTIFICATION:
            return
        pid = source.get_application().get_process_id()
        print(json.dumps({"pid": pid, "role": source.getRoleName(), "name": source.name,
                          "showing": bool(event.detail1)}), flush=True)
    except Exception as error:  # an object that went away before it was read
        print(json.dumps({"error": str(error)}), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=20)
    arguments = parser.parse_args()
    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    print("ready", flush=True)
    GLib.timeout_add(int(arguments.seconds * 1000), lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
