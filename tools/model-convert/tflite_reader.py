"""Reads a TFLite flatbuffer with the generic flatbuffers runtime.

Only the tables the converter needs are mapped, by their vtable slots in the
TFLite schema; every accessor returns plain Python values or numpy arrays.
"""

import numpy as np
from flatbuffers import number_types as N
from flatbuffers import encode, table

# TensorType
FLOAT32, FLOAT16, INT32, UINT8, INT64 = 0, 1, 2, 3, 4
_DTYPES = {FLOAT32: np.float32, FLOAT16: np.float16, INT32: np.int32, UINT8: np.uint8, INT64: np.int64}

# BuiltinOperator codes used by the MediaPipe graphs.
BUILTINS = {
    0: "ADD", 1: "AVERAGE_POOL_2D", 2: "CONCATENATION", 3: "CONV_2D", 4: "DEPTHWISE_CONV_2D",
    6: "DEQUANTIZE", 9: "FULLY_CONNECTED", 14: "LOGISTIC", 17: "MAX_POOL_2D", 18: "MUL",
    19: "RELU", 21: "RELU6", 22: "RESHAPE", 23: "RESIZE_BILINEAR", 28: "TANH", 34: "PAD",
    40: "MEAN", 41: "SUB", 54: "PRELU", 67: "TRANSPOSE_CONV", 117: "HARD_SWISH", 124: "DENSIFY",
}


class _Table:
    def __init__(self, buf, pos):
        self._t = table.Table(buf, pos)

    def _off(self, slot):
        return self._t.Offset(4 + 2 * slot)

    def scalar(self, slot, kind, default=0):
        o = self._off(slot)
        return self._t.Get(kind, o + self._t.Pos) if o else default

    def string(self, slot):
        o = self._off(slot)
        return self._t.String(o + self._t.Pos).decode() if o else ""

    def vector(self, slot, kind):
        o = self._off(slot)
        if not o:
            return np.zeros(0, dtype=np.dtype(kind.packer_type.format))
        return self._t.GetVectorAsNumpy(kind, o)

    def tables(self, slot):
        o = self._off(slot)
        if not o:
            return []
        n = self._t.VectorLen(o)
        start = self._t.Vector(o)
        return [self._t.Indirect(start + 4 * i) for i in range(n)]

    def table(self, slot):
        o = self._off(slot)
        return self._t.Indirect(o + self._t.Pos) if o else None


class Tensor:
    def __init__(self, t, buffers):
        self.shape = [int(v) for v in t.vector(0, N.Int32Flags)]
        self.type = t.scalar(1, N.Int8Flags)
        self.buffer = t.scalar(2, N.Uint32Flags)
        self.name = t.string(3)
        self._buffers = buffers

    def data(self):
        """The constant contents, or None for an activation."""
        raw = self._buffers[self.buffer] if self.buffer < len(self._buffers) else None
        if raw is None or len(raw) == 0:
            return None
        arr = np.frombuffer(raw.tobytes(), dtype=_DTYPES[self.type])
        return arr.reshape(self.shape) if self.shape else arr.reshape(())


class Operator:
    def __init__(self, t, buf, codes):
        self.code = codes[t.scalar(0, N.Uint32Flags)]
        self.inputs = [int(v) for v in t.vector(1, N.Int32Flags)]
        self.outputs = [int(v) for v in t.vector(2, N.Int32Flags)]
        pos = t.table(4)
        self.options = _Table(buf, pos) if pos is not None else None
        self.custom_options = bytes(t.vector(5, N.Uint8Flags))


class Model:
    def __init__(self, data):
        buf = bytearray(data)
        root = _Table(buf, encode.Get(N.UOffsetTFlags.packer_type, buf, 0))
        codes = []
        for pos in root.tables(1):
            c = _Table(buf, pos)
            builtin = max(c.scalar(0, N.Int8Flags), c.scalar(3, N.Int32Flags))
            custom = c.string(1)
            codes.append(custom if custom else BUILTINS.get(builtin, "BUILTIN_%d" % builtin))
        buffers = [_Table(buf, pos).vector(0, N.Uint8Flags) for pos in root.tables(4)]
        subgraphs = root.tables(2)
        if len(subgraphs) != 1:
            raise ValueError("expected one subgraph, found %d" % len(subgraphs))
        g = _Table(buf, subgraphs[0])
        self.tensors = [Tensor(_Table(buf, pos), buffers) for pos in g.tables(0)]
        self.inputs = [int(v) for v in g.vector(1, N.Int32Flags)]
        self.outputs = [int(v) for v in g.vector(2, N.Int32Flags)]
        self.operators = [Operator(_Table(buf, pos), buf, codes) for pos in g.tables(3)]


def load(path):
    with open(path, "rb") as f:
        return Model(f.read())
