// What the viewer refuses: another site's page, connections that never
// finish a request, a second viewer on its port.
// (fixture.js: this file's viewer is its own, in a browser of its own.)
'use strict';

const assert = require('node:assert/strict');
const net = require('node:net');
const { spawn } = require('node:child_process');
const { gaugebench, test, viewerFile } = require('./fixture');

let browser, base, port, files;
const v = viewerFile((made) => ({ browser, base, port, files } = made));

test('a page of another site cannot change anything', async () => {
  const other = await browser.newPage();
  await other.route('http://elsewhere.test/**', (r) => r.fulfill({ contentType: 'text/html', body: '<p>a page</p>' }));
  await other.goto('http://elsewhere.test/');
  const results = await other.evaluate(async (target) => {
    const out = [];
    for (const body of ['{"action":"pause"}', 'action=pause']) {
      try {
        await fetch(target + '/api/time', { method: 'POST', mode: 'no-cors', body, headers: { 'Content-Type': 'text/plain' } });
        out.push('sent');
      } catch (e) { out.push('blocked'); }
    }
    return out;
  }, base);
  assert.equal(results.length, 2);
  await other.close();
  // Straight from a client that claims another origin, or a GET that would change state.
  const post = (headers) => fetch(base + '/api/time', { method: 'POST', headers: { 'Content-Type': 'application/json', ...headers }, body: '{"action":"pause"}' });
  assert.equal((await post({ Origin: 'http://elsewhere.test' })).status, 403);
  assert.equal((await post({})).status, 403);
  assert.equal((await fetch(base + '/api/time?action=pause')).status, 405);
  const status = await (await fetch(base + '/api/status')).json();
  assert.equal(status.paused, false, 'nothing paused the simulation');
});

test('hundreds of connections that never finish a request hold up no one', async () => {
  // Each sends a byte of its head twice a second: never a pause long
  // enough to be dropped for, never a whole request.
  const held = [];
  const drip = setInterval(() => { for (const c of held) if (c.started && !c.destroyed) c.write('x'); }, 500);
  await Promise.all(Array.from({ length: 300 }, () => new Promise((connected) => {
    const c = net.connect(port, '127.0.0.1');
    c.on('error', connected);
    c.on('connect', () => {
      c.write(`GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nX-Drip: `);
      c.started = true;
      connected();
    });
    held.push(c);
  })));
  try {
    await new Promise((res) => setTimeout(res, 1500));
    // On a connection of its own, not one the client keeps from before.
    const reply = await new Promise((resolve) => {
      const c = net.connect(port, '127.0.0.1');
      let text = '';
      const give_up = setTimeout(() => { c.destroy(); resolve(text); }, 3000);
      c.on('error', () => {});
      c.on('data', (d) => { text += d; if (/\r\n\r\n/.test(text)) { clearTimeout(give_up); c.destroy(); resolve(text); } });
      c.on('connect', () => c.write(`GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nConnection: close\r\n\r\n`));
    });
    assert.match(reply, /^HTTP\/1\.1 200/, 'answered while the others drip');
  } finally {
    clearInterval(drip);
    for (const c of held) c.destroy();
  }
});

test('a second viewer on the port the first holds fails, and the first goes on', async () => {
  const second = spawn(gaugebench, ['serve', ...files, '--listen', `127.0.0.1:${port}`], { stdio: ['ignore', 'pipe', 'pipe'] });
  let said = '';
  second.stderr.on('data', (d) => { said += d; });
  const code = await new Promise((resolve) => second.on('exit', resolve));
  assert.notEqual(code, 0);
  assert.match(said, /in use/);
  assert.equal((await fetch(base + '/api/status')).status, 200);
});
