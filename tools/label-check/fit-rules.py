#!/usr/bin/env python3
"""Fits the measured rules' image-level confidences on the labelled photos.

    label-check --dump photos.jsonl
    tools/label-check/fit-rules.py photos.jsonl [--write platform/vision/Labels.cpp]

Each photo whose rule for a label gives at least the floor classify() reports from is one case:
is the label truly in the photo? The answer is fitted isotonic (pool-adjacent-violators: the
share right never falls as the rule's number rises), its steps merged until each holds at least
MIN_STEP photos, and kept as the numbers where each step begins and ends with its share right;
Labels.cpp joins them by straight lines. A logistic map in the number's logit was tried first:
the wrong answers at full strength (a cartoon hut's leafy roof, a green circuit board) flattened
it, so it lifted every weak reading (a banana stamp's 0.08 of leaves to "plant" 0.47).

A label is fitted on its own cases where the photos hold enough of both answers, else on its
family's (the skies, the waters, the landforms, the plants, the buildings) together. A label whose
calibrated confidence, at the threshold its reading asks (label-check's table), is right less than
half as often as that threshold, or that is never right, names nothing: a wrong label is worse
than none. A rule that never reaches its threshold on the photos, right or wrong, keeps its own
number: the set says nothing of it. Prints the fits and their precision at the threshold; --write puts the table into
Labels.cpp between its RULE-FITS markers. Plain Python: no packages beyond the interpreter.
"""
import json
import math
import re
import sys
from pathlib import Path

FLOOR = 0.05  # classify() reports no measured label under this number of its rule
MIN_STEP = 3  # photos in a step of the fit: fewer would follow single photos
MIN_POSITIVES, MIN_NEGATIVES = 8, 3
KNOTS = 8  # what Labels.cpp keeps per label

FAMILIES = {
    "sky": ["sky", "sunset_sunrise", "night_sky"],
    "water": ["water", "lake", "ocean", "water_body"],
    "land": ["hill", "mountain"],
    "plants": ["vegetation", "plant", "flower", "tree", "grass", "forest"],
    "built": ["building", "structure"],
    "outdoor": ["outdoor"],
    "plate": ["plate"],
}
# Not fitted: "crowd" counts the detector's people, which the photos show right at their own score.
KEPT = ["crowd"]

ROOT = Path(__file__).resolve().parents[2]


def thresholds():
    text = (ROOT / "tools/label-check/main.cpp").read_text()
    return {m[0]: float(m[1]) for m in re.findall(r'\{"(\w+)", ([0-9.]+)f\}', text)}


def cases(path, label):
    out = []
    for line in open(path):
        photo = json.loads(line)
        raw = photo.get("rules", {}).get(label, 0.0)
        if raw >= FLOOR:
            out.append((raw, 1.0 if label in photo["truth"] else 0.0, photo["photo"]))
    return out


def pooled(blocks):
    """Pool-adjacent-violators over [raw low, raw high, right, count] blocks in raw order."""
    out = []
    for b in blocks:
        out.append(list(b))
        while len(out) > 1 and out[-2][2] / out[-2][3] >= out[-1][2] / out[-1][3]:
            lo, _, r, n = out.pop(-2)
            out[-1] = [lo, out[-1][1], out[-1][2] + r, out[-1][3] + n]
    return out


def fit(data):
    """The isotonic fit's knots: (raw, share right) at each step's two ends."""
    ties = {}
    for raw, y, *_ in data:
        t = ties.setdefault(round(raw, 4), [0.0, 0])
        t[0] += y
        t[1] += 1
    blocks = pooled([[r, r, y, n] for r, (y, n) in sorted(ties.items())])
    while len(blocks) > 1 and min(b[3] for b in blocks) < MIN_STEP or 2 * len(blocks) > KNOTS:
        i = min(range(len(blocks)), key=lambda k: blocks[k][3])
        share = lambda k: blocks[k][2] / blocks[k][3]
        if i == len(blocks) - 1 or (i > 0 and abs(share(i - 1) - share(i)) <= abs(share(i + 1) - share(i))):
            i -= 1
        lo, _, r, n = blocks[i]
        blocks[i + 1] = [lo, blocks[i + 1][1], blocks[i + 1][2] + r, blocks[i + 1][3] + n]
        del blocks[i]
        blocks = pooled(blocks)
    knots = []
    for lo, hi, r, n in blocks:
        knots.append((lo, r / n))
        if hi > lo:
            knots.append((hi, r / n))
    return knots


