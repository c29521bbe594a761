// The page itself: tabs, the mouse-area overlay, a window without a
// bitmap, sounds.
// (fixture.js: this file's viewer is its own, in a browser of its own.)
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { gaugebench, test, viewerFile } = require('./fixture');

let page;
const v = viewerFile((made) => ({ page } = made));
const { showPanelOf, areaCentre } = v;

test('one panel at a time, in tabs; the tab chosen stays over a reload of the page', async () => {
  const shownPanels = () => page.evaluate(() => [...new Set(window.viewer.windows.filter((w) => !w.card.hidden).map((w) => w.name))]);
  await page.click('#tabs button:text-is("fuel")');
  assert.deepEqual(await shownPanels(), ['fuel']);
  await page.click('#tabs button:text-is("toral")');
  assert.deepEqual(await shownPanels(), ['toral']);
  await page.reload();
  await page.waitForFunction(() => window.viewer.layout && window.viewer.status);
  assert.deepEqual(await shownPanels(), ['toral']);
});

test('the overlay numbers each mouse area as gaugebench inspect (and a scenario) does', async () => {
  const name = 'jetgauges!RTMS_1';
  const printed = execFileSync(gaugebench, ['inspect', name]).toString();
  const listed = [...printed.matchAll(/^ {2}area (\d+): child \((-?\d+), (-?\d+), (\d+), (\d+)\)/gm)].map((m) => m.slice(1, 6).map(Number));
  assert.ok(listed.length > 1, printed);
  await page.check('#overlay');
  await showPanelOf(name);
  const shown = await page.evaluate((n) => {
    const v = [...window.viewer.gauges.values()].find((e) => `${e.g.module}!${e.g.gauge}` === n);
    return [...v.box.querySelectorAll('.area')].map((el) => {
      const pct = (p) => parseFloat(el.style[p]) / 100;
      return [Number(el.querySelector('.areanumber').textContent.split(' ')[0]),
        Math.round(pct('left') * v.g.gw), Math.round(pct('top') * v.g.gh), Math.round(pct('width') * v.g.gw), Math.round(pct('height') * v.g.gh)];
    });
  }, name);
  assert.deepEqual(shown, listed);
  assert.ok(await page.locator(`.box[data-name="${name}"] .areanumber`).first().isVisible());
  await page.uncheck('#overlay');
});

test('a window without a bitmap is filled with its background_color', async () => {
  await page.click('#tabs button:text-is("plain")');
  const pixel = await page.evaluate(async () => {
    const w = window.viewer.windows.find((e) => e.name === 'plain');
    if (!w.bg.complete) await new Promise((r) => w.bg.addEventListener('load', r, { once: true }));
    const c = document.createElement('canvas');
    c.width = w.info.width; c.height = w.info.height;
    const ctx = c.getContext('2d');
    ctx.drawImage(w.bg, 0, 0);
    return [...ctx.getImageData(350, 280, 1, 1).data.slice(0, 3), getComputedStyle(w.el).backgroundColor];
  });
  assert.deepEqual(pixel, [30, 90, 40, 'rgb(30, 90, 40)']);
});

test('with sound on, the fuel system\'s switch click plays in the browser', async () => {
  await page.check('#sound');
  const sw = await areaCentre('fuelsystem!Switch_Left_Tank', 0);
  const played = page.waitForResponse((r) => r.url().includes('/api/sound?n=') && r.status() === 200, { timeout: 5000 });
  await page.mouse.move(sw.x, sw.y);
  await page.mouse.down();
  await page.mouse.up();
  const wav = await (await played).body();
  assert.equal(wav.subarray(0, 4).toString(), 'RIFF');
  assert.equal(wav.subarray(8, 12).toString(), 'WAVE');
  await page.uncheck('#sound');
});
