#!/usr/bin/env python3
"""Checks that the includes under a source root follow the module layers.

Usage: layering.py [SRC_ROOT]   (default: the src/ folder next to tools/)
       layering.py --layers     prints the layers, lowest first, one a line
                                (peers separated by spaces); the build links
                                each module's library against the layer below

Fails (exit 1, one line per finding) on an include that runs up the layers
or sideways between front ends, an include of another module's internal
header (anything but <module>/<module>.hpp; every header of base/ and
platform/ is public), and a GTK, GDK or WebKit include outside desktop/.
"""
import pathlib
import re
import sys

# Lowest layer first; modules on one rank are peers and include none of
# each other. cli starts the MCP server and the web mode, so it sits above
# them; main.cpp (the module "main") sits above everything.
LAYERS = [
    ["base"], ["platform"], ["config"], ["yaml"], ["highlight"], ["markdown"],
    ["vault"], ["search"], ["graph"], ["plugins"], ["context"], ["commands"],
    ["mcp", "serve", "desktop"], ["cli"], ["main"],
]
RANK = {module: rank for rank, peers in enumerate(LAYERS) for module in peers}
# What a module above a peer group may still not reach.
FORBIDDEN = {("cli", "desktop")}
ALL_PUBLIC = {"base", "platform"}
WINDOW_HEADERS = ("gtk/", "gdk/", "webkit2/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def module_of(root: pathlib.Path, file: pathlib.Path) -> str:
    parts = file.relative_to(root).parts
    return parts[0] if len(parts) > 1 else file.stem


def findings_in(root: pathlib.Path, file: pathlib.Path):
    own = module_of(root, file)
    for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        quote, target = match.groups()
        where = f"{file.relative_to(root)}:{number}: {target}"
        if quote == "<":
            if own != "desktop" and target.startswith(WINDOW_HEADERS):
                yield f"{where}: window toolkit header outside desktop/"
            continue
        parts = target.split("/")
        module = parts[0]
        if len(parts) < 2 or module not in RANK or module == own:
            continue
        if own not in RANK:
            yield f"{where}: {own} is not a known module"
        elif RANK[module] > RANK[own]:
            yield f"{where}: {own} may not include {module} (a higher layer)"
        elif RANK[module] == RANK[own] or (own, module) in FORBIDDEN:
            yield f"{where}: {own} may not include its peer {module}"
        elif module not in ALL_PUBLIC and target != f"{module}/{module}.hpp":
            yield f"{where}: internal header of {module}; include {module}/{module}.hpp"


def main() -> int:
    if sys.argv[1:] == ["--layers"]:
        for peers in LAYERS:
            print(" ".join(peers))
        return 0
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                        pathlib.Path(__file__).resolve().parent.parent / "src")
    files = sorted(p for p in root.rglob("*") if p.suffix in (".hpp", ".cpp", ".h", ".c"))
    if not files:
        print(f"no sources under {root}", file=sys.stderr)
        return 1
    findings = [f for file in files for f in findings_in(root, file)]
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
