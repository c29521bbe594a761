// The simulation's clock and failures, from the page.
// (fixture.js: this file's viewer is its own, in a browser of its own.)
'use strict';

const assert = require('node:assert/strict');
const { test, viewerFile } = require('./fixture');

let page;
const v = viewerFile((made) => ({ page } = made));
const { gaugePoint, picture, settled, frame, time } = v;

test('pause holds the frame and step moves it by one', async () => {
  await time('run');
  await page.waitForFunction(() => !window.viewer.status.paused);
  await page.click('#run');
  await page.waitForFunction(() => window.viewer.status.paused);
  const held = await frame();
  await page.waitForTimeout(400);
  assert.equal(await frame(), held);
  await page.click('#step');
  await page.waitForFunction((f) => window.viewer.status.frame === f + 1, held);
  await page.waitForTimeout(300);
  assert.equal(await frame(), held + 1);
  await page.click('#run');
  await page.waitForFunction(() => !window.viewer.status.paused);
});

test('a failure freezes the gauges it names', async () => {
  const id = (await gaugePoint('toral_mainpanel!Brzinomjer', 0, 0)).id;
  const setSpeed = (v) => page.evaluate((s) => fetch('/api/variable', {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ name: 'airspeed_kmh', value: s }),
  }), v);
  await page.locator('summary', { hasText: 'Failures' }).click();
  const failure = page.locator('#failures label', { hasText: 'Brzinomjer' }).locator('input');
  await failure.check();
  await page.waitForFunction(() => window.viewer.status.failures.length > 0);
  await settled();
  const frozen = await picture(id);
  // Fifteen frames (most of a second) with the new airspeed, painted.
  const set = await frame();
  await setSpeed(180);
  await page.waitForFunction((f) => window.viewer.status.frame >= f + 15, set);
  await settled();
  assert.equal(await picture(id), frozen, 'the failed airspeed indicator keeps its picture');
  await failure.uncheck();
  await page.waitForFunction(([i, src]) => window.viewer.gauges.get(i).shown !== src, [id, frozen], { timeout: 5000 });
  await setSpeed(0);
});
