#!/usr/bin/python3
"""Turns the shipped fp16 ISNet into one fp32 ONNX file that runs at any multiple of 64.

OpenCV rejects fp16 tensors, and the PyTorch export baked each Resize's target
size for a 1024 input into Shape/Slice/Concat subgraphs. Folding those
subgraphs at the export resolution and replacing every target size by its
integer scale factor leaves a graph whose sizes follow the input; its input
and output then declare height and width as symbols, since onnxruntime refuses
an input of another size than the one declared.
"""

import argparse
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper, shape_inference

from onnx_builder import prune, toposort

EXPORT_SIZE = 1024


def to_fp32(model):
    g = model.graph
    del g.value_info[:]  # stale fp16 types would contradict the new ones
    for i, init in enumerate(g.initializer):
        if init.data_type == TensorProto.FLOAT16:
            arr = numpy_helper.to_array(init).astype(np.float32)
            g.initializer[i].CopyFrom(numpy_helper.from_array(arr, init.name))
    for node in g.node:
        if node.op_type == "Cast":
            for a in node.attribute:
                if a.name == "to" and a.i == TensorProto.FLOAT16:
                    a.i = TensorProto.FLOAT
        if node.op_type == "Constant":
            for a in node.attribute:
                if a.name == "value" and a.t.data_type == TensorProto.FLOAT16:
                    a.t.CopyFrom(numpy_helper.from_array(numpy_helper.to_array(a.t).astype(np.float32)))


def keep_first_output(model):
    first = model.graph.output[0]
    del model.graph.output[1:]
    prune(model.graph)
    return first.name


def _attr(node, name, default=None):
    for a in node.attribute:
        if a.name == name:
            return helper.get_attribute_value(a)
    return default


def _fold_node(node, a):
    op = node.op_type
    if op == "Constant":
        return numpy_helper.to_array(_attr(node, "value"))
    if op == "Identity":
        return a[0]
    if op == "Cast":
        return a[0].astype(helper.tensor_dtype_to_np_dtype(_attr(node, "to")))
    if op == "Concat":
        return np.concatenate(a, axis=_attr(node, "axis"))
    if op == "Slice":
        data, starts, ends = a[0], a[1], a[2]
        axes = a[3] if len(a) > 3 and a[3] is not None else np.arange(len(starts))
        steps = a[4] if len(a) > 4 and a[4] is not None else np.ones(len(starts), dtype=np.int64)
        index = [slice(None)] * data.ndim
        for s, e, ax, st in zip(starts, ends, axes, steps):
            index[int(ax)] = slice(int(s), int(min(e, np.iinfo(np.int64).max)), int(st))
        return data[tuple(index)]
    if op == "Gather":
        return np.take(a[0], a[1], axis=_attr(node, "axis", 0))
    if op == "Unsqueeze":
        out = a[0]
        for ax in sorted(int(v) for v in a[1]):
            out = np.expand_dims(out, ax)
        return out
    if op == "Squeeze":
        return np.squeeze(a[0], axis=tuple(int(v) for v in a[1])) if len(a) > 1 else np.squeeze(a[0])
    if op in ("Add", "Sub", "Mul"):
        return {"Add": np.add, "Sub": np.subtract, "Mul": np.multiply}[op](a[0], a[1])
    if op == "Div":
        if np.issubdtype(a[0].dtype, np.integer):
            return np.floor_divide(a[0], a[1])
        return np.divide(a[0], a[1])
    return None


def fold_constants(model):
    """Replaces Shape nodes of known shapes, then every all-constant node, until nothing changes."""
    g = model.graph
    while True:
        inferred = shape_inference.infer_shapes(model)
        shapes = {}
        for vi in list(inferred.graph.value_info) + list(inferred.graph.input) + list(inferred.graph.output):
            dims = vi.type.tensor_type.shape.dim
            if dims and all(d.HasField("dim_value") for d in dims):
                shapes[vi.name] = [d.dim_value for d in dims]
        consts = {i.name: numpy_helper.to_array(i) for i in g.initializer}
        changed = False
        kept = []
        for node in g.node:
            value = None
            if node.op_type == "Shape" and node.input[0] in shapes:
                value = np.array(shapes[node.input[0]], dtype=np.int64)
            elif node.op_type != "Shape" and all(i == "" or i in consts for i in node.input):
                value = _fold_node(node, [consts[i] if i else None for i in node.input])
            if value is None:
                kept.append(node)
                continue
            consts[node.output[0]] = value
            g.initializer.append(numpy_helper.from_array(np.asarray(value), node.output[0]))
            changed = True
        del g.node[:]
        g.node.extend(kept)
        if not changed:
            return


def resize_to_scales(model):
    """Every Resize gets a constant integer scale factor instead of a baked target size."""
    inferred = shape_inference.infer_shapes(model)
    shapes = {vi.name: [d.dim_value for d in vi.type.tensor_type.shape.dim]
              for vi in list(inferred.graph.value_info) + list(inferred.graph.input)}
    consts = {i.name: numpy_helper.to_array(i) for i in model.graph.initializer}
    factors = []
    for node in model.graph.node:
        if node.op_type != "Resize":
            continue
        x = node.input[0]
        sizes = consts.get(node.input[3]) if len(node.input) > 3 else None
        if sizes is None or x not in shapes:
            raise ValueError("Resize %s has no constant target size" % node.name)
        n, c, h, w = shapes[x]
        if sizes[0] != n or sizes[1] != c or sizes[2] % h or sizes[3] % w or sizes[2] // h != sizes[3] // w:
            raise ValueError("Resize %s is not a uniform integer upscale: %s -> %s" % (node.name, shapes[x], sizes))
        f = float(sizes[2] // h)
        name = node.name + "_scales"
        model.graph.initializer.append(numpy_helper.from_array(np.array([1, 1, f, f], dtype=np.float32), name))
        del node.input[1:]
        node.input.extend(["", name])
        factors.append(int(f))
    return factors


def drop_float_casts(model, output_name):
    """Removes the float-to-float Casts left over from the fp16 wrapper."""
    g = model.graph
    rename = {}
    kept = []
    for node in g.node:
        if node.op_type == "Cast" and _attr(node, "to") == TensorProto.FLOAT and node.output[0] != output_name:
            src = node.input[0]
            rename[node.output[0]] = rename.get(src, src)
            continue
        kept.append(node)
    for node in kept:
        for i, name in enumerate(node.input):
            if name in rename:
                node.input[i] = rename[name]
    del g.node[:]
    g.node.extend(kept)


def symbolic_size(model):
    """Declares the input's and the output's height and width as "height" and "width"."""
    for value in (model.graph.input[0], model.graph.output[0]):
        dims = value.type.tensor_type.shape.dim
        for axis, name in ((2, "height"), (3, "width")):
            dims[axis].Clear()
            dims[axis].dim_param = name


def fold(model):
    to_fp32(model)
    toposort(model.graph)
    output_name = keep_first_output(model)
    fold_constants(model)
    factors = resize_to_scales(model)
    drop_float_casts(model, output_name)
    prune(model.graph)
    del model.graph.value_info[:]
    toposort(model.graph)
    symbolic_size(model)
    onnx.checker.check_model(model)
    shape_inference.infer_shapes(model, strict_mode=True)
    return factors


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("source")
    ap.add_argument("output")
    args = ap.parse_args(argv)
    model = onnx.load(args.source)
    try:
        fold(model)
    except ValueError as e:
        sys.exit("isnet_fold: %s" % e)
    onnx.save(model, args.output)


if __name__ == "__main__":
    main(sys.argv[1:])
