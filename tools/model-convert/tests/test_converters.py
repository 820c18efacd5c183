"""Checks the converted models against independent references.

OpenCV's run of each converted ONNX file is compared with a numpy evaluation of
the source graph in its own layout, the converted MediaPipe short-range face
detector with the ready-made ONNX conversion of the same network, and the
folded ISNet with the plain fp32 graph at its export size.
Environment: QUORVEL_MODEL_SOURCES (fetched files), QUORVEL_MODELS_DIR
(converted files), QUORVEL_TEST_PHOTOS_DIR (real photos).
"""

import os
import sys
import tempfile
import unittest

import cv2
import numpy as np
import onnx

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

import isnet_fold  # noqa: E402
import reference  # noqa: E402
import tfjs_reader  # noqa: E402
import tflite2onnx  # noqa: E402
import tflite_reader  # noqa: E402
from onnx_builder import toposort  # noqa: E402


SOURCES = os.environ.get("QUORVEL_MODEL_SOURCES", "")
MODELS = os.environ.get("QUORVEL_MODELS_DIR", "")
PHOTOS = os.environ.get("QUORVEL_TEST_PHOTOS_DIR", "")


def need(path):
    if not os.path.isfile(path):
        raise AssertionError("missing %s (run scripts/fetch-models and build the vision-models target)" % path)
    return path


def photo_rgb(name, w, h):
    img = cv2.imread(need(os.path.join(PHOTOS, "python3-skimage", name)), cv2.IMREAD_COLOR)
    return cv2.cvtColor(cv2.resize(img, (w, h), interpolation=cv2.INTER_AREA), cv2.COLOR_BGR2RGB).astype(np.float32)


def run_opencv(path_or_bytes, nchw, outputs):
    net = cv2.dnn.readNetFromONNX(path_or_bytes)
    net.setInput(np.ascontiguousarray(nchw))
    return net.forward(outputs)


def assert_close(test, got, want, rel, what):
    scale = max(float(np.abs(want).max()), 1e-3)
    err = float(np.abs(got - want).max())
    test.assertLessEqual(err, rel * scale, "%s: max error %.3g against max magnitude %.3g" % (what, err, scale))


class TfliteConversion(unittest.TestCase):
    # model, input value range, photo: each converted file must run in OpenCV
    # as the source graph does in the numpy reference.
    CASES = [
        ("face_detection_short_range", (-1, 1), "astronaut.png"),
        ("face_detection_full_range", (-1, 1), "astronaut.png"),
        ("palm_detection_lite", (0, 1), "astronaut.png"),
        ("palm_detection_full", (0, 1), "astronaut.png"),
        ("hand_landmark_lite", (0, 1), "astronaut.png"),
        ("hand_landmark_full", (0, 1), "astronaut.png"),
        ("selfie_segmentation", (0, 1), "astronaut.png"),
        ("selfie_segmentation_landscape", (0, 1), "astronaut.png"),
        ("pose_landmark_lite", (0, 1), "astronaut.png"),
        ("pose_landmark_full", (0, 1), "astronaut.png"),
        ("object_detection_ssd_mobilenetv2_oidv4_fp16", (-1, 1), "coffee.png"),
    ]

    def test_outputs_match_reference(self):
        for name, (lo, hi), photo in self.CASES:
            with self.subTest(model=name):
                model = tflite_reader.load(need(os.path.join(SOURCES, name + ".tflite")))
                _, h, w, _ = model.tensors[model.inputs[0]].shape
                x = (photo_rgb(photo, w, h) / 255.0 * (hi - lo) + lo)[None].astype(np.float32)
                want = reference.run_tflite(model, [x])
                names = [model.tensors[i].name for i in model.outputs]
                got = run_opencv(need(os.path.join(MODELS, name + ".onnx")), x.transpose(0, 3, 1, 2), names)
                for n, g, r in zip(names, got, want):
                    if r.ndim == 4:
                        r = r.transpose(0, 3, 1, 2)
                    self.assertEqual(g.shape, r.shape, n)
                    assert_close(self, g, r, 1e-3, "%s/%s" % (name, n))

    def test_short_range_face_equals_ready_made_onnx(self):
        model = tflite2onnx.convert(need(os.path.join(SOURCES, "face_detection_short_range.tflite")))
        with tempfile.NamedTemporaryFile(suffix=".onnx") as f:
            onnx.save(model, f.name)
            ours = cv2.dnn.readNetFromONNX(f.name)
        theirs = cv2.dnn.readNetFromONNX(need(os.path.join(SOURCES, "face_detection_front_128x128_barracuda.onnx")))
        for photo in ("astronaut.png", "coffee.png", "chelsea.png"):
            with self.subTest(photo=photo):
                x = (photo_rgb(photo, 128, 128) / 127.5 - 1)[None].astype(np.float32)
                ours.setInput(np.ascontiguousarray(x.transpose(0, 3, 1, 2)))
                scores, boxes = ours.forward(["classificators", "regressors"])
                # The ready-made file takes NHWC and splits each output by anchor layer.
                theirs.setInput(x)
                o = dict(zip(theirs.getUnconnectedOutLayersNames(),
                             theirs.forward(theirs.getUnconnectedOutLayersNames())))
                ref_scores = np.concatenate([o["Identity:0"], o["Identity_1:0"]], axis=1)
                ref_boxes = np.concatenate([o["Identity_2:0"], o["Identity_3:0"]], axis=1)
                np.testing.assert_allclose(scores, ref_scores, rtol=0, atol=1e-5)
                np.testing.assert_allclose(boxes, ref_boxes, rtol=0, atol=1e-4)


