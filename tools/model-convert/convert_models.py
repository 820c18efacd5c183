#!/usr/bin/python3
"""Converts every fetched source model into the ONNX files the vision layer loads.

Run by the build. A model is converted again only when its source files or the
converters change (a key file next to each output records both), so a build
with nothing new costs a few stat calls. Missing sources are reported and
skipped, never an error: the build must not depend on the model download, and
the vision layer fails each request whose model is absent.
"""

import argparse
import hashlib
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

CONVERTERS = ["convert_models.py", "onnx_builder.py", "lowering.py", "tflite_reader.py", "tflite2onnx.py",
              "tfjs_reader.py", "tfjs2onnx.py", "isnet_fold.py"]

# output -> (kind, sources, options)
MODELS = {
    "isnet.onnx": ("isnet", ["isnet_medium_fp16.onnx"], None),
    "centernet.onnx": ("tfjs", ["centernet.json", "centernet.bin"], ["tower_0/keypoints", "tower_0/wh"]),
    "face_detection_short_range.onnx": ("tflite", ["face_detection_short_range.tflite"], None),
    "face_detection_full_range.onnx": ("tflite", ["face_detection_full_range.tflite"], None),
    # The palm detector reads all its regions of an image in one batched pass.
    "palm_detection_full.onnx": ("tflite", ["palm_detection_full.tflite"], {"dynamic_batch": True}),
    "palm_detection_lite.onnx": ("tflite", ["palm_detection_lite.tflite"], {"dynamic_batch": True}),
    "hand_landmark_full.onnx": ("tflite", ["hand_landmark_full.tflite"], None),
    "hand_landmark_lite.onnx": ("tflite", ["hand_landmark_lite.tflite"], None),
    "selfie_segmentation.onnx": ("tflite", ["selfie_segmentation.tflite"], None),
    "selfie_segmentation_landscape.onnx": ("tflite", ["selfie_segmentation_landscape.tflite"], None),
    "pose_landmark_full.onnx": ("tflite", ["pose_landmark_full.tflite"], None),
    "pose_landmark_lite.onnx": ("tflite", ["pose_landmark_lite.tflite"], None),
    "object_detection_ssd_mobilenetv2_oidv4_fp16.onnx": ("tflite", ["object_detection_ssd_mobilenetv2_oidv4_fp16.tflite"], None),
}


def key_of(sources):
    h = hashlib.sha256()
    for name in CONVERTERS:
        with open(os.path.join(HERE, name), "rb") as f:
            h.update(f.read())
    for path in sources:
        st = os.stat(path)
        h.update(("%s %d %d\n" % (os.path.basename(path), st.st_size, st.st_mtime_ns)).encode())
    return h.hexdigest()


def convert_one(kind, sources, options):
    import onnx

    if kind == "tflite":
        import tflite2onnx
        return tflite2onnx.convert(sources[0], os.path.basename(sources[0]), **(options or {}))
    if kind == "tfjs":
        import tfjs2onnx
        return tfjs2onnx.convert(sources[0], options, os.path.basename(sources[0]))
    if kind == "isnet":
        import isnet_fold
        model = onnx.load(sources[0])
        isnet_fold.fold(model)
        return model
    raise ValueError(kind)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--source", required=True, help="folder of fetched source models")
    ap.add_argument("--out", required=True, help="folder for the converted ONNX files")
    ap.add_argument("--only", action="append", help="convert only this output (repeatable)")
    args = ap.parse_args(argv)

    os.makedirs(args.out, exist_ok=True)
    missing = []
    for out, (kind, names, options) in MODELS.items():
        if args.only and out not in args.only:
            continue
        sources = [os.path.join(args.source, n) for n in names]
        absent = [s for s in sources if not os.path.isfile(s)]
        if absent:
            missing.append(out)
            continue
        target = os.path.join(args.out, out)
        key = key_of(sources)
        key_file = target + ".key"
        if os.path.isfile(target) and os.path.isfile(key_file) and open(key_file).read().strip() == key:
            continue
        print("model-convert: %s" % out, flush=True)
        import onnx

        model = convert_one(kind, sources, options)
        # Written under a temporary name and renamed, so a reader never sees half a file.
        fd, tmp = tempfile.mkstemp(dir=args.out, prefix=".%s." % out)
        os.close(fd)
        try:
            onnx.save(model, tmp)
            os.chmod(tmp, 0o644)
            os.replace(tmp, target)
        finally:
            if os.path.exists(tmp):
                os.unlink(tmp)
        tmp_key = "%s.%d" % (key_file, os.getpid())
        with open(tmp_key, "w") as f:
            f.write(key + "\n")
        os.replace(tmp_key, key_file)
    if missing:
        print("model-convert: sources missing for %s; run scripts/fetch-models" % ", ".join(missing), flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
