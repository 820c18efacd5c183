#!/usr/bin/python3
"""Converts a TensorFlow.js graph model, cut at chosen outputs, to ONNX for OpenCV 4.6.

Only the part of the graph the outputs depend on is converted; post-processing
(TopK, Gather, NMS, loops) stays out and is decoded by the caller. Subgraphs
whose inputs are all constants are folded with numpy first.
"""

import argparse
import sys

import numpy as np
import onnx

import tfjs_reader as J
from lowering import Lowering, Unsupported

FOLD = {
    "Mul": np.multiply, "Add": np.add, "AddV2": np.add, "Sub": np.subtract,
    "RealDiv": np.divide, "FloorDiv": np.floor_divide, "Maximum": np.maximum, "Minimum": np.minimum,
}
CAST = {"DT_FLOAT": np.float32, "DT_INT32": np.int32, "DT_INT64": np.int64, "DT_BOOL": np.bool_}


def conv_out(size, k, s, d, same):
    if same:
        return -(-size // s)
    return (size - (k - 1) * d - 1) // s + 1


class Converter(Lowering):
    def __init__(self, graph, name):
        super().__init__(name)
        self.g = graph
        self.consts = {}
        self.shapes = {}

    def shape(self, key):
        if key in self.shapes:
            return self.shapes[key]
        return list(np.shape(self.consts[key]))

    def const(self, key):
        return self.consts.get(key)

    def input_key(self, name):
        return J.producer(name)

    def convert(self, outputs):
        order = J.reachable(self.g, outputs)
        for name in order:
            node = self.g.nodes[name]
            ins = [self.input_key(i) for i in node.inputs]
            if node.op == "Placeholder":
                shape = self.g.input_shape(name)
                n, h, w, c = shape
                self.b.add_input(name, [n, c, h, w])
                self.set(name, name, True)
                self.shapes[name] = shape
            elif node.op == "Const":
                if name not in self.g.weights:
                    raise Unsupported("constant %s has no stored value" % name)
                self.consts[name] = self.g.weights[name]
            elif all(k in self.consts for k in ins):
                self.consts[name] = self.fold(node, [self.consts[k] for k in ins])
            else:
                handler = getattr(self, "op_" + node.op, None)
                if handler is None:
                    raise Unsupported("operator %s (%s)" % (node.op, name))
                handler(name, node, ins)
        for out in outputs:
            self.finish_output(out, out)
        return self.b.model("quorvel tfjs2onnx")

    # --- constant folding -------------------------------------------------
    def fold(self, node, a):
        op = node.op
        if op in FOLD:
            return FOLD[op](a[0], a[1])
        if op == "Identity":
            return a[0]
        if op == "Cast":
            return a[0].astype(CAST[node.attr["DstT"]["type"]])
        if op == "ExpandDims":
            return np.expand_dims(a[0], int(a[1]))
        if op == "Reshape":
            return a[0].reshape([int(v) for v in a[1]])
        if op == "ConcatV2":
            return np.concatenate(a[:-1], axis=int(a[-1]))
        if op == "Pack":
            return np.stack(a, axis=int(node.number("axis")))
        raise Unsupported("cannot fold %s (%s)" % (op, node.name))

    # --- lowering ---------------------------------------------------------
    def _conv_common(self, name, node, ins, w_oihw, kernel, out_channels, group):
        s = node.ints("strides", [1, 1, 1, 1])
        d = node.ints("dilations", [1, 1, 1, 1])
        if node.string("data_format", "NHWC") != "NHWC":
            raise Unsupported("data format %s" % node.string("data_format"))
        padding = node.string("padding")
        if padding not in ("SAME", "VALID"):
            raise Unsupported("padding %s" % padding)
        same = padding == "SAME"
        fused = node.strings("fused_ops")
        bias = None
        if fused and fused[0] == "BiasAdd":
            bias = self.const(ins[2])
            fused = fused[1:]
        elif fused:
            raise Unsupported("fused ops %s" % fused)
        y = self.conv(ins[0], w_oihw, bias, (s[1], s[2]), (d[1], d[2]), same, group)
        if fused:
            kind = {"Relu": "relu", "Relu6": "relu6", "Prelu": "prelu"}.get(fused[0])
            if kind is None or len(fused) > 1:
                raise Unsupported("fused ops %s" % fused)
            y = self.activation(y, kind, self.const(ins[3]) if kind == "prelu" else None)
        n, h, w, _ = self.shape(ins[0])
        self.shapes[name] = [n, conv_out(h, kernel[0], s[1], d[1], same), conv_out(w, kernel[1], s[2], d[2], same),
                             out_channels]
        self.set(name, y, True)

    def op__FusedConv2D(self, name, node, ins):
        w = self.const(ins[1])  # [kh, kw, I, O]
        self._conv_common(name, node, ins, w.transpose(3, 2, 0, 1), w.shape[:2], w.shape[3], 1)

    op_Conv2D = op__FusedConv2D

    def op_FusedDepthwiseConv2dNative(self, name, node, ins):
        w = self.const(ins[1])  # [kh, kw, C, M]
        kh, kw, c, m = w.shape
        self._conv_common(name, node, ins, w.transpose(2, 3, 0, 1).reshape(c * m, 1, kh, kw), (kh, kw), c * m, c)

    op_DepthwiseConv2dNative = op_FusedDepthwiseConv2dNative

    def _binary(self, name, ins, onnx_op):
        shape = list(np.broadcast_shapes(tuple(self.shape(ins[0])), tuple(self.shape(ins[1]))))
        y, is_nchw = self.binary(onnx_op, ins[0], ins[1], len(shape))
        self.shapes[name] = shape
        self.set(name, y, is_nchw)

    def op_Mul(self, name, node, ins):
        self._binary(name, ins, "Mul")

    def op_Add(self, name, node, ins):
        self._binary(name, ins, "Add")

    op_AddV2 = op_Add

    def op_Sub(self, name, node, ins):
        self._binary(name, ins, "Sub")

    def _unary(self, name, ins, kind):
        x, is_nchw = self.value(ins[0])
        self.shapes[name] = self.shape(ins[0])
        self.set(name, self.activation(x, kind), is_nchw)

    def op_Relu(self, name, node, ins):
        self._unary(name, ins, "relu")

    def op_Relu6(self, name, node, ins):
        self._unary(name, ins, "relu6")

    def op_Sigmoid(self, name, node, ins):
        self._unary(name, ins, "sigmoid")

    def op_Identity(self, name, node, ins):
        self.shapes[name] = self.shape(ins[0])
        self.set(name, *self.value(ins[0]))

    def op_Mean(self, name, node, ins):
        axes = sorted(int(a) % 4 for a in np.atleast_1d(self.const(ins[1])))
        shape = self.shape(ins[0])
        if len(shape) != 4 or axes != [1, 2]:
            raise Unsupported("Mean other than over the spatial axes (%s)" % name)
        keep = node.flag("keep_dims")
        y, is_nchw = self.spatial_mean(ins[0], keep)
        self.shapes[name] = [shape[0], 1, 1, shape[3]] if keep else [shape[0], shape[3]]
        self.set(name, y, is_nchw)

    def op_ResizeBilinear(self, name, node, ins):
        oh, ow = [int(v) for v in self.const(ins[1])]
        n, _, _, c = self.shape(ins[0])
        y = self.resize_bilinear(ins[0], (oh, ow), node.flag("align_corners"), node.flag("half_pixel_centers"))
        self.shapes[name] = [n, oh, ow, c]
        self.set(name, y, True)

    def op_ConcatV2(self, name, node, ins):
        parts, axis = ins[:-1], int(self.const(ins[-1]))
        shapes = [self.shape(k) for k in parts]
        rank = len(shapes[0])
        y, is_nchw = self.concat(parts, axis, rank)
        out = list(shapes[0])
        out[axis % rank] = sum(s[axis % rank] for s in shapes)
        self.shapes[name] = out
        self.set(name, y, is_nchw)

    def op_MaxPool(self, name, node, ins):
        k, s = node.ints("ksize"), node.ints("strides")
        same = node.string("padding") == "SAME"
        n, h, w, c = self.shape(ins[0])
        self.shapes[name] = [n, conv_out(h, k[1], s[1], 1, same), conv_out(w, k[2], s[2], 1, same), c]
        self.set(name, self.pool(ins[0], "max", (k[1], k[2]), (s[1], s[2]), same), True)


def convert(path, outputs, name=None):
    return Converter(J.Graph(path), name or path).convert(outputs)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("source", help="model.json")
    ap.add_argument("output")
    ap.add_argument("--outputs", required=True, help="comma-separated node names to cut the graph at")
    args = ap.parse_args(argv)
    try:
        m = convert(args.source, args.outputs.split(","))
    except Unsupported as e:
        sys.exit("tfjs2onnx: %s: %s" % (args.source, e))
    onnx.save(m, args.output)


if __name__ == "__main__":
    main(sys.argv[1:])
