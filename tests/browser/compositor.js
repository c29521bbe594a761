// The page's canvases held against the compositor's pictures of the same
// frame (canvas.test.js, canvas-new-viewer.test.js).
'use strict';

const assert = require('node:assert/strict');
const { launch, serve } = require('./fixture');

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

const post = (page, where, body) => page.evaluate(([w, b]) => fetch(w, {
  method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(b),
}).then((r) => r.json()), [where, body]);

// Holds the simulation in the given lighting and waits until the page has
// the frame the server holds, painted.
async function hold(page, night) {
  await post(page, '/api/time', { action: 'pause' });
  await post(page, '/api/night', { night });
  await page.waitForFunction(async (n) => {
    const s = await (await fetch('/api/status')).json();
    const shown = window.viewer.status;
    return s.paused && shown.paused && shown.night === n && shown.frame === s.frame;
  }, night);
  await page.evaluate(() => window.viewer.settled());
}

// Each gauge's canvas against the compositor's picture of it: how many of
// its pixels differ.
function compareAll(page, night) {
  return page.evaluate(async (n) => {
    const tolerance = n.tolerance;
    const out = [];
    // The pictures are asked for all at once, and compared in turn.
    const gauges = [...window.viewer.gauges];
    const pictures = gauges.map(([id]) => fetch(`/api/gauge/picture?gauge=${id}&night=${n.night ? 1 : 0}`, { cache: 'no-store' })
      .then((reply) => reply.blob())
      .then((blob) => createImageBitmap(blob, { premultiplyAlpha: 'default', colorSpaceConversion: 'none' })));
    for (const [k, [, v]] of gauges.entries()) {
      const name = `${v.g.module}!${v.g.gauge}`;
      const reference = await pictures[k];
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

// Holds the frame and compares every gauge the page shows with it.
async function holdAndCompare(page, night, when) {
  await hold(page, night);
  assertAlike(await compareAll(page, night), when);
}

// A viewer of every panel on its default flight, and a page on it once
// every gauge has been painted.
async function flightPage() {
  const { child: server, url, port } = await serve(['--flight']);
  const browser = await launch();
  const page = await browser.newPage({ viewport: { width: 1600, height: 1200 } });
  await page.goto(url + '/');
  await page.waitForFunction(() => window.viewer.layout && window.viewer.gauges.size > 0 &&
    window.viewer.stats.paints.size === window.viewer.gauges.size, null, { timeout: 20000 });
  return { server, port, browser, page };
}

module.exports = { post, holdAndCompare, flightPage };
