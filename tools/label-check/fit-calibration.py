#!/usr/bin/env python3
"""Fits the detector's image-level confidence on the labelled photos.

    label-check --dump boxes.jsonl
    tools/label-check/fit-calibration.py boxes.jsonl

Each detector box is one case: is the thing its class names (its class's first label: "mammal"
for a cat, "cup" for a cup) truly in the photo? The answer is fitted as

    p = 1 / (1 + exp(-(bias + slope * logit(score) + size * ln(share))))

one model for every class (the set is small: three numbers shared by all classes fit it without
learning any one photo), over the boxes of at least the smallest share a whole-image label may
come from. Prints the numbers platform/vision/Labels.cpp keeps, and how the fitted confidence
sorts the cases. Plain Python: no packages beyond the interpreter.

The sorted cases show where the shared fit does not serve a class, and Labels.cpp keeps those
apart: person boxes were right at the detector's own score at any size while the fit lifted a
wave at 0.31 over the "people" threshold, and every bird box under 0.45 was a bee, a ladybird or
a flower.
"""
import json
import math
import sys

# Boxes smaller than this share of the frame make no image-level label: a whole-image
# classifier does not name what fills less than this (the pebbles read as sheep cover
# 0.04-0.3 %, the boats read as birds a little more).
MIN_SHARE = 0.01
# Ridge on the slopes: keeps the fit from following a handful of photos.
RIDGE = 1.0


def logit(p):
    p = min(max(p, 1e-4), 1 - 1e-4)
    return math.log(p / (1 - p))


def cases(path):
    out = []
    for line in open(path):
        photo = json.loads(line)
        truth = set(photo["truth"])
        for box in photo["boxes"]:
            if not box["labels"] or box["share"] < MIN_SHARE:
                continue
            out.append(
                (
                    logit(box["score"]),
                    math.log(box["share"]),
                    1.0 if box["labels"][0] in truth else 0.0,
                    photo["photo"],
                    box["class"],
                )
            )
    return out


def fit(data):
    """Logistic regression by Newton's method with a ridge on the two slopes."""
    w = [0.0, 1.0, 0.0]
    for _ in range(50):
        g = [0.0, 0.0, 0.0]
        h = [[0.0] * 3 for _ in range(3)]
        for x1, x2, y, *_ in data:
            x = (1.0, x1, x2)
            p = 1 / (1 + math.exp(-sum(wi * xi for wi, xi in zip(w, x))))
            for i in range(3):
                g[i] += (p - y) * x[i]
                for j in range(3):
                    h[i][j] += p * (1 - p) * x[i] * x[j]
        for i in (1, 2):
            g[i] += RIDGE * w[i]
            h[i][i] += RIDGE
        step = solve(h, g)
        w = [wi - si for wi, si in zip(w, step)]
        if max(abs(s) for s in step) < 1e-9:
            break
    return w


def solve(a, b):
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for c in range(n):
        pivot = max(range(c, n), key=lambda r: abs(m[r][c]))
        m[c], m[pivot] = m[pivot], m[c]
        for r in range(n):
            if r != c:
                f = m[r][c] / m[c][c]
                m[r] = [x - f * y for x, y in zip(m[r], m[c])]
    return [m[i][n] / m[i][i] for i in range(n)]


def main():
    data = cases(sys.argv[1])
    w = fit(data)
    print(f"{len(data)} boxes of at least {MIN_SHARE:.0%} of the frame, "
          f"{sum(d[2] for d in data):.0f} of them right")
    print(f"bias {w[0]:.3f}  slope {w[1]:.3f}  size {w[2]:.3f}")
    for x1, x2, y, photo, cls in sorted(data, key=lambda d: -(w[0] + w[1] * d[0] + w[2] * d[1])):
        p = 1 / (1 + math.exp(-(w[0] + w[1] * x1 + w[2] * x2)))
        score = 1 / (1 + math.exp(-x1))
        print(f"{p:.2f} {'right' if y else 'wrong'} {cls:14s} score {score:.2f} "
              f"share {math.exp(x2):.3f} {photo}")


if __name__ == "__main__":
    main()
