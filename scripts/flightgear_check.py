#!/usr/bin/env python3
"""Watches FlightGear and the bench's viewer side by side while FlightGear
flies, and checks that the viewer's gauges follow the flight: the stream is
live, the airspeed indicator reads FlightGear's airspeed, the bench's bank
has the classic simulator's sign of FlightGear's roll in both turns, and
the bench's slip ball is on the side of FlightGear's (whose slip-skid
reading is positive with the ball left; the bench's sideslip is positive
with the ball right).

    flightgear_check.py VIEWER_PORT FG_TELNET_PORT SECONDS
"""
import json
import re
import socket
import sys
import time
import urllib.request


def viewer(port, path):
    with urllib.request.urlopen("http://127.0.0.1:%d%s" % (port, path), timeout=5) as r:
        return json.loads(r.read().decode())


class Props:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=120)
        self.buf = b""
        self.sock.sendall(b"data\r\n")

    def get(self, *paths):
        self.sock.sendall("".join("get %s\r\n" % p for p in paths).encode())
        out = []
        for _ in paths:
            while b"\n" not in self.buf:
                self.buf += self.sock.recv(4096)
            line, self.buf = self.buf.split(b"\n", 1)
            out.append(float(line.strip() or 0))
        return out


def main():
    viewer_port, telnet_port, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    deadline = time.monotonic() + 240
    props = None
    while props is None:
        try:
            props = Props(telnet_port)
            viewer(viewer_port, "/api/status")
        except OSError:
            props = None
            if time.monotonic() > deadline:
                sys.exit("flightgear_check: FlightGear or the viewer never answered")
            time.sleep(2)
    layout = viewer(viewer_port, "/api/layout")
    airspeed_id = next(g["id"] for g in layout["gauges"] if g["gauge"] == "Brzinomjer")
    live = samples = airspeed_ok = right = left = skids = ball_wrong = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        roll, kt, slip = props.get("/orientation/roll-deg", "/velocities/airspeed-kt",
                                   "/instrumentation/slip-skid-ball/indicated-slip-skid")
        status = viewer(viewer_port, "/api/status")
        tip = viewer(viewer_port, "/api/tooltip?gauge=%d" % airspeed_id).get("tooltip") or ""
        fg = status.get("flightgear", {})
        samples += 1
        if fg.get("state") != "live":
            print("flightgear_check: %s" % fg.get("message"), flush=True)
            time.sleep(1)
            continue
        live += 1
        m = re.search(r"(-?\d+) km/h", tip)
        if m and abs(int(m.group(1)) - kt * 1.852) < 12:
            airspeed_ok += 1
        bank = fg.get("bank_deg", 0)
        if roll > 10 and bank < -5:
            right += 1
        if roll < -10 and bank > 5:
            left += 1
        ball = fg.get("sideslip_deg", 0)
        if abs(slip) > 0.3 and abs(ball) > 0.5:
            skids += 1
            if (ball > 0) == (slip > 0):
                ball_wrong += 1
        print("flightgear_check: roll %6.1f bank %6.1f  %5.1f kt  %s" % (roll, bank, kt, tip), flush=True)
        time.sleep(1)
    print("flightgear_check: %d samples, %d live, airspeed right in %d, right bank seen %d, left bank seen %d, "
          "ball on the wrong side in %d of %d skids" % (samples, live, airspeed_ok, right, left, ball_wrong, skids))
    if live < samples // 2 or airspeed_ok < live * 0.8 or right < 5 or left < 5 or ball_wrong > skids // 5:
        sys.exit("flightgear_check: the viewer's gauges did not follow FlightGear's flight")


if __name__ == "__main__":
    main()
