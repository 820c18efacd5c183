"""The layering check on two small trees: one that keeps to its floors, one with each fault once."""

import subprocess
import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
SCRIPT = HERE.parent / "check_layers.py"


def run(fixture):
    tree = HERE / "fixtures" / fixture
    result = subprocess.run(
        [sys.executable, str(SCRIPT), "--layers", str(tree / "layers.txt"), "--source", str(tree)],
        capture_output=True, text=True)
    return result.returncode, result.stdout.splitlines()


class CheckLayersTest(unittest.TestCase):
    def test_reports_exactly_the_faults_of_each_tree(self):
        cases = [
            # Transitive and private dependencies, a header-only folder, a layer folder inside
            # another's and headers from outside the tree are all allowed.
            ("clean", []),
            ("faulty", [
                "cycle in the layer graph: qv_left -> qv_right -> qv_left",
                "platform/wrong: qv_wrong depends on qv_app of main/",
                'main/app/App.cpp:4: main/ includes testing/ ("testing/fake/Fake.h")',
                "main/stray/Stray.h: belongs to no layer",
                'main/values/Values.h:4: includes "main/app/App.h" of qv_app, '
                "which qv_values does not depend on",
                'platform/base/Base.cpp:2: platform/ includes main/ ("main/app/App.h")',
                'platform/base/Base.h:3: includes "platform/high/High.h" of qv_high, '
                "which qv_base does not depend on",
            ]),
        ]
        for fixture, expected in cases:
            with self.subTest(fixture):
                code, lines = run(fixture)
                self.assertEqual(sorted(lines), sorted(expected))
                self.assertEqual(code, 1 if expected else 0)


if __name__ == "__main__":
    unittest.main()
