// The viewer's canvases against the compositor: with the simulation held,
// every gauge of every panel as the page paints it from the placements the
// server sends must be the picture the compositor draws of the same frame,
// by day and by night, up to the few edge pixels of a turned bitmap in
// which Chromium's and cairo's samplers round differently.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawn, execFileSync } = require('node:child_process');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '..', '..');
const gaugebench = process.env.GAUGEBENCH || path.join(root, 'build', 'native', 'host', 'cli', 'gaugebench');

// A pixel differs when its colour or coverage is off by more than this (of
// 255, premultiplied: a faint edge counts for what it covers). Below it
// lie the two samplers' roundings, up to about 16 where a card is shrunk
// and turned.
const pixel_tolerance = 24;
// The share of a gauge's pixels that may differ: the edges of turned
// needles and cards, at most a few hundredths of a per cent. A needle
// painted off by half a pixel, sampled smoothly where it should not be or
// not where it should, turned the wrong way, not shrunk, or shown without
// its mask differs in a third of a per cent to forty per cent of some
// gauge's pixels.
const differing_share = 0.001;

let server, base, browser, page;

function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch (e) { /* try the next name */ }
  }
  throw new Error('no chromium on PATH (scripts/bootstrap installs Debian\'s chromium)');
}

function serve(args, listen) {
  const child = spawn(gaugebench, ['serve', ...args, '--listen', listen], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:\d+/);
      if (m) resolve({ child, url: m[0] });
    });
    child.on('exit', (code) => reject(new Error(`gaugebench serve exited with ${code}`)));
  });
}

before(async () => {
  // Every panel of the project, flying the default flight.
  ({ child: server, url: base } = await serve(['--flight'], '127.0.0.1:0'));
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: chromiumPath(), args });
  page = await browser.newPage({ viewport: { width: 1600, height: 1200 } });
  await page.goto(base + '/');
  await page.waitForFunction(() => window.viewer.layout && window.viewer.gauges.size > 0 &&
    window.viewer.stats.paints.size === window.viewer.gauges.size, null, { timeout: 20000 });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill('SIGTERM');
});

const post = (where, body) => page.evaluate(([w, b]) => fetch(w, {
  method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(b),
}).then((r) => r.json()), [where, body]);

// Holds the simulation in the given lighting and waits until the page has
// the frame the server holds, painted.
async function hold(night) {
  await post('/api/time', { action: 'pause' });
  await post('/api/night', { night });
  await page.waitForFunction(async (n) => {
    const s = await (await fetch('/api/status')).json();
    const shown = window.viewer.status;
    return s.paused && shown.paused && shown.night === n && shown.frame === s.frame;
  }, night);
  await page.evaluate(() => window.viewer.settled());
}

// Each gauge's canvas against the compositor's picture of it: how many of
// its pixels differ.
function compareAll(night) {
  return page.evaluate(async (n) => {
    const tolerance = n.tolerance;
    const out = [];
    for (const [id, v] of window.viewer.gauges) {
      const name = `${v.g.module}!${v.g.gauge}`;
      const reply = await fetch(`/api/gauge/picture?gauge=${id}&night=${n.night ? 1 : 0}`, { cache: 'no-store' });
      const reference = await createImageBitmap(await reply.blob(), { premultiplyAlpha: 'default', colorSpaceConversion: 'none' });
      const w = v.canvas.width, h = v.canvas.height;
      if (reference.width !== w || reference.height !== h) {
        out.push({ name, size: `${w}x${h} on the page, ${reference.width}x${reference.height} drawn` });
        continue;
      }
      const c = new OffscreenCanvas(w, h).getContext('2d');
      c.drawImage(reference, 0, 0);
      const want = c.getImageData(0, 0, w, h).data, got = v.canvas.getContext('2d').getImageData(0, 0, w, h).data;
      let differing = 0, worst = 0;
      for (let i = 0; i < want.length; i += 4) {
        let d = Math.abs(want[i + 3] - got[i + 3]);
        for (let k = 0; k < 3; ++k) d = Math.max(d, Math.abs(want[i + k] * want[i + 3] - got[i + k] * got[i + 3]) / 255);
        if (d > tolerance) ++differing;
        worst = Math.max(worst, d);
      }
      out.push({ name, pixels: w * h, differing, worst: Math.round(worst) });
    }
    return out;
  }, { night, tolerance: pixel_tolerance });
}

function assertAlike(results, when) {
  assert.ok(results.length > 0, 'the page shows gauges');
  const off = results.filter((r) => r.size || r.differing > differing_share * r.pixels);
  assert.deepEqual(off, [], `gauges that differ from the compositor ${when}`);
}

test('every gauge on the page is the compositor\'s picture of the frame, by day and by night', async () => {
  // Early in the flight (engines starting), then well into it at speed:
  // needles, cards, drums and strings at places of their own each time.
  for (const [moment, speed, seconds] of [['starting', 1, 3], ['in flight', 8, 5]]) {
    await post('/api/time', { action: 'speed', speed });
    await post('/api/time', { action: 'run' });
    await page.waitForTimeout(seconds * 1000);
    for (const night of [false, true]) {
      await hold(night);
      assertAlike(await compareAll(night), `${moment}, ${night ? 'night' : 'day'}`);
    }
  }
  await post('/api/night', { night: false });
  await post('/api/time', { action: 'speed', speed: 1 });
  await post('/api/time', { action: 'run' });
});

test('a page open across a viewer started anew on its port paints the new viewer\'s gauges', async () => {
  // The new viewer names its bitmaps afresh: what the page kept of the old
  // one's must not stand for them.
  const port = base.split(':')[2];
  server.kill('SIGTERM');
  await new Promise((resolve) => server.on('exit', resolve));
  ({ child: server } = await serve([path.join(root, 'panels', 'veska', 'panel.cfg')], `127.0.0.1:${port}`));
  await page.waitForFunction(() => window.viewer.layout.panels.length === 1 && window.viewer.status &&
    window.viewer.stats.paints.size > 0, null, { timeout: 20000 });
  await hold(false);
  assertAlike(await compareAll(false), 'after the viewer was started anew');
});
