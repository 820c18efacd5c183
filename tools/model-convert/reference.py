"""Plain numpy evaluation of the source graphs, in their own NHWC layout.

This is the independent reference the converter tests compare OpenCV's run of
the converted ONNX against: it shares no code with the lowering, so a wrong
transpose, pad or axis remap in the converter shows up as a mismatch.
"""

import struct

import numpy as np

import tflite_reader as T


def _pad_amounts(size, k, s, d, same):
    if not same:
        return 0, 0
    out = (size + s - 1) // s
    total = max((out - 1) * s + (k - 1) * d + 1 - size, 0)
    return total // 2, total - total // 2


def conv2d(x, w_hwio, b, stride, dilation, same):
    """x [N,H,W,C], w [kh,kw,C,O]."""
    n, h, wd, c = x.shape
    kh, kw, _, o = w_hwio.shape
    (pt, pb), (pl, pr) = (_pad_amounts(h, kh, stride[0], dilation[0], same),
                          _pad_amounts(wd, kw, stride[1], dilation[1], same))
    xp = np.pad(x, ((0, 0), (pt, pb), (pl, pr), (0, 0)))
    oh = (h + pt + pb - (kh - 1) * dilation[0] - 1) // stride[0] + 1
    ow = (wd + pl + pr - (kw - 1) * dilation[1] - 1) // stride[1] + 1
    out = np.zeros((n, oh, ow, o), dtype=np.float64)
    for i in range(kh):
        for j in range(kw):
            y0, x0 = i * dilation[0], j * dilation[1]
            patch = xp[:, y0:y0 + stride[0] * (oh - 1) + 1:stride[0], x0:x0 + stride[1] * (ow - 1) + 1:stride[1], :]
            out += patch.astype(np.float64) @ w_hwio[i, j].astype(np.float64)
    if b is not None:
        out += b
    return out.astype(np.float32)


def depthwise2d(x, w_hwc, b, stride, dilation, same):
    """x [N,H,W,C], w [kh,kw,C] (multiplier 1)."""
    n, h, wd, c = x.shape
    kh, kw, _ = w_hwc.shape
    (pt, pb), (pl, pr) = (_pad_amounts(h, kh, stride[0], dilation[0], same),
                          _pad_amounts(wd, kw, stride[1], dilation[1], same))
    xp = np.pad(x, ((0, 0), (pt, pb), (pl, pr), (0, 0)))
    oh = (h + pt + pb - (kh - 1) * dilation[0] - 1) // stride[0] + 1
    ow = (wd + pl + pr - (kw - 1) * dilation[1] - 1) // stride[1] + 1
    out = np.zeros((n, oh, ow, c), dtype=np.float64)
    for i in range(kh):
        for j in range(kw):
            y0, x0 = i * dilation[0], j * dilation[1]
            patch = xp[:, y0:y0 + stride[0] * (oh - 1) + 1:stride[0], x0:x0 + stride[1] * (ow - 1) + 1:stride[1], :]
            out += patch * w_hwc[i, j].astype(np.float64)
    if b is not None:
        out += b
    return out.astype(np.float32)