class DynamicBatch(unittest.TestCase):
    # Converted with a symbolic batch: a stack of inputs in one pass must give
    # each input's rows exactly as its own pass does.
    MODELS = ["palm_detection_lite", "palm_detection_full"]
    PHOTOS = ["astronaut.png", "coffee.png", "chelsea.png"]

    def test_a_stack_gives_the_rows_of_single_passes(self):
        for name in self.MODELS:
            with self.subTest(model=name):
                path = need(os.path.join(MODELS, name + ".onnx"))
                batch = onnx.load(path).graph.input[0].type.tensor_type.shape.dim[0]
                self.assertEqual(batch.dim_param, "batch")
                x = np.stack([photo_rgb(p, 192, 192) / 255.0 for p in self.PHOTOS]).transpose(0, 3, 1, 2)
                outputs = ["Identity", "Identity_1"]
                stacked = run_opencv(path, x.astype(np.float32), outputs)
                for i, photo in enumerate(self.PHOTOS):
                    single = run_opencv(path, x[i:i + 1].astype(np.float32), outputs)
                    for n, s, g in zip(outputs, single, stacked):
                        self.assertEqual(g.shape[0], len(self.PHOTOS), n)
                        assert_close(self, g[i:i + 1], s, 1e-5, "%s/%s/%s" % (name, photo, n))

    def test_static_models_keep_their_batch_of_one(self):
        model = tflite2onnx.convert(need(os.path.join(SOURCES, "hand_landmark_lite.tflite")))
        self.assertEqual(model.graph.input[0].type.tensor_type.shape.dim[0].dim_value, 1)


class TfjsConversion(unittest.TestCase):
    def test_centernet_matches_reference(self):
        graph = tfjs_reader.Graph(need(os.path.join(SOURCES, "centernet.json")))
        x = photo_rgb("coffee.png", 512, 512)[None]
        outputs = ["tower_0/keypoints", "tower_0/wh"]
        want = reference.run_tfjs(graph, {"tower_0/images": x}, outputs)
        got = run_opencv(need(os.path.join(MODELS, "centernet.onnx")), x.transpose(0, 3, 1, 2), outputs)
        for n, g, r in zip(outputs, got, want):
            r = r.transpose(0, 3, 1, 2)
            self.assertEqual(g.shape, r.shape, n)
            assert_close(self, g, r, 1e-4, n)


class IsnetFold(unittest.TestCase):
    def test_folded_equals_plain_fp32_and_follows_the_input_size(self):
        plain = onnx.load(need(os.path.join(SOURCES, "isnet_medium_fp16.onnx")))
        isnet_fold.to_fp32(plain)
        toposort(plain.graph)
        isnet_fold.keep_first_output(plain)
        folded = cv2.dnn.readNetFromONNX(need(os.path.join(MODELS, "isnet.onnx")))
        img = cv2.imread(need(os.path.join(PHOTOS, "python3-skimage", "coffee.png")))
        blob = cv2.dnn.blobFromImage(img, 1 / 256, (1024, 1024), (128, 128, 128), swapRB=True, crop=False)
        with tempfile.NamedTemporaryFile(suffix=".onnx") as f:
            onnx.save(plain, f.name)
            reference_net = cv2.dnn.readNetFromONNX(f.name)
        reference_net.setInput(blob)
        want = reference_net.forward()
        folded.setInput(blob)
        got = folded.forward()
        np.testing.assert_array_equal(got, want)
        small = cv2.dnn.blobFromImage(img, 1 / 256, (512, 512), (128, 128, 128), swapRB=True, crop=False)
        folded.setInput(small)
        self.assertEqual(folded.forward().shape, (1, 1, 512, 512))


if __name__ == "__main__":
    unittest.main()
