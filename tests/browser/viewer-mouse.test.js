// The viewer's mouse as the simulator passes it to the gauges: a tooltip
// at the pointer, a click, a held button, a drag.
// (fixture.js: this file's viewer is its own, in a browser of its own.)
'use strict';

const assert = require('node:assert/strict');
const { test, viewerFile } = require('./fixture');

let page;
const v = viewerFile((made) => ({ page } = made));
const { gaugePoint, areaCentre, picture, time, step, tooltipAt } = v;

test('hovering the Toral airspeed indicator shows its tooltip at the pointer', async () => {
  const p = await gaugePoint('toral_mainpanel!Brzinomjer', 128, 128);
  const text = await tooltipAt(p);
  assert.match(text, /Indicated Airspeed: \d+ km\/h/);
  const box = await page.locator('#tip').boundingBox();
  assert.ok(Math.abs(box.x - p.x) < 40 && Math.abs(box.y - p.y) < 40, 'the box sits at the pointer');
});

test('the Veska battery switch changes its picture, raises the voltmeter and is logged as the user\'s', async () => {
  const sw = await areaCentre('veska_mainpanel!Acumulator_Switch', 0);
  const volts = await gaugePoint('veska_mainpanel!Voltmetar_Akumulatora', 100, 100);
  assert.match(await tooltipAt(volts), /Acumulator Voltage: 0 V/);
  const before = await picture(sw.id);
  await page.mouse.move(sw.x, sw.y);
  await page.mouse.down();
  await page.mouse.up();
  await page.waitForFunction(([id, src]) => window.viewer.gauges.get(id).shown !== src, [sw.id, before]);
  await page.locator('#keys li.user', { hasText: 'Acumulator_Switch' }).first().waitFor();
  // The voltage comes up over a few frames: awaited as the server's
  // tooltip tells it (for up to 10 s), then read as the user reads it.
  await page.waitForFunction(async (id) => {
    const t = await (await fetch(`/api/tooltip?gauge=${id}`)).json();
    const m = /Acumulator Voltage: (\d+) V/.exec(t.tooltip || '');
    return m && Number(m[1]) > 20;
  }, volts.id, { polling: 100, timeout: 10000 }).catch(() => {});
  const reading = await tooltipAt(volts);
  const v = Number(reading.match(/Acumulator Voltage: (\d+) V/)[1]);
  assert.ok(v > 20, `the battery voltmeter reads ${v} V`);
});

test('holding a jet fuel counter\'s button steps it every 3 ticks', async () => {
  await time('pause');
  const name = 'jetgauges!RTMS_1';
  let button = null;
  for (const n of [3, 2, 0, 1]) {
    const p = await areaCentre(name, n);
    const start = await picture(p.id);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    await step();
    if ((await picture(p.id)) !== start) { button = p; break; }
    await page.mouse.up();
  }
  assert.ok(button, 'one of the counter\'s buttons moves it');
  // The press stepped it once; held, it steps again on every third frame.
  const changed = [];
  let last = await picture(button.id);
  for (let i = 2; i <= 9; ++i) {
    await step();
    const now = await picture(button.id);
    if (now !== last) changed.push(i);
    last = now;
  }
  await page.mouse.up();
  assert.deepEqual(changed, [3, 6, 9]);
  await time('run');
});

test('dragging the Toral compass course knob turns the card', async () => {
  const knob = await areaCentre('toral_mainpanel!Kompas', 0);
  const before = await picture(knob.id);
  await page.mouse.move(knob.x, knob.y - 12);
  await page.mouse.down();
  for (let i = 1; i <= 6; ++i) await page.mouse.move(knob.x, knob.y - 12 + i * 4);
  await page.mouse.up();
  await page.waitForFunction(([id, src]) => window.viewer.gauges.get(id).shown !== src, [knob.id, before], { timeout: 5000 });
});
