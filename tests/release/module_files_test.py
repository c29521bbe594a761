#!/usr/bin/env python3
"""The .gau files of this build as a release ships them: no time stamps,
no debug sections and no build paths in them, their debug information in
<module>.gau.debug beside each, named by the module's debug link, and the
project's version in their version resource as gaugebench inspect reads it.

    module_files_test.py GAUGES_DIR GAUGEBENCH VERSION BUILD_PATH...
"""

import re
import sys
import unittest
import zlib
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from release_tools import PeFile, ran

GAUGES, GAUGEBENCH, VERSION = None, None, None
BUILD_PATHS = []


class ShippedModules(unittest.TestCase):
    def modules(self):
        found = sorted(GAUGES.glob("*.gau"))
        self.assertTrue(found, f"no .gau files in {GAUGES}")
        return found

    def test_headers_carry_no_time_stamp(self):
        for gau in self.modules():
            with self.subTest(module=gau.name):
                pe = PeFile(gau.read_bytes())
                self.assertEqual(pe.time_stamp, 0, "the PE file header's time stamp")
                self.assertEqual(pe.export_time_stamp(), 0, "the export directory's time stamp")

    def test_debug_information_is_beside_the_module(self):
        for gau in self.modules():
            with self.subTest(module=gau.name):
                pe = PeFile(gau.read_bytes())
                self.assertEqual([s for s in pe.sections if s.startswith(".debug")], [])
                debug = gau.with_name(gau.name + ".debug")
                self.assertTrue(debug.is_file(), f"{debug} is missing")
                debug_bytes = debug.read_bytes()
                self.assertIn(".debug_info", PeFile(debug_bytes).sections)
                # The link: the file's name, NUL, padding to 4 bytes, its CRC-32.
                link = pe.section_bytes(".gnu_debuglink")
                name = link[:link.index(b"\0")].decode()
                self.assertEqual(name, debug.name)
                crc_at = (len(name) + 1 + 3) & ~3
                self.assertEqual(int.from_bytes(link[crc_at:crc_at + 4], "little"), zlib.crc32(debug_bytes))

    def test_no_build_path_in_the_files(self):
        for gau in self.modules():
            for f in (gau, gau.with_name(gau.name + ".debug")):
                data = f.read_bytes()
                for path in BUILD_PATHS:
                    for encoded in (path.encode(), path.encode("utf-16-le")):
                        with self.subTest(file=f.name, path=path):
                            self.assertNotIn(encoded, data)

    def test_inspect_shows_the_project_version(self):
        listing = ran([str(GAUGEBENCH), "list", "--modules", str(GAUGES)], text=True).stdout
        first_gauge = dict(re.findall(r"^(\S+) \(module version.*\n  (\S+)", listing, re.MULTILINE))

        def inspected(gau):
            return ran([str(GAUGEBENCH), "inspect", "--modules", str(GAUGES), f"{gau.stem}!{first_gauge[gau.stem]}"],
                       text=True).stdout

        # Each inspection waits mostly on its gauge runner under Wine: all
        # side by side, then read in turn.
        modules = self.modules()
        with ThreadPoolExecutor(len(modules)) as pool:
            inspections = [pool.submit(inspected, gau) if gau.stem in first_gauge else None for gau in modules]
        for gau, inspection in zip(modules, inspections):
            with self.subTest(module=gau.name):
                self.assertIn(gau.stem, first_gauge)
                out = inspection.result()
                line = out.splitlines()[0]
                parts = VERSION.split(".")
                file_version = ".".join(parts + ["0"] * (4 - len(parts)))
                self.assertTrue(line.startswith(f"{gau.name}: version {VERSION} (file {file_version})"), line)
                self.assertIn(f'"Panel gauge module {gau.stem}"', line)
                self.assertIn("MIT License", line)


if __name__ == "__main__":
    GAUGES, GAUGEBENCH, VERSION = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3]
    BUILD_PATHS = [p.rstrip("/") for p in sys.argv[4:]]
    unittest.main(argv=sys.argv[:1])
