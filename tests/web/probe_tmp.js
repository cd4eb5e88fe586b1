const fs = require('fs');
const { launchBrowser, serve } = require('./browser.js');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
(async () => {
  const server = await serve('../../build/web/site');
  const browser = await launchBrowser('/tmp/probe-profile-' + process.pid);
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(server.url + (process.argv[2] || ''));
  await sleep(2500);
  for (const k of ['Space', 'Space', 'Escape']) { await page.keyboard.press(k); await sleep(3500); }
  await sleep(2000);
  const rpids = fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p)).filter((pid) => { try { const c = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'); return c.includes('probe-profile') && c.includes('--type=renderer'); } catch (e) { return false; } });
  const cpuOf = (rpid) => { const st = fs.readFileSync(`/proc/${rpid}/stat`, 'utf8').split(') ')[1].split(' '); return Number(st[11]) + Number(st[12]); };
  const rpid = rpids.reduce((a, b) => cpuOf(a) > cpuOf(b) ? a : b);
  const get = () => page.evaluate(() => [window.zeb4Calls, window.zeb4Early, window.zeb4.sleeps, window.zeb4.busyMs]);
  const a = await get(); const c0 = cpuOf(rpid); await sleep(10000); const b = await get();
  console.log('cpu', cpuOf(rpid) - c0, '% ; calls/s', (b[0]-a[0])/10, 'early/s', (b[1]-a[1])/10, 'sleeps/s', (b[2]-a[2])/10, 'busy %', ((b[3]-a[3])/100).toFixed(1));
  await browser.close(); server.stop();
})();
