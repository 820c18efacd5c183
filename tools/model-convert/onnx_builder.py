"""A small ONNX graph builder shared by the converters, plus graph clean-up.

Every converter writes opset 11 / IR 6, which OpenCV 4.6's importer reads.
Activations that OpenCV cannot import in opset 11 form (Clip with min/max as
inputs) are spelled with ops it does import.
"""

import numpy as np
import onnx
from onnx import helper, numpy_helper

OPSET = 11
IR_VERSION = 6


class Builder:
    def __init__(self, name):
        self.name = name
        self.nodes = []
        self.initializers = {}
        self.inputs = []
        self.outputs = []
        self._count = 0

    def fresh(self, hint):
        self._count += 1
        return "%s__%d" % (hint.replace(":", "_").replace("/", "_"), self._count)

    def const(self, array, hint="const"):
        name = self.fresh(hint)
        self.initializers[name] = numpy_helper.from_array(np.ascontiguousarray(array), name)
        return name

    def op(self, op_type, inputs, hint=None, outputs=None, **attrs):
        if outputs is None:
            outputs = [self.fresh(hint or op_type)]
        self.nodes.append(helper.make_node(op_type, list(inputs), list(outputs), name=self.fresh(op_type), **attrs))
        return outputs[0] if len(outputs) == 1 else outputs

    def add_input(self, name, shape):
        self.inputs.append(helper.make_tensor_value_info(name, onnx.TensorProto.FLOAT, shape))

    def add_output(self, name, shape=None):
        self.outputs.append(helper.make_tensor_value_info(name, onnx.TensorProto.FLOAT, shape))

    # Activations OpenCV reads in opset 11.
    def relu6(self, x):
        six = self.const(np.array(6, dtype=np.float32), "six")
        return self.op("Sub", [self.op("Relu", [x]), self.op("Relu", [self.op("Sub", [x, six])])], "relu6")

    def hard_swish(self, x):
        return self.op("Mul", [x, self.op("HardSigmoid", [x], alpha=1.0 / 6.0, beta=0.5)], "hard_swish")

    def model(self, producer):
        graph = helper.make_graph(self.nodes, self.name, self.inputs, self.outputs,
                                  initializer=list(self.initializers.values()))
        m = helper.make_model(graph, producer_name=producer,
                              opset_imports=[helper.make_opsetid("", OPSET)])
        m.ir_version = IR_VERSION
        prune(m.graph)
        onnx.checker.check_model(m)
        return m


def same_pads(in_size, kernel, stride, dilation=1):
    """TensorFlow SAME padding as explicit (begin, end) for one axis."""
    out = -(-in_size // stride)
    total = max((out - 1) * stride + (kernel - 1) * dilation + 1 - in_size, 0)
    return total // 2, total - total // 2


def prune(graph):
    """Drops nodes and initialisers that no graph output depends on."""
    needed = {o.name for o in graph.output}
    keep = []
    for node in reversed(list(graph.node)):
        if any(o in needed for o in node.output):
            keep.append(node)
            needed.update(i for i in node.input if i)
    keep.reverse()
    del graph.node[:]
    graph.node.extend(keep)
    inits = [i for i in graph.initializer if i.name in needed]
    del graph.initializer[:]
    graph.initializer.extend(inits)


def toposort(graph):
    """Orders the nodes so that every input is produced before it is read."""
    available = {i.name for i in graph.input} | {i.name for i in graph.initializer} | {""}
    pending = list(graph.node)
    ordered = []
    while pending:
        rest = []
        for node in pending:
            if all(i in available for i in node.input):
                ordered.append(node)
                available.update(node.output)
            else:
                rest.append(node)
        if len(rest) == len(pending):
            raise ValueError("graph has a cycle or an undefined input: %s" % rest[0].input)
        pending = rest
    del graph.node[:]
    graph.node.extend(ordered)
