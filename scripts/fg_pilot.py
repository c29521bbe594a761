#!/usr/bin/env python3
"""Flies FlightGear's aircraft through a planned flight over its property
(telnet) interface: wings level, a right turn, a left turn and a descent.
A simple attitude-hold loop moves the ailerons and elevator toward the bank
and pitch each leg asks for, so the recording shows turns a pilot would fly.

    fg_pilot.py PORT [SECONDS]
"""
import socket
import sys
import time

# (leg start, seconds; bank right positive as FlightGear counts it; pitch up positive; throttle)
PLAN = [
    (0, 0.0, 2.0, 0.75, "wings level"),
    (25, 25.0, 3.0, 0.80, "right turn"),
    (70, 0.0, 2.0, 0.75, "wings level"),
    (90, -20.0, 3.0, 0.80, "left turn"),
    (125, 0.0, 2.0, 0.75, "wings level"),
    (140, 0.0, -5.0, 0.25, "descent"),
    (185, 0.0, 1.0, 0.70, "level off"),
]


class Props:
    def __init__(self, port):
        for _ in range(120):
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
                self.sock.settimeout(120)
                break
            except OSError:
                time.sleep(1)
        else:
            raise SystemExit("fg_pilot: FlightGear's property interface never answered")
        self.buf = b""
        self.cmd("data")

    def cmd(self, line):
        self.sock.sendall((line + "\r\n").encode())

    def get(self, *paths):
        # All asked at once, so that FlightGear answers them in one frame.
        self.sock.sendall("".join("get %s\r\n" % p for p in paths).encode())
        values = []
        for _ in paths:
            while b"\n" not in self.buf:
                chunk = self.sock.recv(4096)
                if not chunk:
                    raise SystemExit("fg_pilot: FlightGear closed the property interface")
                self.buf += chunk
            line, self.buf = self.buf.split(b"\n", 1)
            try:
                values.append(float(line.strip() or 0))
            except ValueError:
                values.append(0.0)
        return values if len(values) > 1 else values[0]

    def set(self, path, value):
        self.cmd("set %s %f" % (path, value))


def leg_at(t):
    current = PLAN[0]
    for leg in PLAN:
        if t >= leg[0]:
            current = leg
    return current


def main():
    port = int(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 200
    props = Props(port)
    # Wait until the flight model runs.
    while props.get("/sim/time/elapsed-sec") < 2:
        time.sleep(0.5)
    start = time.monotonic()
    last_leg = None
    while time.monotonic() - start < seconds:
        t = time.monotonic() - start
        leg = leg_at(t)
        if leg is not last_leg:
            print("fg_pilot: %5.1f s %s" % (t, leg[4]), flush=True)
            last_leg = leg
        _, bank, pitch, throttle, _ = leg
        roll, nose, roll_rate, pitch_rate = props.get(
            "/orientation/roll-deg", "/orientation/pitch-deg",
            "/orientation/roll-rate-degps", "/orientation/pitch-rate-degps")
        aileron = max(-0.5, min(0.5, 0.02 * (bank - roll) - 0.01 * roll_rate))
        elevator = max(-0.4, min(0.4, -0.02 * (pitch - nose) + 0.01 * pitch_rate))
        props.cmd("set /controls/flight/aileron %f\r\nset /controls/flight/elevator %f\r\n"
                  "set /controls/engines/engine[0]/throttle %f" % (aileron, elevator, throttle))
        time.sleep(0.05)
    props.cmd("quit")


if __name__ == "__main__":
    main()
