#!/usr/bin/env python3
"""Checks the include rules of src/: a module includes only its own layer or the layers
beneath it, and a controller includes only the controllers of its own feature and the
shared ones in controllers/common. Prints each include that breaks a rule; exits 1 if any."""
import pathlib
import re
import sys

# Lowest first; modules on one line form one layer.
LAYERS = [("util", "core"), ("platform", "http"), ("superio",), ("models",), ("rpc",),
          ("proxy",), ("services",), ("controllers",), ("app",)]
RANK = {module: rank for rank, layer in enumerate(LAYERS) for module in layer}
SHARED_FEATURE = "common"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"|Q_MOC_INCLUDE\("([^"]+)"\)', re.M)


def breaks(src: pathlib.Path, path: pathlib.Path, target: str):
    parts = path.relative_to(src).parts
    inc = target.split("/")
    if inc[0] not in RANK:
        return None  # a header of the module's own folder or of a library
    if RANK[inc[0]] > RANK[parts[0]]:
        return f"{parts[0]} may not include {inc[0]}"
    if parts[0] == inc[0] == "controllers" and len(parts) > 2 and len(inc) > 2:
        feature, other = parts[1], inc[1]
        if other not in (feature, SHARED_FEATURE):
            return f"controllers/{feature} may not include controllers/{other}"
    if inc[0] == "controllers" and len(inc) < 3:
        return "controllers live in feature folders"
    return None


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or path.relative_to(src).parts[0] not in RANK:
            continue
        text = path.read_text(encoding="utf-8")
        for match in INCLUDE.finditer(text):
            target = match.group(1) or match.group(2)
            fault = breaks(src, path, target)
            if fault:
                line = text.count("\n", 0, match.start()) + 1
                faults.append(f"{path}:{line}: {target}: {fault}")
    print("\n".join(faults) if faults else f"includes of {src} keep their layers")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
