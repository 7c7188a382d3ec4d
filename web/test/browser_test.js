// The browser build in a real browser: Debian's Chromium, headless, WebGL 2 on SwiftShader, driven
// through the DevTools protocol (playwright-core). Serves build-web/ on a loopback port of its own.
//
//   node web/test/browser_test.js --site build-web --out DIR [--only NAME] [--steprate]
//
// Exits 0 when every check passes, 1 on a failure, 77 (skipped) when the web build is absent or
// Chromium cannot start here. Screenshots go to DIR.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { execFileSync } = require('child_process');

const SKIP = 77;
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const site = path.resolve(option('--site', 'build-web'));
const out = path.resolve(option('--out', 'web-screenshots'));
const only = option('--only', '');
const measureStepRate = args.includes('--steprate');

function skip(message) {
  console.log(`SKIPPED: ${message}`);
  process.exit(SKIP);
}

if (!fs.existsSync(path.join(site, 'index.html'))) skip(`no browser build in ${site} (bash scripts/build-web.sh makes it)`);
const modules = path.resolve(option('--node-modules', path.join(__dirname, '..', '..', 'build-web-cache', 'node', 'node_modules')));
let chromium;
try {
  ({ chromium } = require(path.join(modules, 'playwright-core')));
} catch (e) {
  console.error(`playwright-core is missing from ${modules}: scripts/build-web.sh installs it`);
  process.exit(1);
}
let executable = '';
try {
  executable = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
} catch (e) { /* handled below */ }
if (!executable) skip('no chromium on PATH');

// --- a static server for the site ----------------------------------------------------------
const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};
function serve() {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    const file = path.join(site, name === '/' ? 'index.html' : name);
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- checks --------------------------------------------------------------------------------
let failures = 0, passes = 0;
function check(ok, what, detail = '') {
  if (ok) passes++; else failures++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ` (${detail})` : ''}`);
}

// Landscape phones: device pixels with a device pixel ratio of 3, as CSS sizes.
const phones = {
  '2532x1170': { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3 },
  '2340x1080': { viewport: { width: 780, height: 360 }, deviceScaleFactor: 3 },
};

async function newPhone(browser, size) {
  return browser.newContext({ ...phones[size], isMobile: true, hasTouch: true });
}

async function probe(page) { return page.evaluate(() => JSON.parse(Module.ccall('brawlora_probe', 'string', [], []))); }

async function openGame(context, base, query = '') {
  const page = await context.newPage();
  const messages = [];
  page.on('console', (m) => messages.push(m.text()));
  page.on('pageerror', (e) => messages.push(`page error: ${e.message}`));
  await page.goto(`${base}/index.html${query}`);
  try {
    await page.waitForFunction(() => window.brawlora && (window.brawlora.firstFrame || window.brawlora.error), null, { timeout: 60000 });
  } catch (e) { /* reported by the caller */ }
  return { page, messages };
}

// Fingers through the DevTools protocol's touch events, in CSS pixels.
async function touch(page) {
  const cdp = await page.context().newCDPSession(page);
  return {
    send: (type, points) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 5, radiusY: 5, force: 1 })),
    }),
  };
}

async function testFirstFrameAndScreenshots(browser, base) {
  for (const size of Object.keys(phones)) {
    const context = await newPhone(browser, size);
    const { page, messages } = await openGame(context, base);
    const state = await page.evaluate(() => window.brawlora);
    check(!!state.firstFrame, `${size}: the page loads and draws its first frame`,
      state.firstFrame ? `after ${Math.round(state.firstFrameMs)} ms` : messages.slice(-5).join(' | '));
    if (state.firstFrame) {
      const shot = path.join(out, `phone-${size}.png`);
      await page.waitForTimeout(1500);
      await page.screenshot({ path: shot });
      const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
      check(canvas[0] === parseInt(size, 10) && canvas[1] === parseInt(size.split('x')[1], 10),
        `${size}: the canvas fills the screen in device pixels`, `canvas ${canvas.join('x')}, screenshot ${shot}`);
      const scroll = await page.evaluate(() => {
        window.scrollTo(0, 500);
        return [window.scrollY, getComputedStyle(document.body).userSelect || getComputedStyle(document.body).webkitUserSelect,
          getComputedStyle(document.body).touchAction];
      });
      check(scroll[0] === 0 && scroll[1] === 'none' && scroll[2] === 'none', `${size}: no scrolling, selection or zooming`,
        scroll.join(', '));
    }
    await context.close();
  }
}

async function testTouchesMoveBothFighters(browser, base) {
  const context = await newPhone(browser, '2532x1170');
  const { page } = await openGame(context, base);
  await page.waitForTimeout(1000); // the fighters land and stand
  const before = await probe(page);
  // The left stick steers player 1, the right one player 2: push them towards each other.
  const ratio = phones['2532x1170'].deviceScaleFactor;
  const sticks = before.sticks.map((s) => [s.x / ratio, s.y / ratio]).sort((a, b) => a[0] - b[0]);
  check(sticks.length === 2, 'the game shows two sticks', JSON.stringify(before.sticks));
  const [left, right] = sticks;
  const fingers = await touch(page);
  await fingers.send('touchStart', [left, right]);
  for (let i = 1; i <= 10; i++) {
    await fingers.send('touchMove', [[left[0] + 6 * i, left[1]], [right[0] - 6 * i, right[1]]]);
    await page.waitForTimeout(30);
  }
  for (let i = 0; i < 40; i++) {
    await fingers.send('touchMove', [[left[0] + 60 + (i % 2), left[1]], [right[0] - 60 - (i % 2), right[1]]]);
    await page.waitForTimeout(40);
  }
  await page.screenshot({ path: path.join(out, 'two-fingers.png') });
  await fingers.send('touchEnd', []);
  const after = await probe(page);
  const x = (s, i) => (s.fighters[i] ? s.fighters[i].x : NaN);
  const moved = [0, 1].map((i) => x(after, i) - x(before, i));
  // Which fighter is player 1 is the scene's business; one ran right and the other left.
  const sorted = [...moved].sort((a, b) => a - b);
  check(before.fighters.length >= 2 && sorted[0] < -0.5 && sorted[1] > 0.5,
    'touches on the two sticks run both fighters, one each way', `moved ${moved.map((m) => m.toFixed(2)).join(', ')} m`);
  await context.close();
}

async function testStepRate(browser, base) {
  const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
  for (const fighters of [2, 50]) {
    const page = await context.newPage();
    await page.goto(`${base}/index.html?steprate=${fighters}&seconds=5`);
    await page.waitForFunction(() => window.brawlora && window.brawlora.stepRate, null, { timeout: 120000 });
    const rate = await page.evaluate(() => window.brawlora.stepRate);
    console.log(`stepRate ${JSON.stringify(rate)}`);
    await page.close();
  }
  await context.close();
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  // playwright adds --headless itself (headless: true).
  const flags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  // playwright gives every launch a new empty profile folder of its own.
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  let browser;
  try {
    browser = await chromium.launch({ executablePath: executable, headless: true, args: flags });
  } catch (e) {
    skip(`Chromium cannot start here: ${e.message.split('\n')[0]}`);
  }
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  try {
    if (measureStepRate) {
      await testStepRate(browser, base);
    } else {
      const tests = { testFirstFrameAndScreenshots, testTouchesMoveBothFighters };
      for (const [name, run] of Object.entries(tests))
        if (!only || name.includes(only)) await run(browser, base);
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