def confidence(knots, raw):
    if raw <= knots[0][0]:
        return knots[0][1]
    for (x0, y0), (x1, y1) in zip(knots, knots[1:]):
        if raw <= x1:
            return y1 if x1 <= x0 else y0 + (y1 - y0) * (raw - x0) / (x1 - x0)
    return knots[-1][1]


def main():
    dump = sys.argv[1]
    write = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--write" else None
    limits = thresholds()
    rows = []
    for family, labels in FAMILIES.items():
        per = {label: cases(dump, label) for label in labels}
        together = [c for label in labels for c in per[label]]
        # Too few photos for even one map shared by the family: the rule keeps its number.
        shared = fit(together) if len(together) >= 2 * MIN_STEP else []
        for label in labels:
            data = per[label]
            pos = sum(c[1] for c in data)
            own = pos >= MIN_POSITIVES and len(data) - pos >= MIN_NEGATIVES
            knots = fit(data) if own else shared
            t = limits.get(label)
            value = (lambda raw: confidence(knots, raw)) if knots else (lambda raw: raw)
            said = [c for c in data if t is not None and value(c[0]) >= t]
            tp = sum(c[1] for c in said)
            precision = tp / len(said) if said else None
            reported = pos > 0 and not (said and (tp == 0 or precision < t / 2))
            if not reported and pos == 0 and not any(t is not None and c[0] >= t for c in data):
                # Never at its threshold on the photos, right or wrong: the set says nothing of
                # the rule, which keeps its own number.
                knots, reported = [], True
                value = lambda raw: raw
                said, tp, precision = [], 0, None
            rows.append((label, reported, knots))
            where = "own" if own else f"shared ({family})"
            p_text = "-" if precision is None else f"{precision:.2f}"
            k_text = " ".join(f"{x:.2f}:{y:.2f}" for x, y in knots) or "kept"
            print(f"{label:15s} {where:18s} cases {len(data):3d} right {pos:3.0f}  [{k_text}]  "
                  f"at {t}: {len(said)} said, {tp:.0f} right, precision {p_text}"
                  f"{'' if reported else '  -> never'}")
            for raw, y, photo in sorted(data, key=lambda c: -c[0]):
                print(f"    {value(raw):.2f} {'right' if y else 'wrong'} "
                      f"raw {raw:.2f} {photo}")
    if write:
        def floats(v):
            v = list(v)
            v += [0.0] * (KNOTS - len(v))
            return "{" + ", ".join(f"{x:.3f}f" for x in v) + "}"
        lines = [f"constexpr std::array<RuleFit, {len(rows) + len(KEPT)}> kRuleFits = {{{{"]
        for label, reported, knots in rows:
            lines.append(f'    {{"{label}", {str(reported).lower()}, {len(knots)}, '
                         f'{floats(k[0] for k in knots)}, {floats(k[1] for k in knots)}}},')
        for label in KEPT:
            lines.append(f'    {{"{label}", true, 0, {{}}, {{}}}},')
        lines.append("}};")
        path = Path(write)
        text = path.read_text()
        begin, end = "// RULE-FITS-BEGIN\n", "// RULE-FITS-END\n"
        a, b = text.index(begin) + len(begin), text.index(end)
        path.write_text(text[:a] + "// clang-format off\n" + "\n".join(lines) +
                        "\n// clang-format on\n" + text[b:])


if __name__ == "__main__":
    main()
