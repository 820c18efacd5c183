#!/usr/bin/python3
"""Converts a MediaPipe TFLite graph to ONNX that OpenCV 4.6 dnn runs.

The input becomes Nx3xHxW (N fixed as the source has it, or symbolic on
request); outputs of rank 4 are NCHW, lower-rank outputs keep
their TFLite shape. fp16 weights behind DEQUANTIZE are folded into fp32.
"""

import argparse
import struct
import sys

import numpy as np
import onnx

import tflite_reader as T
from lowering import Lowering, Unsupported

SAME = 0
ACTIVATIONS = {0: None, 1: "relu", 3: "relu6", 4: "tanh"}
I32, I8, BOOL = T.N.Int32Flags, T.N.Int8Flags, T.N.BoolFlags


def activation_kind(code):
    if code not in ACTIVATIONS:
        raise Unsupported("fused activation %d" % code)
    return ACTIVATIONS[code]


class Converter(Lowering):
    def __init__(self, model, name, dynamic_batch=False):
        super().__init__(name, dynamic_batch)
        self.m = model
        self.consts = {}

    def shape(self, i):
        return self.m.tensors[i].shape

    def const(self, i):
        if i in self.consts:
            return self.consts[i]
        data = self.m.tensors[i].data()
        if data is None:
            return None
        arr = data.astype(np.float32) if data.dtype == np.float16 else data
        self.consts[i] = arr
        return arr

    def convert(self):
        for i in self.m.inputs:
            t = self.m.tensors[i]
            if len(t.shape) != 4:
                raise Unsupported("input %s is not 4-D" % t.name)
            n, h, w, c = t.shape
            self.b.add_input(t.name, self.declared([n, c, h, w]))
            self.set(i, t.name, True)
        for op in self.m.operators:
            handler = getattr(self, "op_" + op.code, None)
            if handler is None:
                raise Unsupported("operator %s" % op.code)
            handler(op)
        for i in self.m.outputs:
            self.finish_output(i, self.m.tensors[i].name)
        return self.b.model("quorvel tflite2onnx")

    @staticmethod
    def bias(op, conv):
        return conv.const(op.inputs[2]) if len(op.inputs) > 2 and op.inputs[2] >= 0 else None

    def op_DEQUANTIZE(self, op):
        data = self.m.tensors[op.inputs[0]].data()
        if data is None:
            raise Unsupported("DEQUANTIZE of an activation")
        self.consts[op.outputs[0]] = data.astype(np.float32)

    def op_CONV_2D(self, op):
        o = op.options
        w = self.const(op.inputs[1])  # [O, kh, kw, I]
        y = self.conv(op.inputs[0], w.transpose(0, 3, 1, 2), self.bias(op, self),
                      stride=(o.scalar(2, I32, 1), o.scalar(1, I32, 1)),
                      dilation=(o.scalar(5, I32, 1), o.scalar(4, I32, 1)), same=o.scalar(0, I8) == SAME)
        self.set(op.outputs[0], self.activation(y, activation_kind(o.scalar(3, I8))), True)

    def op_DEPTHWISE_CONV_2D(self, op):
        o = op.options
        w = self.const(op.inputs[1])  # [1, kh, kw, C*M]
        y = self.conv(op.inputs[0], w.transpose(3, 0, 1, 2), self.bias(op, self),
                      stride=(o.scalar(2, I32, 1), o.scalar(1, I32, 1)),
                      dilation=(o.scalar(6, I32, 1), o.scalar(5, I32, 1)), same=o.scalar(0, I8) == SAME,
                      group=self.shape(op.inputs[0])[3])
        self.set(op.outputs[0], self.activation(y, activation_kind(o.scalar(4, I8))), True)

    def op_Convolution2DTransposeBias(self, op):
        # MediaPipe's custom op: three int32 options (padding, stride_w, stride_h).
        padding, stride_w, stride_h = struct.unpack("<3i", op.custom_options[:12])
        w = self.const(op.inputs[1])  # [O, kh, kw, I]
        kh, kw = w.shape[1:3]
        if padding == SAME:
            th, tw = kh - stride_h, kw - stride_w
            pads = [th // 2, tw // 2, th - th // 2, tw - tw // 2]
        else:
            pads = [0, 0, 0, 0]
        y = self.b.op("ConvTranspose", [self.nchw(op.inputs[0]), self.b.const(w.transpose(3, 0, 1, 2), "wt"),
                                        self.b.const(self.const(op.inputs[2]), "b")],
                      kernel_shape=[kh, kw], strides=[stride_h, stride_w], pads=pads)
        self.set(op.outputs[0], y, True)

    def _binary(self, op, onnx_op):
        y, is_nchw = self.binary(onnx_op, op.inputs[0], op.inputs[1], len(self.shape(op.outputs[0])))
        kind = activation_kind(op.options.scalar(0, I8)) if op.options is not None else None
        self.set(op.outputs[0], self.activation(y, kind), is_nchw)

    def op_ADD(self, op):
        self._binary(op, "Add")

    def op_MUL(self, op):
        self._binary(op, "Mul")

    def op_SUB(self, op):
        self._binary(op, "Sub")

    def _unary(self, op, fn):
        name, is_nchw = self.value(op.inputs[0])
        self.set(op.outputs[0], fn(name), is_nchw)

    def op_RELU(self, op):
        self._unary(op, lambda x: self.activation(x, "relu"))

    def op_RELU6(self, op):
        self._unary(op, lambda x: self.activation(x, "relu6"))

    def op_LOGISTIC(self, op):
        self._unary(op, lambda x: self.activation(x, "sigmoid"))

    def op_TANH(self, op):
        self._unary(op, lambda x: self.activation(x, "tanh"))

    def op_HARD_SWISH(self, op):
        self._unary(op, self.b.hard_swish)

    def op_PRELU(self, op):
        y = self.activation(self.nchw(op.inputs[0]), "prelu", self.const(op.inputs[1]))
        self.set(op.outputs[0], y, True)

    def op_PAD(self, op):
        if len(self.shape(op.inputs[0])) != 4:
            raise Unsupported("PAD of a tensor that is not 4-D")
        self.set(op.outputs[0], self.pad(op.inputs[0], self.const(op.inputs[1])), True)

    def _pool(self, op, kind):
        o = op.options
        y = self.pool(op.inputs[0], kind, kernel=(o.scalar(4, I32, 1), o.scalar(3, I32, 1)),
                      stride=(o.scalar(2, I32, 1), o.scalar(1, I32, 1)), same=o.scalar(0, I8) == SAME)
        self.set(op.outputs[0], self.activation(y, activation_kind(o.scalar(5, I8))), True)

    def op_MAX_POOL_2D(self, op):
        self._pool(op, "max")

    def op_AVERAGE_POOL_2D(self, op):
        self._pool(op, "avg")

    def op_MEAN(self, op):
        axes = sorted(int(a) % 4 for a in np.atleast_1d(self.const(op.inputs[1])))
        if len(self.shape(op.inputs[0])) != 4 or axes != [1, 2]:
            raise Unsupported("MEAN other than over the spatial axes")
        y, is_nchw = self.spatial_mean(op.inputs[0], keep_dims=len(self.shape(op.outputs[0])) == 4)
        self.set(op.outputs[0], y, is_nchw)

    def op_RESIZE_BILINEAR(self, op):
        o = op.options
        align = bool(o.scalar(2, BOOL, False)) if o else False
        half = bool(o.scalar(3, BOOL, False)) if o else False
        _, oh, ow, _ = self.shape(op.outputs[0])
        self.set(op.outputs[0], self.resize_bilinear(op.inputs[0], (oh, ow), align, half), True)

    def op_RESHAPE(self, op):
        y, is_nchw = self.reshape(op.inputs[0], self.shape(op.outputs[0]))
        self.set(op.outputs[0], y, is_nchw)

    def op_CONCATENATION(self, op):
        rank = len(self.shape(op.outputs[0]))
        y, is_nchw = self.concat(op.inputs, op.options.scalar(0, I32), rank)
        self.set(op.outputs[0], self.activation(y, activation_kind(op.options.scalar(1, I8))), is_nchw)

    def op_FULLY_CONNECTED(self, op):
        o = op.options
        y = self.dense(op.inputs[0], self.const(op.inputs[1]), self.bias(op, self))
        self.set(op.outputs[0], self.activation(y, activation_kind(o.scalar(0, I8)) if o else None), False)


def convert(path, name=None, dynamic_batch=False):
    """dynamic_batch: the graph takes any number of inputs stacked on its leading axis."""
    return Converter(T.load(path), name or path, dynamic_batch).convert()


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("source")
    ap.add_argument("output")
    ap.add_argument("--dynamic-batch", action="store_true", help="a symbolic batch axis")
    args = ap.parse_args(argv)
    try:
        m = convert(args.source, dynamic_batch=args.dynamic_batch)
    except Unsupported as e:
        sys.exit("tflite2onnx: %s: %s" % (args.source, e))
    onnx.save(m, args.output)


if __name__ == "__main__":
    main(sys.argv[1:])
