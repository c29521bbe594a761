// The layout editor: a gauge moved, added and deleted, saved into panel.cfg
// or beside it as another file; undo and redo.
// (fixture.js: this file's viewer is its own, in a browser of its own.)
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test, viewerFile } = require('./fixture');

let page, panels;
const v = viewerFile((made) => ({ page, panels } = made));
const { gaugePoint, layoutOf, saveState } = v;

test('the editor moves a gauge and saves it into panel.cfg, every other line as it was', async () => {
  const file = path.join(panels, 'veska', 'panel.cfg');
  const original = fs.readFileSync(file, 'utf8');
  await page.check('#edit');
  const g = await gaugePoint('veska_mainpanel!Kut_Snosa', 130, 130);
  await page.mouse.move(g.x, g.y);
  await page.mouse.down();
  await page.mouse.move(g.x - 40, g.y + 20, { steps: 5 });
  await page.mouse.up();
  // Numbers typed in win over the drag; arrow keys nudge.
  await page.fill('#gx', '1300');
  await page.press('#gx', 'Enter');
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('ArrowRight');
  await page.fill('#gy', '310');
  await page.press('#gy', 'Enter');
  await page.evaluate(() => document.activeElement.blur());
  await page.click('#save');
  await page.waitForFunction(() => document.getElementById('savestate').textContent.startsWith('saved'));
  const saved = fs.readFileSync(file, 'utf8');
  const a = original.split('\n'), b = saved.split('\n');
  assert.equal(b.length, a.length);
  for (let i = 0; i < a.length; ++i) {
    if (a[i].includes('!Kut_Snosa,')) assert.equal(b[i], a[i].replace(/!Kut_Snosa,\s*-?\d+,\s*-?\d+/, '!Kut_Snosa, 1301, 310'));
    else assert.equal(b[i], a[i], `line ${i + 1} is untouched`);
  }
  // A file changed on disk meanwhile is not written over silently.
  fs.writeFileSync(file, saved + '// changed by someone else\n');
  page.once('dialog', (d) => d.dismiss());
  await page.keyboard.press('ArrowDown');
  await page.click('#save');
  await page.waitForFunction(() => /changed on disk/.test(document.getElementById('savestate').textContent));
  assert.equal(fs.readFileSync(file, 'utf8'), saved + '// changed by someone else\n');
  await page.uncheck('#edit');
});

test('the editor adds a gauge from the module list, deletes one, undoes, and saves both', async () => {
  const file = path.join(panels, 'fuel', 'panel.cfg');
  const original = fs.readFileSync(file, 'utf8');
  await page.check('#edit');
  const panel = await page.evaluate(() => window.viewer.layout.panels.findIndex((p) => p.name === 'fuel'));
  await page.selectOption('#savepanel', String(panel));
  await page.selectOption('#addmodule', 'fuelsystem');
  await page.selectOption('#addgauge', 'AZS-SKES-2027');
  const before = await page.locator('.box[data-name="fuelsystem!AZS-SKES-2027"]').count();
  await page.click('#add');
  await page.waitForFunction((n) => document.querySelectorAll('.box[data-name="fuelsystem!AZS-SKES-2027"]').length === n + 1, before);
  // Delete a gauge, take it back, then delete another.
  const kran = await gaugePoint('fuelsystem!Kran-SKES-2027', 20, 20);
  await page.mouse.click(kran.x, kran.y);
  await page.click('#delete');
  assert.equal(await page.locator('.box[data-name="fuelsystem!Kran-SKES-2027"]').isHidden(), true);
  await page.click('#undo');
  assert.equal(await page.locator('.box[data-name="fuelsystem!Kran-SKES-2027"]').isHidden(), false);
  const tank = await gaugePoint('fuelsystem!Switch_Right_Tank', 5, 5);
  await page.mouse.click(tank.x, tank.y);
  await page.keyboard.press('Delete');
  await page.click('#save');
  await page.waitForFunction(() => document.getElementById('savestate').textContent.startsWith('saved'));
  const a = original.split('\n'), b = fs.readFileSync(file, 'utf8').split('\n');
  const removed = a.filter((l) => !b.includes(l)), added = b.filter((l) => !a.includes(l));
  assert.equal(removed.length, 1);
  assert.match(removed[0], /^gauge\d+=fuelsystem!Switch_Right_Tank,/);
  assert.equal(added.length, 1);
  assert.match(added[0], /^gauge\d+=fuelsystem!AZS-SKES-2027, 0, 0\b/);
  await page.uncheck('#edit');
});

