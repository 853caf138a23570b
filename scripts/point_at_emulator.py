#!/usr/bin/env python3
"""Points the app's settings file at a service emulator: its API base URL and pinned secure URL.

    scripts/point_at_emulator.py <preferences.json> <api base url> <secure url>

Other stored values stay. The file holds the session token: it and its folder are the owner's alone,
like every file the app writes."""
import json
import os
import sys


def main(path, api, secure):
    doc = {"version": 1, "values": {}}
    if os.path.exists(path):
        with open(path) as f:
            doc = json.load(f)
    doc["values"]["apis"] = ["s", api]
    doc["values"]["secure_url"] = ["s", secure]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    os.chmod(os.path.dirname(path), 0o700)
    with os.fdopen(os.open(path + ".tmp", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w") as f:
        json.dump(doc, f)
    os.replace(path + ".tmp", path)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
