// The layout editor and the panel files as a text editor changes them.
// (fixture.js: this file's viewer is its own, in a browser of its own.)
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test, viewerFile } = require('./fixture');

let page, panels;
const v = viewerFile((made) => ({ page, panels } = made));
const { gaugePoint, layoutOf } = v;

// The jet panel's file as the test found it, its first gauge line, that
// gauge's name and its x.
const firstGauge = () => {
  const file = path.join(panels, 'jet', 'panel.cfg');
  const text = fs.readFileSync(file, 'utf8');
  const line = text.split(/\r?\n/).find((l) => /^gauge\d+=/.test(l));
  return { file, text, line, name: line.slice(line.indexOf('=') + 1, line.indexOf(',')), x: Number(line.split(',')[1]) };
};

test('Reload from disk takes the panel file as a text editor left it, asking first when edits are unsaved', async () => {
  const { file, text, line, name, x: was } = firstGauge();
  const x = was + 7;
  fs.writeFileSync(file, text.replace(line, line.replace(/,\s*-?\d+/, `, ${x}`)));
  await page.check('#edit');
  // An edit not saved: Cancel keeps it and the page as it was.
  const other = await gaugePoint('navcompass!ADF', 30, 30);
  await page.mouse.click(other.x, other.y);
  await page.keyboard.press('ArrowUp');
  page.once('dialog', (d) => d.dismiss());
  await page.click('#reload');
  assert.equal(await page.evaluate((id) => window.viewer.edits.has(id), other.id), true);
  assert.notEqual((await layoutOf(name)).x, x);
  page.once('dialog', (d) => d.accept());
  await page.click('#reload');
  await page.waitForFunction(() => document.getElementById('savestate').textContent === 'reloaded from disk');
  const now = await layoutOf(name);
  assert.deepEqual([now.x, now.left], [x, x]);
  assert.equal(await page.evaluate(() => window.viewer.edits.size), 0);
  // The next save finds no conflict: the page has what the disk has.
  await page.selectOption('#savepanel', String(now.panel));
  await page.click('#save');
  await page.waitForFunction(() => document.getElementById('savestate').textContent.startsWith('saved'));
  assert.equal(fs.readFileSync(file, 'utf8'), text.replace(line, line.replace(/,\s*-?\d+/, `, ${x}`)));
  await page.uncheck('#edit');
});

test('following the files, a panel changed on disk is read again by itself, never over unsaved edits', async () => {
  const { file, text, line, name, x: was } = firstGauge();
  const x = was + 5;
  await page.check('#edit');
  await page.check('#follow');
  // With an edit not saved the page only says so.
  const other = await gaugePoint('navcompass!ADF', 30, 30);
  await page.mouse.click(other.x, other.y);
  await page.keyboard.press('ArrowUp');
  fs.writeFileSync(file, text.replace(line, line.replace(/,\s*-?\d+/, `, ${x}`)));
  await page.waitForFunction(() => /jet changed on disk/.test(document.getElementById('diskstate').textContent), null, { timeout: 10000 });
  assert.notEqual((await layoutOf(name)).x, x);
  assert.equal(await page.evaluate((id) => window.viewer.edits.has(id), other.id), true);
  // Without it, the file is taken as it is.
  await page.keyboard.press('Control+z');
  await page.waitForFunction(([n, want]) => [...window.viewer.gauges.values()].some((v) => `${v.g.module}!${v.g.gauge}` === n && v.g.x === want),
    [name, x], { timeout: 10000 });
  await page.waitForFunction(() => document.getElementById('diskstate').textContent === '', null, { timeout: 10000 });
  await page.uncheck('#follow');
  await page.uncheck('#edit');
});
