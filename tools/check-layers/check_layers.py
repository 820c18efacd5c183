#!/usr/bin/env python3
"""Checks that every include under platform/, main/ and testing/ goes down the layer graph.

The layer table comes from the build (one line a layer: name, folder, DEPS, PRIVATE_DEPS, tab
separated, the lists space separated). A file belongs to the layer whose folder is the nearest
one above it, so the headers of a header-only folder are its folder's layer. A layer may include
its own files and those of every layer it reaches through DEPS and PRIVATE_DEPS; the graph has no
cycle, platform/ reaches neither main/ nor testing/, and main/ never reaches testing/.
Prints one line a fault (file:line where there is one) and exits 1 when there is any.
"""

import argparse
import re
import sys
from pathlib import Path

ROOTS = ("platform", "main", "testing")
# A root may use the roots before it only.
ROOT_RANK = {root: rank for rank, root in enumerate(ROOTS)}
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


class Layer:
    def __init__(self, name, folder, deps):
        self.name = name
        self.folder = folder
        self.deps = deps

    @property
    def root(self):
        return self.folder.split("/", 1)[0]


def read_layers(path):
    layers = {}
    for number, line in enumerate(Path(path).read_text().splitlines(), 1):
        if not line.strip():
            continue
        fields = line.split("\t")
        if len(fields) != 4:
            raise SystemExit(f"{path}:{number}: expected name, folder, DEPS and PRIVATE_DEPS")
        name, folder, deps, private_deps = fields
        layers[name] = Layer(name, folder.strip("/"), deps.split() + private_deps.split())
    return layers


def edges(layers):
    # Only layers are floors: Qt, OpenCV and the other imported targets are left out.
    return {name: sorted({d for d in layer.deps if d in layers}) for name, layer in layers.items()}


def cycles(graph):
    """The strongly connected components with a cycle (Tarjan), each as a closed path."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in graph[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1 or v in graph[v]:
                found.append(closed_path(graph, set(component)))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def closed_path(graph, component):
    # A path from the component's first layer back to itself, inside the component.
    start = min(component)
    paths = {start: [start]}
    queue = [start]
    while queue:
        v = queue.pop(0)
        for w in graph[v]:
            if w == start:
                return paths[v] + [start]
            if w in component and w not in paths:
                paths[w] = paths[v] + [w]
                queue.append(w)
    return [start, start]


def reachable(graph):
    below = {}
    for start in graph:
        seen, queue = set(), list(graph[start])
        while queue:
            v = queue.pop()
            if v not in seen:
                seen.add(v)
                queue.extend(graph[v])
        below[start] = seen
    return below


def layer_of(relative, by_folder):
    folder = relative.parent
    while True:
        text = folder.as_posix()
        if text in by_folder:
            return by_folder[text]
        if text in (".", ""):
            return None
        folder = folder.parent


def check(source_root, layers):
    faults = []
    graph = edges(layers)
    by_folder = {layer.folder: layer for layer in layers.values()}

    for path in cycles(graph):
        faults.append("cycle in the layer graph: " + " -> ".join(path))
    for name in sorted(graph):
        for dep in graph[name]:
            if ROOT_RANK.get(layers[dep].root, -1) > ROOT_RANK.get(layers[name].root, -1):
                faults.append(f"{layers[name].folder}: {name} depends on {dep} of "
                              f"{layers[dep].root}/")
    below = reachable(graph)

    files = sorted(p for root in ROOTS if (source_root / root).is_dir()
                   for p in (source_root / root).rglob("*") if p.suffix in (".h", ".cpp"))
    for path in files:
        relative = path.relative_to(source_root)
        own = layer_of(relative, by_folder)
        if own is None:
            faults.append(f"{relative.as_posix()}: belongs to no layer")
            continue
        own_root = relative.parts[0]
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            name = match.group(1) or match.group(2)
            included = Path(name)
            if match.group(1) and (path.parent / included).is_file():
                target = (path.parent / included).resolve().relative_to(source_root.resolve())
            elif (source_root / included).is_file():
                target = included
            else:
                continue  # a system or library header
            where = f"{relative.as_posix()}:{number}"
            target_root = target.parts[0]
            if target_root in ROOT_RANK and ROOT_RANK[target_root] > ROOT_RANK[own_root]:
                faults.append(f'{where}: {own_root}/ includes {target_root}/ ("{name}")')
                continue
            target_layer = layer_of(target, by_folder) if target_root in ROOT_RANK else None
            if target_layer is None:
                faults.append(f'{where}: includes "{name}", which belongs to no layer')
            elif target_layer.name != own.name and target_layer.name not in below[own.name]:
                faults.append(f'{where}: includes "{name}" of {target_layer.name}, '
                              f"which {own.name} does not depend on")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--layers", required=True, help="the layer table the build writes")
    parser.add_argument("--source", required=True, help="the repository's root")
    arguments = parser.parse_args()
    faults = check(Path(arguments.source), read_layers(arguments.layers))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
