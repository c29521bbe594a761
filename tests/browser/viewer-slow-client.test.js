// A client too slow to finish its request is dropped.
// (fixture.js: this file's viewer is its own, in a browser of its own.)
'use strict';

const assert = require('node:assert/strict');
const net = require('node:net');
const { test, viewerFile } = require('./fixture');

let base, port;
const v = viewerFile((made) => ({ base, port } = made));

test('a client sending a byte every 1.5 s is dropped and holds up no one', async () => {
  const slow = net.connect(port, '127.0.0.1');
  await new Promise((r) => slow.on('connect', r));
  let closed = false;
  const dropped = new Promise((r) => slow.on('close', () => { closed = true; r(); }));
  slow.on('error', () => {});
  const request = `GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`;
  let sent = 0;
  const drip = setInterval(() => { if (!closed && sent < request.length) slow.write(request[sent++]); }, 1500);
  slow.write(request[sent++]);
  const started = await (await fetch(base + '/api/status')).json();
  // Meanwhile every other request is answered and the frames go on.
  for (let i = 0; i < 5; ++i) {
    const r = await fetch(base + '/api/layout');
    assert.equal(r.status, 200);
    await new Promise((res) => setTimeout(res, 300));
  }
  const later = await (await fetch(base + '/api/status')).json();
  assert.ok(later.frame > started.frame, 'the simulation went on');
  let give_up;
  await Promise.race([dropped, new Promise((res) => { give_up = setTimeout(res, 8000); })]);
  clearTimeout(give_up);
  clearInterval(drip);
  assert.ok(closed, 'the slow client was dropped');
  assert.ok(sent < request.length, 'before it finished its request');
  slow.destroy();
});
