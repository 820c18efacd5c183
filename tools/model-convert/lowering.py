"""Lowers NHWC TensorFlow-style operators to NCHW ONNX.

Both source formats (TFLite and TFJS) describe NHWC graphs. OpenCV's dnn works
in NCHW, so every 4-D activation is kept NCHW here, weights and constant
operands are transposed once at conversion time, and a tensor goes back to
NHWC only where its element order matters (reshapes, flattening).
Subclasses provide shape(key) (the NHWC shape) and const(key) (a numpy array in
the source layout, or None for an activation).
"""

import numpy as np

from onnx_builder import Builder, same_pads

NHWC_TO_NCHW_AXIS = {0: 0, 1: 2, 2: 3, 3: 1}


class Unsupported(Exception):
    pass


class Lowering:
    def __init__(self, name, dynamic_batch=False):
        self.b = Builder(name)
        self.values = {}  # key -> (onnx name, is_nchw)
        # With a dynamic batch the graph's leading axis is symbolic, so no
        # shape constant may spell it out.
        self.dynamic_batch = dynamic_batch

    # Provided by the subclass.
    def shape(self, key):
        raise NotImplementedError

    def const(self, key):
        raise NotImplementedError

    # --- operands -------------------------------------------------------
    def value(self, key):
        """The ONNX name of an operand and whether it is NCHW."""
        if key in self.values:
            return self.values[key]
        c = self.const(key)
        if c is None:
            raise Unsupported("tensor %s is read before it is written" % (key,))
        c = np.asarray(c, dtype=np.float32)
        if c.ndim == 4:
            return self.b.const(c.transpose(0, 3, 1, 2), "c"), True
        return self.b.const(c, "c"), False

    def is_const(self, key):
        return key not in self.values and self.const(key) is not None

    def operand_for(self, key, nchw_rank4):
        """A constant operand of an elementwise op whose other side is an NCHW activation."""
        c = np.asarray(self.const(key), dtype=np.float32)
        if nchw_rank4:
            if c.ndim == 4:
                c = c.transpose(0, 3, 1, 2)
            elif c.ndim >= 1 and c.size > 1:
                c = c.reshape(-1, 1, 1)  # per channel, along the NHWC last axis
            elif c.ndim >= 1:
                c = c.reshape(())
        return self.b.const(c, "operand")

    def nchw(self, key):
        name, is_nchw = self.value(key)
        if not is_nchw and len(self.shape(key)) == 4:
            name = self.b.op("Transpose", [name], perm=[0, 3, 1, 2])
        return name

    def nhwc(self, key):
        """The operand in the source's own layout (for reshapes and flattening)."""
        name, is_nchw = self.value(key)
        if is_nchw:
            name = self.b.op("Transpose", [name], perm=[0, 2, 3, 1])
        return name

    def set(self, key, name, is_nchw):
        self.values[key] = (name, is_nchw)

    def batch_shape(self, shape):
        """A static shape as a Reshape target; with a dynamic batch its leading axis is -1."""
        shape = [int(d) for d in shape]
        if self.dynamic_batch:
            if any(d < 0 for d in shape[1:]):
                raise Unsupported("reshape to %s with a dynamic batch" % (shape,))
            shape[0] = -1
        return np.array(shape, dtype=np.int64)

    def declared(self, shape):
        """A shape for a graph input or output: the batch axis named when dynamic."""
        shape = list(shape)
        if self.dynamic_batch:
            shape[0] = "batch"
        return shape

    # --- emitters -------------------------------------------------------
    def activation(self, x, kind, alpha=None):
        """kind: None, "relu", "relu6", "tanh", "sigmoid" or "prelu" (with alpha per channel)."""
        if kind is None:
            return x
        if kind == "relu":
            return self.b.op("Relu", [x])
        if kind == "relu6":
            return self.b.relu6(x)
        if kind == "tanh":
            return self.b.op("Tanh", [x])
        if kind == "sigmoid":
            return self.b.op("Sigmoid", [x])
        if kind == "prelu":
            a = np.asarray(alpha, dtype=np.float32).reshape(-1, 1, 1)
            return self.b.op("PRelu", [x, self.b.const(a, "alpha")])
        raise Unsupported("activation %s" % kind)

    def spatial_pads(self, key, same, kernel, stride, dilation=(1, 1)):
        _, h, w, _ = self.shape(key)
        if not same:
            return [0, 0, 0, 0]
        ph = same_pads(h, kernel[0], stride[0], dilation[0])
        pw = same_pads(w, kernel[1], stride[1], dilation[1])
        return [ph[0], pw[0], ph[1], pw[1]]

    def conv(self, x, w_oihw, bias, stride, dilation, same, group=1):
        kernel = w_oihw.shape[2:4]
        inputs = [self.nchw(x), self.b.const(np.asarray(w_oihw, dtype=np.float32), "w")]
        if bias is not None:
            inputs.append(self.b.const(np.asarray(bias, dtype=np.float32).reshape(-1), "b"))
        return self.b.op("Conv", inputs, kernel_shape=list(kernel), strides=list(stride), group=group,
                         dilations=list(dilation), pads=self.spatial_pads(x, same, kernel, stride, dilation))

    def pool(self, x, kind, kernel, stride, same):
        _, h, w, _ = self.shape(x)
        pads = self.spatial_pads(x, same, kernel, stride)
        if kind == "avg" and tuple(kernel) == (h, w) and not any(pads):
            return self.b.op("GlobalAveragePool", [self.nchw(x)])
        op = "MaxPool" if kind == "max" else "AveragePool"
        return self.b.op(op, [self.nchw(x)], kernel_shape=list(kernel), strides=list(stride), pads=pads)

    def binary(self, onnx_op, a, b, out_rank):
        """Elementwise op; returns (name, is_nchw)."""
        if self.is_const(a) and self.is_const(b):
            raise Unsupported("binary op on two constants should have been folded")
        if not self.is_const(a) and not self.is_const(b):
            na, nb = self.value(a), self.value(b)
            if na[1] != nb[1]:
                return self.b.op(onnx_op, [self.nchw(a), self.nchw(b)]), True
            return self.b.op(onnx_op, [na[0], nb[0]]), na[1]
        if self.is_const(b):
            x, is_nchw = self.value(a)
            return self.b.op(onnx_op, [x, self.operand_for(b, is_nchw and out_rank == 4)]), is_nchw
        y, is_nchw = self.value(b)
        return self.b.op(onnx_op, [self.operand_for(a, is_nchw and out_rank == 4), y]), is_nchw

    def resize_bilinear(self, x, out_hw, align_corners, half_pixel):
        _, h, w, c = self.shape(x)
        oh, ow = out_hw
        mode = "align_corners" if align_corners else ("half_pixel" if half_pixel else "asymmetric")
        # Opset 11 needs the roi input even though linear modes other than
        # tf_crop_and_resize ignore it.
        roi = self.b.const(np.zeros(0, dtype=np.float32), "roi")
        if oh % h == 0 and ow % w == 0:
            scales = np.array([1, 1, oh // h, ow // w], dtype=np.float32)
            return self.b.op("Resize", [self.nchw(x), roi, self.b.const(scales, "scales")], mode="linear",
                             coordinate_transformation_mode=mode)
        if self.dynamic_batch:
            raise Unsupported("resize by a fractional scale with a dynamic batch")
        empty = self.b.const(np.zeros(0, dtype=np.float32), "empty")
        sizes = np.array([1, c, oh, ow], dtype=np.int64)
        return self.b.op("Resize", [self.nchw(x), roi, empty, self.b.const(sizes, "sizes")], mode="linear",
                         coordinate_transformation_mode=mode)

    def spatial_mean(self, x, keep_dims):
        y = self.b.op("GlobalAveragePool", [self.nchw(x)])
        if keep_dims:
            return y, True
        return self.b.op("Flatten", [y], axis=1), False

    def reshape(self, x, out_shape):
        y = self.b.op("Reshape", [self.nhwc(x), self.b.const(self.batch_shape(out_shape), "shape")])
        if len(out_shape) == 4:
            return self.b.op("Transpose", [y], perm=[0, 3, 1, 2]), True
        return y, False

    def concat(self, keys, axis, rank):
        axis %= rank
        activations = [self.value(k)[1] for k in keys if not self.is_const(k)]
        if rank == 4 and any(activations):
            return self.b.op("Concat", [self.nchw(k) for k in keys], axis=NHWC_TO_NCHW_AXIS[axis]), True
        names = [self.nhwc(k) if rank == 4 else self.value(k)[0] for k in keys]
        return self.b.op("Concat", names, axis=axis), False

    def pad(self, x, paddings):
        p = np.asarray(paddings, dtype=np.int64)
        order = [0, 3, 1, 2]
        pads = [int(p[a, 0]) for a in order] + [int(p[a, 1]) for a in order]
        return self.b.op("Pad", [self.nchw(x), self.b.const(np.array(pads, dtype=np.int64), "pads")],
                         mode="constant")

    def dense(self, x, w_oi, bias):
        shape = self.shape(x)
        name = self.nhwc(x)
        if len(shape) != 2:
            flat = [shape[0], int(np.prod(shape[1:]))] if self.dynamic_batch else [shape[0], -1]
            name = self.b.op("Reshape", [name, self.b.const(self.batch_shape(flat), "shape")])
        inputs = [name, self.b.const(np.asarray(w_oi, dtype=np.float32), "fc")]
        if bias is not None:
            inputs.append(self.b.const(np.asarray(bias, dtype=np.float32), "b"))
        return self.b.op("Gemm", inputs, transB=1)

    def finish_output(self, key, name_out):
        """Exposes an activation as a graph output: NCHW for rank 4, as is otherwise."""
        shape = list(self.shape(key))
        if len(shape) == 4:
            name = self.nchw(key)
            shape = [shape[0], shape[3], shape[1], shape[2]]
        else:
            name = self.nhwc(key) if self.value(key)[1] else self.value(key)[0]
        self.b.op("Identity", [name], outputs=[name_out])
        self.b.add_output(name_out, self.declared(shape))
