"""What the release tests share: the packing script as a module, a runner
of commands that fails with their own error output, and small readers of a
PE file's headers."""

import importlib.machinery
import importlib.util
import struct
import subprocess
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[2]


def release_package():
    path = SOURCE_DIR / "scripts" / "release-package"
    loader = importlib.machinery.SourceFileLoader("release_package", str(path))
    spec = importlib.util.spec_from_loader("release_package", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def ran(args, **kw):
    """subprocess.run, failing with the command's own error output."""
    done = subprocess.run(args, capture_output=True, **kw)
    if done.returncode != 0:
        said = done.stderr.decode(errors="replace") if isinstance(done.stderr, bytes) else done.stderr
        raise AssertionError(f"{' '.join(map(str, args))} exited with {done.returncode}:\n{said}")
    return done


class PeFile:
    """The headers of a 32-bit PE file: its time stamps and sections."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not a PE file")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        coff = pe + 4
        count, self.time_stamp = struct.unpack_from("<HI", data, coff + 2)
        optional_size = struct.unpack_from("<H", data, coff + 16)[0]
        optional = coff + 20
        self.export_rva, self.export_size = struct.unpack_from("<II", data, optional + 96)
        self.sections = {}
        for i in range(count):
            s = optional + optional_size + 40 * i
            raw_name = data[s:s + 8].rstrip(b"\0").decode("latin-1")
            vsize, rva, raw_size, raw = struct.unpack_from("<IIII", data, s + 8)
            if raw_name.startswith("/"):  # a long name, in the string table
                symbols, nsymbols = struct.unpack_from("<II", data, coff + 8)
                at = symbols + 18 * nsymbols + int(raw_name[1:])
                raw_name = data[at:data.index(b"\0", at)].decode("latin-1")
            self.sections[raw_name] = (rva, vsize, raw, raw_size)

    def section_bytes(self, name):
        rva, vsize, raw, raw_size = self.sections[name]
        return self.data[raw:raw + min(vsize, raw_size) if vsize else raw_size]

    def offset_of(self, rva):
        for start, vsize, raw, raw_size in self.sections.values():
            if start <= rva < start + max(vsize, raw_size):
                return raw + rva - start
        raise ValueError(f"address {rva:#x} is in no section")

    def export_time_stamp(self):
        return struct.unpack_from("<I", self.data, self.offset_of(self.export_rva) + 4)[0]
