// The viewer's canvases against the compositor: with the simulation held,
// every gauge of every panel as the page paints it from the placements the
// server sends must be the picture the compositor draws of the same frame,
// by day and by night, up to the few edge pixels of a turned bitmap in
// which Chromium's and cairo's samplers round differently.
'use strict';

const { test, before, after } = require('node:test');
const { stop } = require('./fixture');
const { post: postTo, holdAndCompare, flightPage } = require('./compositor');

let server, browser, page;
const post = (where, body) => postTo(page, where, body);
const frame = () => page.evaluate(() => window.viewer.status.frame);

before(async () => {
  // Every panel of the project, flying the default flight.
  ({ server, browser, page } = await flightPage());
});

after(async () => {
  if (browser) await browser.close();
  if (server) await stop(server);
});

test('every gauge on the page is the compositor\'s picture of the frame, by day and by night', async () => {
  // Early in the flight (engines starting), then well into it at speed:
  // needles, cards, drums and strings at places of their own each time.
  // The flight is run at the top speed (eight frames a tick), the page
  // following it over the stream, into each moment; the stretch of the
  // flight between the two is stepped through on the server at once.
  const speed = 8, ticks_per_second = 18;
  for (const [moment, second] of [['starting', 3], ['in flight', 43]]) {
    const at = second * ticks_per_second;
    const streamed = (speed * ticks_per_second) / 2;  // half a second of running
    const from = await post('/api/time', { action: 'speed', speed }).then(() => frame());
    if (at - streamed > from) await post('/api/time', { action: 'step', frames: at - streamed - from });
    await post('/api/time', { action: 'run' });
    await page.waitForFunction((f) => window.viewer.status.frame >= f, at);
    for (const night of [false, true]) await holdAndCompare(page, night, `${moment}, ${night ? 'night' : 'day'}`);
  }
});