def transpose_conv2d(x, w_ohwi, b, stride, same):
    n, h, wd, c = x.shape
    o, kh, kw, _ = w_ohwi.shape
    full = np.zeros((n, (h - 1) * stride[0] + kh, (wd - 1) * stride[1] + kw, o), dtype=np.float64)
    for i in range(kh):
        for j in range(kw):
            full[:, i:i + stride[0] * (h - 1) + 1:stride[0], j:j + stride[1] * (wd - 1) + 1:stride[1], :] += \
                x.astype(np.float64) @ w_ohwi[:, i, j, :].T.astype(np.float64)
    if same:
        oh, ow = h * stride[0], wd * stride[1]
        th, tw = full.shape[1] - oh, full.shape[2] - ow
        full = full[:, th // 2:th // 2 + oh, tw // 2:tw // 2 + ow, :]
    return (full + b).astype(np.float32)


def pool2d(x, kind, kernel, stride, same):
    n, h, wd, c = x.shape
    kh, kw = kernel
    (pt, pb), (pl, pr) = _pad_amounts(h, kh, stride[0], 1, same), _pad_amounts(wd, kw, stride[1], 1, same)
    fill = -np.inf if kind == "max" else 0.0
    xp = np.pad(x.astype(np.float64), ((0, 0), (pt, pb), (pl, pr), (0, 0)), constant_values=fill)
    ones = np.pad(np.ones((1, h, wd, 1)), ((0, 0), (pt, pb), (pl, pr), (0, 0)))
    oh = (h + pt + pb - kh) // stride[0] + 1
    ow = (wd + pl + pr - kw) // stride[1] + 1
    acc = np.full((n, oh, ow, c), fill)
    cnt = np.zeros((1, oh, ow, 1))
    for i in range(kh):
        for j in range(kw):
            sl = (slice(None), slice(i, i + stride[0] * (oh - 1) + 1, stride[0]),
                  slice(j, j + stride[1] * (ow - 1) + 1, stride[1]), slice(None))
            if kind == "max":
                acc = np.maximum(acc, xp[sl])
            else:
                acc = acc + xp[sl]
                cnt = cnt + ones[sl]
    # TensorFlow's SAME average leaves the padding out of the count.
    return (acc if kind == "max" else acc / cnt).astype(np.float32)


def resize_bilinear(x, out_hw, align_corners, half_pixel):
    n, h, wd, c = x.shape
    oh, ow = out_hw

    def coords(out, size):
        d = np.arange(out, dtype=np.float64)
        if align_corners and out > 1:
            src = d * (size - 1) / (out - 1)
        elif half_pixel:
            src = np.maximum((d + 0.5) * size / out - 0.5, 0.0)
        else:
            src = d * size / out
        lo = np.minimum(np.floor(src).astype(int), size - 1)
        hi = np.minimum(lo + 1, size - 1)
        return lo, hi, src - lo

    y0, y1, fy = coords(oh, h)
    x0, x1, fx = coords(ow, wd)
    xd = x.astype(np.float64)
    top = xd[:, y0][:, :, x0] * (1 - fx)[None, None, :, None] + xd[:, y0][:, :, x1] * fx[None, None, :, None]
    bot = xd[:, y1][:, :, x0] * (1 - fx)[None, None, :, None] + xd[:, y1][:, :, x1] * fx[None, None, :, None]
    return (top * (1 - fy)[None, :, None, None] + bot * fy[None, :, None, None]).astype(np.float32)


def sigmoid(x):
    return (0.5 * (1.0 + np.tanh(0.5 * x.astype(np.float64)))).astype(np.float32)


def relu6(x):
    return np.minimum(np.maximum(x, 0), 6)


def hard_swish(x):
    return x * relu6(x + 3) / 6


_FUSED = {0: lambda v: v, 1: lambda v: np.maximum(v, 0), 3: relu6, 4: np.tanh}


def run_tflite(model, inputs):
    """Evaluates a TFLite model (tflite_reader.Model) on NHWC inputs; returns its outputs."""
    I32, I8, BOOL = T.N.Int32Flags, T.N.Int8Flags, T.N.BoolFlags
    vals = {}

    def get(i):
        if i in vals:
            return vals[i]
        d = model.tensors[i].data()
        return None if d is None else d.astype(np.float32) if d.dtype == np.float16 else d

    for i, x in zip(model.inputs, inputs):
        vals[i] = x
    for op in model.operators:
        o, a = op.options, [get(i) if i >= 0 else None for i in op.inputs]
        c = op.code
        if c == "DEQUANTIZE":
            r = a[0].astype(np.float32)
        elif c == "CONV_2D":
            r = conv2d(a[0], a[1].transpose(1, 2, 3, 0), a[2] if len(a) > 2 else None,
                       (o.scalar(2, I32, 1), o.scalar(1, I32, 1)), (o.scalar(5, I32, 1), o.scalar(4, I32, 1)),
                       o.scalar(0, I8) == 0)
            r = _FUSED[o.scalar(3, I8)](r)
        elif c == "DEPTHWISE_CONV_2D":
            r = depthwise2d(a[0], a[1][0], a[2] if len(a) > 2 else None,
                            (o.scalar(2, I32, 1), o.scalar(1, I32, 1)), (o.scalar(6, I32, 1), o.scalar(5, I32, 1)),
                            o.scalar(0, I8) == 0)
            r = _FUSED[o.scalar(4, I8)](r)
        elif c == "Convolution2DTransposeBias":
            padding, sw, sh = struct.unpack("<3i", op.custom_options[:12])
            r = transpose_conv2d(a[0], a[1], a[2], (sh, sw), padding == 0)
        elif c in ("ADD", "MUL", "SUB"):
            r = {"ADD": np.add, "MUL": np.multiply, "SUB": np.subtract}[c](a[0], a[1]).astype(np.float32)
            r = _FUSED[o.scalar(0, I8) if o else 0](r)
        elif c == "RELU":
            r = np.maximum(a[0], 0)
        elif c == "RELU6":
            r = relu6(a[0])
        elif c == "LOGISTIC":
            r = sigmoid(a[0])
        elif c == "TANH":
            r = np.tanh(a[0])
        elif c == "HARD_SWISH":
            r = hard_swish(a[0])
        elif c == "PRELU":
            r = np.where(a[0] >= 0, a[0], a[0] * a[1])
        elif c == "PAD":
            r = np.pad(a[0], a[1].astype(int))
        elif c in ("MAX_POOL_2D", "AVERAGE_POOL_2D"):
            r = pool2d(a[0], "max" if c == "MAX_POOL_2D" else "avg", (o.scalar(4, I32, 1), o.scalar(3, I32, 1)),
                       (o.scalar(2, I32, 1), o.scalar(1, I32, 1)), o.scalar(0, I8) == 0)
            r = _FUSED[o.scalar(5, I8)](r)
        elif c == "MEAN":
            r = a[0].mean(axis=tuple(int(v) for v in np.atleast_1d(a[1])),
                          keepdims=bool(o.scalar(0, BOOL, False)) if o else False)
        elif c == "RESIZE_BILINEAR":
            shp = model.tensors[op.outputs[0]].shape
            r = resize_bilinear(a[0], shp[1:3], bool(o.scalar(2, BOOL, False)), bool(o.scalar(3, BOOL, False)))
        elif c == "RESHAPE":
            r = a[0].reshape(model.tensors[op.outputs[0]].shape)
        elif c == "CONCATENATION":
            r = _FUSED[o.scalar(1, I8)](np.concatenate(a, axis=o.scalar(0, I32)))
        elif c == "FULLY_CONNECTED":
            x = a[0].reshape(a[0].shape[0], -1)
            r = x.astype(np.float64) @ a[1].T.astype(np.float64)
            if len(a) > 2 and a[2] is not None:
                r = r + a[2]
            r = _FUSED[o.scalar(0, I8) if o else 0](r.astype(np.float32))
        else:
            raise NotImplementedError(c)
        vals[op.outputs[0]] = np.asarray(r, dtype=np.float32)
    return [vals[i] for i in model.outputs]


def run_tfjs(graph, inputs, outputs):
    """Evaluates a TFJS graph (tfjs_reader.Graph) on NHWC inputs {name: array}."""
    import tfjs_reader as J

    vals = dict(inputs)
    for name in J.reachable(graph, outputs):
        if name in vals:
            continue
        node = graph.nodes[name]
        a = [vals[J.producer(i)] for i in node.inputs]
        op = node.op
        if op == "Const":
            r = graph.weights[name]
        elif op in ("_FusedConv2D", "Conv2D", "FusedDepthwiseConv2dNative", "DepthwiseConv2dNative"):
            s, d = node.ints("strides", [1] * 4), node.ints("dilations", [1] * 4)
            same = node.string("padding") == "SAME"
            fused = node.strings("fused_ops")
            bias = a[2] if fused and fused[0] == "BiasAdd" else None
            if "Depthwise" in op:
                kh, kw, c, m = a[1].shape
                if m != 1:
                    raise NotImplementedError("depth multiplier %d" % m)
                r = depthwise2d(a[0], a[1][:, :, :, 0], bias, (s[1], s[2]), (d[1], d[2]), same)
            else:
                r = conv2d(a[0], a[1], bias, (s[1], s[2]), (d[1], d[2]), same)
            for f in fused[1:]:
                r = {"Relu": lambda v: np.maximum(v, 0), "Relu6": relu6,
                     "Prelu": lambda v: np.where(v >= 0, v, v * a[3])}[f](r)
        elif op in ("Mul", "Add", "AddV2", "Sub", "RealDiv", "FloorDiv"):
            f = {"Mul": np.multiply, "Add": np.add, "AddV2": np.add, "Sub": np.subtract,
                 "RealDiv": np.divide, "FloorDiv": np.floor_divide}[op]
            r = f(a[0], a[1])
        elif op == "Relu":
            r = np.maximum(a[0], 0)
        elif op == "Relu6":
            r = relu6(a[0])
        elif op == "Sigmoid":
            r = sigmoid(a[0])
        elif op == "Identity":
            r = a[0]
        elif op == "Cast":
            r = a[0].astype({"DT_FLOAT": np.float32, "DT_INT32": np.int32}[node.attr["DstT"]["type"]])
        elif op == "Mean":
            r = a[0].mean(axis=tuple(int(v) for v in np.atleast_1d(a[1])), keepdims=node.flag("keep_dims"))
        elif op == "ResizeBilinear":
            r = resize_bilinear(a[0], [int(v) for v in a[1]], node.flag("align_corners"),
                                node.flag("half_pixel_centers"))
        elif op == "ConcatV2":
            r = np.concatenate(a[:-1], axis=int(a[-1]))
        elif op == "MaxPool":
            k, s = node.ints("ksize"), node.ints("strides")
            r = pool2d(a[0], "max", (k[1], k[2]), (s[1], s[2]), node.string("padding") == "SAME")
        else:
            raise NotImplementedError(op)
        vals[name] = np.asarray(r)
    return [vals[o] for o in outputs]