test('save as writes NAME.cfg beside the panel, says its full path, and the next save goes there as shown', async () => {
  const own = path.join(panels, 'navigation', 'panel.cfg');
  const copy = path.join(panels, 'navigation', 'copy.cfg');
  const original = fs.readFileSync(own, 'utf8');
  await page.check('#edit');
  const g = await gaugePoint('navcompass!GMK_Ext', 20, 20);
  await page.mouse.click(g.x, g.y);
  await page.fill('#gx', '360');
  await page.press('#gx', 'Enter');
  await page.evaluate(() => document.activeElement.blur());
  await page.fill('#saveas', 'copy.cfg');
  await page.click('#save');
  await page.waitForFunction(() => document.getElementById('savestate').textContent.startsWith('saved'));
  assert.equal(await saveState(), `saved ${copy}`);
  assert.match(fs.readFileSync(copy, 'utf8'), /^gauge01=navcompass!GMK_Ext, 360, 20, 300, 120$/m);
  assert.equal(fs.readFileSync(own, 'utf8'), original, 'the panel file itself is left as it was');
  // The screen keeps the edit, now as the panel's own, and follows the copy.
  const shown = await layoutOf('navcompass!GMK_Ext');
  assert.deepEqual([shown.x, shown.left], [360, 360]);
  assert.equal(await page.inputValue('#saveas'), '');
  assert.match(await page.locator('#savepanel option:checked').textContent(), /copy\.cfg/);
  await page.keyboard.press('ArrowRight');
  await page.click('#save');
  await page.waitForFunction((id) => /^saved .*copy\.cfg$/.test(document.getElementById('savestate').textContent)
    && !window.viewer.edits.has(id), shown.id);
  assert.match(fs.readFileSync(copy, 'utf8'), /^gauge01=navcompass!GMK_Ext, 361, 20, 300, 120$/m);
  assert.equal(fs.readFileSync(own, 'utf8'), original);
  assert.equal((await layoutOf('navcompass!GMK_Ext')).left, 361);
  // Outside the panel's folder is refused, and nothing is written.
  await page.fill('#saveas', '../elsewhere.cfg');
  await page.click('#save');
  await page.waitForFunction(() => /is saved to its panel file/.test(document.getElementById('savestate').textContent));
  assert.equal(fs.existsSync(path.join(panels, 'elsewhere.cfg')), false);
  await page.fill('#saveas', '');
  await page.uncheck('#edit');
});

test('Ctrl+Z brings back a deleted gauge; Ctrl+Shift+Z, Ctrl+Y and Redo take it again', async () => {
  await page.check('#edit');
  const name = 'navcompass!COM_1';
  const g = await gaugePoint(name, 30, 30);
  const hidden = async () => (await layoutOf(name)).hidden;
  await page.mouse.click(g.x, g.y);
  await page.keyboard.press('Delete');
  assert.equal(await hidden(), true);
  const steps = [
    [() => page.keyboard.press('Control+z'), false],
    [() => page.keyboard.press('Control+Shift+z'), true],
    [() => page.keyboard.press('Control+z'), false],
    [() => page.keyboard.press('Control+y'), true],
    [() => page.click('#undo'), false],
    [() => page.click('#redo'), true],
    [() => page.keyboard.press('Control+z'), false],
  ];
  for (const [act, gone] of steps) {
    await act();
    assert.equal(await hidden(), gone);
  }
  // A move undone and redone; a new edit after an undo leaves nothing to redo.
  await page.mouse.click(g.x, g.y);
  const at = (await layoutOf(name)).left;
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowRight');
  assert.equal((await layoutOf(name)).left, at + 1);
  await page.keyboard.press('Control+z');
  assert.equal((await layoutOf(name)).left, at);
  await page.keyboard.press('Control+y');
  assert.equal((await layoutOf(name)).left, at + 1);
  await page.keyboard.press('Control+z');
  await page.keyboard.press('Control+z');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Control+y');
  assert.equal((await layoutOf(name)).left, at - 1);
  await page.keyboard.press('Control+z');
  assert.equal(await page.evaluate((id) => window.viewer.edits.has(id) || window.viewer.deleted.has(id), g.id), false);
  await page.uncheck('#edit');
});
