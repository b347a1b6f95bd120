"""The layers of src/ and the only directions their includes may take.

Each layer is a folder and a CMake library; a file may include its own layer's headers and
those of the layers its layer stands on (directly or through others), never one above. The
table below is the drawing in doc/layers.md; this check keeps the two true: it fails on an
include that runs upward or sideways, on a folder that belongs to no layer, and on a cycle
between files."""

import os
import re
import sys

# layer: (folder under src/, the layers it may include directly)
LAYERS = {
    "screen": ("console/screen", []),
    "pictures": ("console/pictures", ["screen"]),
    "terminal": ("console/terminal", ["screen"]),
    "tty": ("console/terminal/tty", ["terminal", "pictures"]),
    "dos": ("console/dos", ["screen"]),
    "console": ("console", ["terminal"]),
    "shell": ("console/shell", ["console", "dos"]),
    "services": ("console/services", ["shell"]),
    "panelkit": ("panelkit", ["shell"]),
    "colors": ("colors", ["panelkit"]),
    "wizard": ("wizard", ["colors", "services"]),
    "shot": ("tools/shot", ["wizard", "pictures", "tty"]),
    "tools": ("tools", ["shot", "tty"]),
    "main": ("", ["wizard", "tty"]),
}


def reach(layer, seen=None):
    """Every layer that `layer` stands on, itself included."""
    seen = set() if seen is None else seen
    if layer in seen:
        return seen
    seen.add(layer)
    for below in LAYERS[layer][1]:
        reach(below, seen)
    return seen


def layer_of(path):
    """The layer whose folder holds `path` (relative to src/): the longest folder that does."""
    folder = os.path.dirname(path)
    best = None
    for name, (root, _) in LAYERS.items():
        if folder == root and (best is None or len(root) > len(LAYERS[best][0])):
            best = name
    return best


def main(src):
    problems = []
    includes = {}
    for folder, _, names in os.walk(src):
        for name in names:
            if not name.endswith((".cpp", ".hpp")):
                continue
            path = os.path.relpath(os.path.join(folder, name), src)
            layer = layer_of(path)
            if layer is None:
                problems.append("%s: in no layer (add its folder to the table and the drawing)"
                                % path)
                continue
            with open(os.path.join(src, path), encoding="utf-8") as f:
                targets = re.findall(r'^#include "([^"]+)"', f.read(), re.M)
            includes[path] = [t for t in targets if os.path.exists(os.path.join(src, t))]
            allowed = reach(layer)
            for target in includes[path]:
                target_layer = layer_of(target)
                if target_layer not in allowed:
                    problems.append("%s (%s) includes %s (%s): not a layer below it"
                                    % (path, layer, target, target_layer))
    # A cycle between files, which the layers alone would allow within one layer.
    state = {}

    def visit(path, trail):
        state[path] = "open"
        for target in includes.get(path, []):
            if state.get(target) == "open":
                problems.append("include cycle: " + " -> ".join(trail + [path, target]))
            elif target not in state:
                visit(target, trail + [path])
        state[path] = "done"

    for path in sorted(includes):
        if path not in state:
            visit(path, [])
    for problem in problems:
        print(problem)
    print("%d files checked, %d problem(s)" % (len(includes), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
