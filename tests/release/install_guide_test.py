#!/usr/bin/env python3
"""The release package of this build's .gau files, installed by its own
guide: every "copy SOURCE to TARGET" line of INSTALL.txt carried out as
written into a scratch folder laid out like the simulator's (its Gauges
folder, an aircraft's Panel folder), and each installed panel rendered by
gaugebench from the simulator's Gauges folder. Every window comes out as
the same picture as the panel in the sources gives, but for the bench's
read-out window, which the package leaves out.

    install_guide_test.py GAUGES_DIR GAUGEBENCH RUNNER
"""

import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from release_tools import SOURCE_DIR, ran, release_package

GAUGES, GAUGEBENCH, RUNNER = None, None, None
COPY = re.compile(r"^\s+copy (\S+)\s+to\s+(\S+)\s*$")


def rendered_windows(panel_cfg, modules, scenario, out):
    """{(window title, light): PNG bytes} of the panel as gaugebench renders
    it two minutes into the scenario, by day and by night."""
    env = dict(os.environ, GAUGEBENCH_RUNNER=str(RUNNER))
    ran([str(GAUGEBENCH), "render", str(panel_cfg), "--modules", str(modules), "--scenario", str(scenario),
         "--at", "120", "--night", "--out", str(out)], env=env)
    titles = release_package().window_titles(panel_cfg.read_text(encoding="latin-1"))
    pictures = {}
    for png in out.glob("*.png"):
        # PANEL-SECTION-LIGHT.png
        number = int(re.search(r"-window(\d+)-([a-z]+)\.png$", png.name, re.IGNORECASE).group(1))
        light = png.stem.rsplit("-", 1)[1]
        pictures[(titles[number], light)] = png.read_bytes()
    return pictures


class InstallGuide(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The package is made once and only read by the cases.
        cls.packed = Path(tempfile.mkdtemp(prefix="install-guide-package-"))
        out = cls.packed / "release"
        subprocess.run([sys.executable, str(SOURCE_DIR / "scripts" / "release-package"), "--name", "gauges",
                        "--version", "0.0.0", "--gauges", str(GAUGES), "--out", str(out)], check=True,
                       capture_output=True)
        with zipfile.ZipFile(out / "gauges-0.0.0.zip") as z:
            z.extractall(cls.packed / "unpacked")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.packed)

    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="install-guide-"))
        self.addCleanup(shutil.rmtree, self.scratch)

    def package(self):
        return self.packed / "unpacked" / "gauges-0.0.0"

    def test_sums_cover_every_file(self):
        top = self.package()
        sums = dict(reversed(line.split("  ", 1)) for line in (top / "SHA256SUMS").read_text().splitlines())
        files = sorted(str(p.relative_to(top)) for p in top.rglob("*") if p.is_file() and p.name != "SHA256SUMS")
        self.assertEqual(sorted(sums), files)
        for name, digest in sums.items():
            self.assertEqual(hashlib.sha256((top / name).read_bytes()).hexdigest(), digest, name)

    def test_installed_panels_render_as_the_sources_do(self):
        top = self.package()
        simulator = self.scratch / "Flight Simulator"
        (simulator / "Aircraft").mkdir(parents=True)
        steps = [COPY.match(line).groups() for line in (top / "INSTALL.txt").read_text().splitlines()
                 if COPY.match(line)]
        panel_steps = [s for s in steps if "<aircraft>" in s[1]]
        self.assertTrue(any(s[0] == "Gauges/*.gau" for s in steps), steps)
        self.assertEqual(len(panel_steps), len(list((SOURCE_DIR / "panels").glob("*/panel.cfg"))))
        for source, target in steps:
            # Each panel goes to an aircraft of its own, named after it.
            aircraft = source.split("/")[1] if "<aircraft>" in target else ""
            target_dir = Path(target.replace("<simulator>", str(simulator)).replace("<aircraft>", aircraft))
            target_dir.mkdir(parents=True, exist_ok=True)
            matches = glob.glob(str(top / source))
            self.assertTrue(matches, f"the guide copies {source}, which is not in the package")
            for f in matches:
                shutil.copy2(f, target_dir)

        modules = simulator / "Gauges"
        self.assertEqual(sorted(p.name for p in modules.iterdir()), sorted(p.name for p in GAUGES.glob("*.gau")))

        def installed_and_sources(aircraft):
            # The aircraft's own flight for both (the bench picks a panel's
            # default flight by its folder's name).
            scenario = self.scratch / f"{aircraft}.json"
            scenario.write_bytes(ran([str(GAUGEBENCH), "run", "--print-default", aircraft]).stdout)
            with ThreadPoolExecutor(2) as pool:
                installed = pool.submit(rendered_windows, simulator / "Aircraft" / aircraft / "Panel" / "panel.cfg",
                                        modules, scenario, self.scratch / "installed" / aircraft)
                sources = pool.submit(rendered_windows, SOURCE_DIR / "panels" / aircraft / "panel.cfg", modules,
                                      scenario, self.scratch / "sources" / aircraft)
                return installed.result(), sources.result()

        # Every panel is rendered side by side (each render waits mostly on
        # its gauge runners under Wine), and compared in turn.
        aircraft_names = [source.split("/")[1] for source, _ in panel_steps]
        with ThreadPoolExecutor(len(aircraft_names)) as pool:
            renders = [pool.submit(installed_and_sources, aircraft) for aircraft in aircraft_names]
        for aircraft, render in zip(aircraft_names, renders):
            with self.subTest(aircraft=aircraft):
                installed, sources = render.result()
                self.assertTrue(installed)
                for window in [w for w in sources if w[0] == "Bench read-outs"]:
                    del sources[window]
                self.assertEqual(sorted(installed), sorted(sources))
                for window, data in installed.items():
                    self.assertEqual(data, sources[window], window)


if __name__ == "__main__":
    GAUGES, GAUGEBENCH, RUNNER = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    unittest.main(argv=sys.argv[:1])
