#!/usr/bin/env python3
"""The panel files as the release packs them: the bench's read-out window
left out of a panel.cfg as authors write them (any case, spaces around
"=", Windows line ends, comments), the windows after it numbered down, and
every other byte as it was."""

import unittest

from release_tools import SOURCE_DIR, release_package

rp = release_package()

WITH_BENCH_WINDOW = (
    "// A panel\r\n"
    "\r\n"
    "[window titles]\r\n"
    "Window00=Main Panel\r\n"
    "window01 = Bench read-outs   // the bench's own\r\n"
    "Window02=Radios\r\n"
    "\r\n"
    "[Window00]\r\n"
    "size_mm=640,480\r\n"
    "gauge00=toral_mainpanel!Brzinomjer, 0, 0, 256, 256\r\n"
    "\r\n"
    "// What the bench shows beside the panel.\r\n"
    "[WINDOW01]\r\n"
    "size_mm=300,90\r\n"
    "gauge00=fuelsystem!Show_Var, 0, 0, 300, 90\r\n"
    "\r\n"
    "// The radios.\r\n"
    "[Window02]\r\n"
    "size_mm=200,100\r\n"
    "gauge00=navcompass!COM_1, 0, 0, 200, 100\r\n"
    "\r\n"
    "[Views]\r\n"
    "VIEW_FORWARD_WINDOWS=MAIN_PANEL\r\n")

WITHOUT_BENCH_WINDOW = (
    "// A panel\r\n"
    "\r\n"
    "[window titles]\r\n"
    "Window00=Main Panel\r\n"
    "Window01=Radios\r\n"
    "\r\n"
    "[Window00]\r\n"
    "size_mm=640,480\r\n"
    "gauge00=toral_mainpanel!Brzinomjer, 0, 0, 256, 256\r\n"
    "\r\n"
    "// The radios.\r\n"
    "[Window01]\r\n"
    "size_mm=200,100\r\n"
    "gauge00=navcompass!COM_1, 0, 0, 200, 100\r\n"
    "\r\n"
    "[Views]\r\n"
    "VIEW_FORWARD_WINDOWS=MAIN_PANEL\r\n")


class BenchWindow(unittest.TestCase):
    def test_left_out_and_later_windows_numbered_down(self):
        self.assertEqual(rp.without_bench_window(WITH_BENCH_WINDOW), WITHOUT_BENCH_WINDOW)
        self.assertEqual(rp.windows_and_gauges(rp.without_bench_window(WITH_BENCH_WINDOW)),
                         [("Main Panel", ["toral_mainpanel!Brzinomjer"]), ("Radios", ["navcompass!COM_1"])])

    def test_last_window(self):
        text = ("[Window Titles]\nWindow00=Main\nWindow01=Bench read-outs\n\n[Window00]\ngauge00=a!b, 0, 0\n\n"
                "[Window01]\ngauge00=c!d, 0, 0\n")
        self.assertEqual(rp.without_bench_window(text),
                         "[Window Titles]\nWindow00=Main\n\n[Window00]\ngauge00=a!b, 0, 0\n\n")

    def test_panels_without_it_are_unchanged(self):
        cases = [
            "",
            "[Window Titles]\nWindow00=Main\n[Window00]\ngauge00=a!b, 0, 0\n",
            # Only its title in [Window Titles] says which window is the bench's.
            "[Window Titles]\nWindow00=Main\n\n[Window00]\n// Bench read-outs\ngauge00=a!b\n",
        ]
        cases += [cfg.read_text(encoding="latin-1") for cfg in sorted((SOURCE_DIR / "panels").glob("*/panel.cfg"))
                  if "Bench read-outs" not in cfg.read_text(encoding="latin-1")]
        for text in cases:
            with self.subTest(text=text[:40]):
                self.assertEqual(rp.without_bench_window(text), text)


if __name__ == "__main__":
    unittest.main()
