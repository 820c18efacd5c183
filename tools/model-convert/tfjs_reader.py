"""Reads a TensorFlow.js graph model: model.json (a GraphDef in JSON) and its weights."""

import base64
import json
import os

import numpy as np

_PLAIN = {"float32": (np.float32, 4), "int32": (np.int32, 4), "bool": (np.bool_, 1)}


class Node:
    def __init__(self, d):
        self.name = d["name"]
        self.op = d["op"]
        # "^x" are control inputs; "x:1" is the second output of x.
        self.inputs = [i for i in d.get("input", []) if not i.startswith("^")]
        self.attr = d.get("attr", {})

    def ints(self, key, default=None):
        a = self.attr.get(key)
        return [int(v) for v in a["list"].get("i", [])] if a else default

    def string(self, key, default=""):
        a = self.attr.get(key)
        return base64.b64decode(a["s"]).decode() if a and "s" in a else default

    def strings(self, key):
        a = self.attr.get(key)
        return [base64.b64decode(s).decode() for s in a["list"].get("s", [])] if a else []

    def flag(self, key, default=False):
        a = self.attr.get(key)
        return bool(a.get("b", default)) if a else default

    def number(self, key, default=0):
        a = self.attr.get(key)
        if not a:
            return default
        return int(a["i"]) if "i" in a else float(a.get("f", default))


class Graph:
    def __init__(self, path):
        with open(path) as f:
            d = json.load(f)
        self.signature = d.get("signature", {})
        self.nodes = {n["name"]: Node(n) for n in d["modelTopology"]["node"]}
        self.weights = _read_weights(d["weightsManifest"], os.path.dirname(path))

    def input_shape(self, name):
        sig = self.signature.get("inputs", {}).get(name)
        if sig:
            return [int(v["size"]) for v in sig["tensorShape"]["dim"]]
        dims = self.nodes[name].attr["shape"]["shape"]["dim"]
        return [int(v["size"]) for v in dims]


def _read_weights(manifest, folder):
    out = {}
    for group in manifest:
        data = b"".join(open(os.path.join(folder, p), "rb").read() for p in group["paths"])
        offset = 0
        for w in group["weights"]:
            shape = [int(v) for v in w["shape"]]
            count = int(np.prod(shape)) if shape else 1
            q = w.get("quantization")
            if q:
                qtype = {"float16": np.float16, "uint8": np.uint8, "uint16": np.uint16}[q["dtype"]]
                size = count * np.dtype(qtype).itemsize
                raw = np.frombuffer(data, dtype=qtype, count=count, offset=offset)
                if q["dtype"] == "float16":
                    arr = raw.astype(np.float32)
                else:
                    arr = raw.astype(np.float32) * np.float32(q["scale"]) + np.float32(q["min"])
                arr = arr.astype(_PLAIN[w["dtype"]][0])
            else:
                dtype, item = _PLAIN[w["dtype"]]
                size = count * item
                arr = np.frombuffer(data, dtype=dtype, count=count, offset=offset).copy()
            offset += size
            out[w["name"]] = arr.reshape(shape)
        if offset != len(data):
            raise ValueError("weights of %s: %d bytes read, %d stored" % (group["paths"], offset, len(data)))
    return out


def producer(name):
    """The node name of an input reference ("x:0" and "x" both mean x's first output)."""
    base, _, index = name.partition(":")
    if index not in ("", "0"):
        raise ValueError("second outputs are not supported: %s" % name)
    return base


def reachable(graph, outputs):
    """The nodes the outputs depend on, in an order where inputs come first."""
    order, state = [], {}
    for root in outputs:
        stack = [(root, False)]
        while stack:
            name, done = stack.pop()
            if done:
                if state.get(name) != 2:
                    state[name] = 2
                    order.append(name)
                continue
            if state.get(name):
                continue
            state[name] = 1
            stack.append((name, True))
            for i in reversed(graph.nodes[name].inputs):
                stack.append((producer(i), False))
    return order
