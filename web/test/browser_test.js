// The browser build in a real browser: Debian's Chromium, headless, WebGL 2 on SwiftShader, driven
// through the DevTools protocol (playwright-core). Serves build-web/ on a loopback port of its own.
//
//   node web/test/browser_test.js --site build-web --out DIR [--only NAME] [--native build/app/brawlora]
//                                 [--relay build/relay/brawlora-relay]   (the online duel needs both)
//   node web/test/browser_test.js --site build-web --steprate [--native build/app/brawlora-step-rate]
//   node web/test/browser_test.js --site build-web --seeded [--native build/app/brawlora] [--seeds 1,2,3]
//   node web/test/browser_test.js --site build-web --shots --out DIR     phone screenshots of each screen
//   node web/test/browser_test.js --site build-web --firstframe [--runs 3]  first frame at 10 Mbit/s, 40 ms
//   node web/test/browser_test.js --site build-web --only testATabClosed --runs 20   the tab-close test
//
// Exits 0 when every check passes, 1 on a failure, 77 (skipped) when the web build is absent or
// Chromium cannot start here; with BRAWLORA_WEB_REQUIRED=1 (scripts/test.sh, so CI) those fail
// instead. Screenshots go to DIR.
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

const required = process.env.BRAWLORA_WEB_REQUIRED === '1';
function skip(message) {
  if (required) {
    console.log(`FAIL: ${message} (BRAWLORA_WEB_REQUIRED=1: the browser test must run)`);
    process.exit(1);
  }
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
// The Content-Security-Policy the build wrote into the page, sent as a header too (web/serve.py).
function pagePolicy() {
  const found = fs.readFileSync(path.join(site, 'index.html'), 'utf8').match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/);
  return found ? found[1].replace(/&#x27;|&#39;/g, "'").replace(/&quot;/g, '"').replace(/&amp;/g, '&') : '';
}
// `encodings`: the compressed copies this server may send, best first.
function serve(encodings = ['br', 'gzip']) {
  const policy = pagePolicy();
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    const file = path.join(site, name === '/' ? 'index.html' : name);
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile() || /\.(gz|br)$/.test(file)) {
      res.writeHead(404).end();
      return;
    }
    // The build's brotli or gzip copy where the browser takes it, as scripts/serve-web.sh does.
    const accepted = String(req.headers['accept-encoding'] || '').split(',').map((e) => e.trim().split(';')[0]);
    const encoding = [['br', '.br'], ['gzip', '.gz']].find(([name, suffix]) => encodings.includes(name) && accepted.includes(name) &&
      fs.existsSync(file + suffix));
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store', Vary: 'Accept-Encoding' };
    if (encoding) headers['Content-Encoding'] = encoding[0];
    if (policy) headers['Content-Security-Policy'] = `${policy}; frame-ancestors 'none'`;
    res.writeHead(200, headers);
    fs.createReadStream(encoding ? file + encoding[1] : file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- checks --------------------------------------------------------------------------------
let failures = 0, passes = 0;
function check(ok, what, detail = '') {
  if (ok) passes++; else failures++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ` (${detail})` : ''}`);
}

// The automatic render scale of engine/platform/web_window.cpp (BudgetFor): drawn pixels per CSS pixel.
function autoScale(ratio, width, height) {
  return Math.max(Math.min(ratio, 2, Math.sqrt((1920 * 1080) / (width * height))), Math.min(ratio, 1));
}

// Landscape phones: device pixels with a device pixel ratio of 3, as CSS sizes.
const phones = {
  '2532x1170': { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3 },
  '2340x1080': { viewport: { width: 780, height: 360 }, deviceScaleFactor: 3 },
};

async function newPhone(browser, size) {
  return browser.newContext({ ...phones[size], isMobile: true, hasTouch: true });
}

// What the Content-Security-Policy refused in any page the tests opened (Chromium says so on the console).
const policyReports = [];

// Makes the page believe it is hidden (another tab, the home button) or shown again.
function setPageHidden(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

async function probe(page) { return page.evaluate(() => JSON.parse(Module.ccall('brawlora_probe', 'string', [], []))); }

async function openGame(context, base, query = '') {
  const page = await context.newPage();
  const messages = [];
  page.on('console', (m) => {
    messages.push(m.text());
    (messages.types = messages.types || []).push([m.type(), m.text()]);
    if (/Content Security Policy/i.test(m.text())) policyReports.push(m.text());
  });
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
    const drawn = state.firstFrame && (await probe(page)).drawCalls > 0;
    check(drawn, `${size}: the page loads and draws its first frame`,
      drawn ? `after ${Math.round(state.firstFrameMs)} ms` : messages.slice(-5).join(' | '));
    if (state.firstFrame) {
      const shot = path.join(out, `phone-${size}.png`);
      await page.waitForTimeout(1500);
      await page.screenshot({ path: shot });
      const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
      const { viewport } = phones[size];
      const scale = autoScale(3, viewport.width, viewport.height);
      const msaa = (await probe(page)).msaa;
      check(canvas[0] === Math.round(viewport.width * scale) && canvas[1] === Math.round(viewport.height * scale) && msaa === 0,
        `${size}: the canvas fills the screen at the automatic render scale (${scale} pixels per CSS pixel, no MSAA at ratio 3)`,
        `canvas ${canvas.join('x')}, MSAA ${msaa}, screenshot ${shot}`);
      const scroll = await page.evaluate(() => {
        window.scrollTo(0, 500);
        return [window.scrollY, getComputedStyle(document.body).userSelect || getComputedStyle(document.body).webkitUserSelect,
          getComputedStyle(document.body).touchAction];
      });
      check(scroll[0] === 0 && scroll[1] === 'none' && scroll[2] === 'none', `${size}: no scrolling, selection or zooming`,
        scroll.join(', '));
    }
    if (size === '2532x1170') {
      // Turned upright, then back: the canvas follows the window.
      await page.setViewportSize({ width: 390, height: 844 });
      await page.waitForTimeout(1000);
      const upright = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
      check(upright[0] === 780 && upright[1] === 1688, 'the canvas follows a resize', `canvas ${upright.join('x')}`);
    }
    await context.close();
  }
}

async function testABrowserWithoutWebGL2IsToldSo(browser, base) {
  const context = await newLightPhone(browser);
  await context.addInitScript(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
    };
  });
  const page = await context.newPage();
  await page.goto(`${base}/index.html`);
  await page.waitForTimeout(1000);
  const shown = await page.evaluate(() => {
    const box = document.getElementById('failure');
    return box.classList.contains('shown') ? box.textContent : '';
  });
  await page.screenshot({ path: path.join(out, 'no-webgl2.png') });
  check(shown.includes('WebGL 2') && !(await page.evaluate(() => typeof Module !== 'undefined' && !!Module.ccall)),
    'without WebGL 2 the page says so and does not start the game', shown.slice(0, 60));
  await context.close();
}

async function testTouchesMoveBothFighters(browser, base) {
  const context = await newLightPhone(browser);
  const { page } = await openGame(context, base, '?mode=two-player');
  await page.waitForTimeout(1000); // the fighters land and stand
  const before = await probe(page);
  // The left stick steers player 1, the right one player 2: push them towards each other. They
  // meet and fight within seconds, so the furthest each got in its direction is what counts.
  const ratio = await page.evaluate(() => devicePixelRatio); // the probe speaks canvas pixels
  const sticks = before.sticks.map((s) => [s.x / ratio, s.y / ratio]).sort((a, b) => a[0] - b[0]);
  check(sticks.length === 2, 'the game shows two sticks', JSON.stringify(before.sticks));
  const [left, right] = sticks;
  const fighter = (state, name) => state.fighters.find((f) => f.name === name) || { x: NaN };
  const start = { p1: fighter(before, 'Player 1').x, p2: fighter(before, 'Player 2').x };
  const furthest = { p1: 0, p2: 0 };
  const fingers = await touch(page);
  await fingers.send('touchStart', [left, right]);
  for (let i = 1; i <= 40; i++) {
    const push = Math.min(60, 6 * i) + (i % 2); // out to 60 px, then held with a tremor
    await fingers.send('touchMove', [[left[0] + push, left[1]], [right[0] - push, right[1]]]);
    await page.waitForTimeout(40);
    const now = await probe(page);
    furthest.p1 = Math.max(furthest.p1, fighter(now, 'Player 1').x - start.p1);
    furthest.p2 = Math.max(furthest.p2, start.p2 - fighter(now, 'Player 2').x);
    if (i === 20) await page.screenshot({ path: path.join(out, 'two-fingers.png') });
  }
  await fingers.send('touchEnd', []);
  check(furthest.p1 > 0.5 && furthest.p2 > 0.5, 'touches on the two sticks run player 1 right and player 2 left at once',
    `furthest ${furthest.p1.toFixed(2)} m and ${furthest.p2.toFixed(2)} m`);
  await context.close();
}

// A light phone (device pixel ratio 1) for the checks that need no sharp screenshot: SwiftShader
// draws it several times faster.
async function newLightPhone(browser) {
  return browser.newContext({ viewport: { width: 844, height: 390 }, isMobile: true, hasTouch: true });
}

async function testAudioWakesOnTouchAndHiddenPagePauses(browser, base) {
  // playwright's own evaluate calls count as a user gesture, which would wake the audio: until the
  // tap, the page is only watched through the DevTools protocol without one.
  const context = await newLightPhone(browser);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const watch = async (expression) =>
    (await cdp.send('Runtime.evaluate', { expression, returnByValue: true, userGesture: false })).result.value;
  await page.goto(`${base}/index.html`);
  for (let i = 0; i < 600 && !(await watch('!!(window.brawlora && window.brawlora.firstFrame)')); i++) await page.waitForTimeout(100);
  await page.waitForTimeout(500);
  const before = await watch('Module.brawloraAudioStates()');
  const tap = (type) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x: 422, y: 100 }] });
  await tap('touchStart');
  await tap('touchEnd');
  await page.waitForTimeout(300);
  const after = await watch('Module.brawloraAudioStates()');
  check(before.length > 0 && before.every((s) => s === 'suspended') && after.every((s) => s === 'running'),
    'audio waits for the first touch, then plays', `before ${before.join(',')}, after ${after.join(',')}`);

  // The page hidden (another tab, the home button): time stands still until it is shown again.
  const setHidden = (hidden) => setPageHidden(page, hidden);
  await setHidden(true);
  await page.waitForTimeout(300);
  const hiddenAt = (await probe(page)).time;
  await page.waitForTimeout(1000);
  const stillHidden = (await probe(page)).time;
  await setHidden(false);
  await page.waitForTimeout(1000);
  const shown = (await probe(page)).time;
  check(stillHidden === hiddenAt && shown > stillHidden + 0.3, 'a hidden page pauses the game and showing it resumes',
    `game time ${hiddenAt} -> ${stillHidden} hidden, ${shown} shown`);
  await context.close();
}

async function testKeyboardAndGamepadsRunTheFighters(browser, base) {
  const context = await newLightPhone(browser);
  const { page } = await openGame(context, base, '?mode=two-player');
  await page.waitForTimeout(1000);
  // Two standard gamepads through the Gamepad API: the first idle, the second's stick held left.
  await page.evaluate(() => {
    const pad = (index, x) => ({
      id: `Test pad ${index} (STANDARD GAMEPAD)`, index, connected: true, mapping: 'standard', timestamp: performance.now(),
      axes: [x, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    });
    navigator.getGamepads = () => [pad(0, 0), pad(1, -1)];
  });
  const before = await probe(page);
  await page.keyboard.down('KeyD'); // player 1's stick to the right
  await page.waitForTimeout(2000);
  await page.keyboard.up('KeyD');
  const after = await probe(page);
  const moved = [0, 1].map((i) => after.fighters[i].x - before.fighters[i].x);
  check(moved[0] > 0.5 && moved[1] < -0.5, 'the D key runs player 1 right and the second gamepad runs player 2 left',
    `moved ${moved.map((m) => m.toFixed(2)).join(', ')} m`);
  await context.close();
}

const kEndState = 3; // GameManager::GameState::END

async function testAMatchEndsAndItsRewardSurvivesAReload(browser, base) {
  const context = await newLightPhone(browser);
  const query = '?mode=two-player&computer=1&seed=2';
  const { page, messages } = await openGame(context, base, query);
  const start = await probe(page);
  await page.waitForFunction((end) => JSON.parse(Module.ccall('brawlora_probe', 'string', [], [])).state === end,
    kEndState, { timeout: 240000, polling: 500 }).catch(() => {});
  const ended = await probe(page);
  check(ended.state === kEndState, 'a two-player match is played to its end',
    `after ${ended.time.toFixed(1)} s of game time; fighters ${ended.fighters.map((f) => `${f.name} ${f.health}`).join(', ')}`);
  // The reward is paid half a second after the end, then stored.
  await page.waitForFunction((coins) => JSON.parse(Module.ccall('brawlora_probe', 'string', [], [])).coins !== coins &&
    Module.brawloraPersisted(), start.coins, { timeout: 30000, polling: 200 }).catch(() => {});
  const paid = await probe(page);
  await page.screenshot({ path: path.join(out, 'match-end.png') });
  check(paid.coins > start.coins, 'the winner\'s reward is added to the progress record', `${start.coins} -> ${paid.coins} coins`);
  const saveErrors = messages.filter((m) => /could not be (written|saved)|cannot /.test(m));
  check(messages.some((m) => m.includes('Saved Game Data')) && saveErrors.length === 0,
    'the record is written atomically in the browser\'s file system', saveErrors.join(' | '));

  await page.reload();
  await page.waitForFunction(() => window.brawlora && window.brawlora.firstFrame, null, { timeout: 60000 });
  const reloaded = await probe(page);
  await page.close();
  const { page: again } = await openGame(context, base); // the tab closed, the game opened anew
  const reopened = await probe(again);
  check(reloaded.coins === paid.coins && reopened.coins === paid.coins, 'the progress record survives a reload and a closed tab',
    `${reloaded.coins} after the reload, ${reopened.coins} in a new tab`);
  await context.close();
}

// Two tabs on one IndexedDB: the first holds the data folder, the second is told the game is open
// elsewhere and stores nothing, so its stale copy of the record (read before the first tab's
// reward) never replaces the reward, not even when it closes (which compares the whole folder
// with the database in a tab that may write).
async function testASecondTabSavesNothingAndNoCoinIsLost(browser, base) {
  const context = await newLightPhone(browser);
  const { page: first } = await openGame(context, base, '?mode=two-player&computer=1&seed=2');
  const { page: second, messages } = await openGame(context, base);
  const start = await probe(first), other = await probe(second);
  check(start.dataFolder === 'held' && other.dataFolder === 'elsewhere' && messages.some((m) => m.includes('open in another tab')),
    'a second tab finds the data folder held by the first and says the game is open elsewhere',
    `first ${start.dataFolder}, second ${other.dataFolder}`);
  // Past the consent (the first tab started its match from the address, so none was given yet),
  // the second tab's menu says why nothing it does is kept.
  await tapButton(second, 'Accept');
  await second.waitForTimeout(800);
  await second.screenshot({ path: path.join(out, 'second-tab-menu.png') });
  // The player goes back to the first tab to finish its match: a tab in the background gets
  // few animation frames, and the game plays whole game frames only, so it would barely move.
  await first.bringToFront();
  await first.waitForFunction((coins) => JSON.parse(Module.ccall('brawlora_probe', 'string', [], [])).coins !== coins &&
    Module.brawloraPersisted(), start.coins, { timeout: 240000, polling: 500 }).catch(() => {});
  const paid = await probe(first);
  const stored = await second.evaluate(() => Module.brawloraStorageTimes.length);
  await second.close({ runBeforeUnload: true });
  await first.close({ runBeforeUnload: true });
  const { page: again } = await openGame(context, base);
  const reopened = await probe(again);
  check(paid.coins > start.coins && reopened.coins === paid.coins && stored === 0,
    'the first tab\'s reward is kept when the second tab (which stored nothing) closes after it',
    `${start.coins} -> ${paid.coins} coins in the first tab, ${other.coins} in the second, ${reopened.coins} after both closed; ` +
    `${stored} transactions from the second; the new tab holds the folder: ${reopened.dataFolder}`);
  await context.close();
}

// The page runs under its Content-Security-Policy, which allows no eval (only WebAssembly's
// compile); serve.py sends the same policy as a header. policyReports gathers what the policy
// refused in every page the tests open; this test checks it at its end, so run it last.
async function testThePageRunsUnderAPolicyWithoutEval(browser, base) {
  const policy = pagePolicy();
  check(/script-src [^;]*'wasm-unsafe-eval'/.test(policy) && !/'unsafe-eval'|'unsafe-inline'/.test(policy),
    'the page carries a Content-Security-Policy without unsafe-eval or unsafe-inline', policy);
  const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
  const { page } = await openGame(context, base);
  await page.waitForTimeout(1000);
  check(policyReports.length === 0, 'no page the tests opened reported a Content-Security-Policy violation',
    policyReports.slice(0, 3).join(' | '));
  // A string run as script (the DevTools protocol's own evaluation is exempt, a timer's is not).
  const evalRefused = await page.evaluate(() => new Promise((resolve) => {
    document.addEventListener('securitypolicyviolation', (e) => resolve(e.violatedDirective === 'script-src'), { once: true });
    setTimeout('window.brawloraEvalRan = true', 0);
    setTimeout(() => resolve(false), 1000);
  }));
  check(evalRefused && (await probe(page)).drawCalls > 0, 'the game draws while the page refuses to run strings as script');
  await context.close();

  // serve.py on a port of its own: its header is the page's policy.
  const { spawn } = require('child_process');
  const port = 20000 + Math.floor(Math.random() * 20000);
  const server = spawn('python3', [path.join(__dirname, '..', 'serve.py'), site, String(port)], { stdio: 'ignore' });
  let header = null;
  for (let i = 0; i < 50 && header === null; i++) {
    await new Promise((r) => setTimeout(r, 100));
    header = await new Promise((resolve) => {
      http.get(`http://127.0.0.1:${port}/index.html`, (res) => { res.resume(); resolve(res.headers['content-security-policy'] || ''); })
        .on('error', () => resolve(null));
    });
  }
  server.kill();
  check(header !== null && header.startsWith(policy) && header.includes("frame-ancestors 'none'"),
    'serve.py sends the page\'s policy as a header', String(header));
}

// Numeric values in the address are held to limits (the native command line's where it has them):
// a value outside is refused at once with the reason, so no address keeps the tab busy for minutes.
async function testQueryValuesOutOfBoundsAreRefused(browser, base) {
  const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
  const cases = [
    ['?steprate=20000', /steprate takes a whole number of fighters from 1 to 200/],
    ['?steprate=abc', /steprate takes a whole number/],
    ['?steprate=2&seconds=100000', /steprate measures for 0.5 to 60 seconds/],
    ['?crowd=12&frames=99999', /crowd takes 1 to 200 fighters and \?frames 1 to 3600/],
    ['?seconds=1e9', /--seconds must be a finite number from 0 to 1000000/],
    ['?seed=-3', /--seed must be a whole number/],
  ];
  for (const [query, reason] of cases) {
    const page = await context.newPage();
    const began = Date.now();
    await page.goto(`${base}/index.html${query}`);
    await page.waitForFunction(() => window.brawlora && (window.brawlora.error || window.brawlora.stepRate || window.brawlora.firstFrame),
      null, { timeout: 60000 }).catch(() => {});
    const said = await page.evaluate(() => ({ error: window.brawlora && window.brawlora.error, shown: document.getElementById('failure-text').textContent }));
    check(said.error && reason.test(said.error.message) && said.shown.includes(said.error.message),
      `${query} is refused with its reason on the page`, `${said.shown || 'no message'}; after ${Date.now() - began} ms`);
    await page.close();
  }
  await context.close();
}

// --- the phone release ----------------------------------------------------------------------
// A point of the probe (canvas pixels) in CSS pixels of the page, where a finger goes.
async function cssPoint(page, point) {
  return page.evaluate(([x, y]) => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    return [box.left + (x * box.width) / canvas.width, box.top + (y * box.height) / canvas.height];
  }, [point.x, point.y]);
}

async function tapButton(page, name) {
  const state = await probe(page);
  const button = state.buttons && state.buttons[name];
  if (!button) return false;
  const at = await cssPoint(page, button);
  const fingers = await touch(page);
  await fingers.send('touchStart', [at]);
  await page.waitForTimeout(80);
  await fingers.send('touchEnd', []);
  await page.waitForTimeout(400);
  return true;
}

const kLoadFailed = 'Could not load the game. Check the connection and try again.';
const failureText = (page) => page.evaluate(() => {
  const box = document.getElementById('failure');
  return box.classList.contains('shown') ? box.textContent.replace(/\s+/g, ' ').trim() : '';
});

async function testDownloadsRetryOrSayWhy(browser, base) {
  for (const file of ['brawlora.js', 'brawlora.wasm', 'brawlora.data']) {
    const context = await newLightPhone(browser);
    let missing = true;
    await context.route(`**/${file}`, (route) => (missing ? route.fulfill({ status: 404, body: '' }) : route.continue()));
    const page = await context.newPage();
    await page.goto(`${base}/index.html`);
    let text = '';
    for (let i = 0; i < 100 && !text; i++) {
      await page.waitForTimeout(100);
      text = await failureText(page);
    }
    if (file === 'brawlora.wasm') await page.screenshot({ path: path.join(out, 'load-failed.png') });
    check(text === `${kLoadFailed} Try again`, `a 404 on ${file} shows the plain failure message and a retry button`, text);
    missing = false;
    await page.click('#retry');
    const started = await page.waitForFunction(() => window.brawlora && window.brawlora.firstFrame, null, { timeout: 60000 })
      .then(() => true, () => false);
    check(started && !(await failureText(page)), `once ${file} is back, the retry button starts the game`);
    await context.close();
  }
  // A connection reset twice on the wasm: the page tries again by itself, the bar fills up.
  const context = await newLightPhone(browser);
  let resets = 0;
  await context.route('**/brawlora.wasm', (route) => (resets++ < 2 ? route.abort('connectionreset') : route.continue()));
  const page = await context.newPage();
  await page.goto(`${base}/index.html`);
  const started = await page.waitForFunction(() => window.brawlora && window.brawlora.firstFrame, null, { timeout: 60000 })
    .then(() => true, () => false);
  const bar = await page.evaluate(() => document.getElementById('progress').style.width);
  check(started && resets >= 3 && parseFloat(bar) >= 99.9, 'a reset connection is retried and the game starts; the progress bar fills',
    `${resets} requests of the wasm, bar at ${bar}`);
  await context.close();
}

async function testGameLogLevelsReachTheConsoleLevels(browser, base) {
  const context = await newLightPhone(browser);
  const { page, messages } = await openGame(context, base);
  await page.waitForTimeout(500);
  const of = (prefix) => (messages.types || []).filter(([, text]) => text.startsWith(prefix)).map(([type]) => type);
  const info = of('[info]'), warnings = of('[warning]');
  check(info.length > 0 && info.every((t) => t === 'info') && warnings.every((t) => t === 'warning'),
    'the game\'s info lines are console.info, its warnings console.warn',
    `${info.length} info lines as ${[...new Set(info)].join(',')}, ${warnings.length} warnings`);
  await context.close();
}

async function testTheFirstTapAsksForFullscreenAndLandscape(browser, base) {
  const context = await newLightPhone(browser);
  await context.addInitScript(() => {
    window.asked = [];
    Element.prototype.requestFullscreen = function () { window.asked.push('fullscreen'); return Promise.resolve(); };
    if (screen.orientation) screen.orientation.lock = function (o) { window.asked.push(`lock ${o}`); return Promise.resolve(); };
  });
  const { page } = await openGame(context, base);
  const before = await page.evaluate(() => window.asked.slice());
  const fingers = await touch(page);
  for (let i = 0; i < 2; i++) {
    await fingers.send('touchStart', [[60, 200]]);
    await fingers.send('touchEnd', []);
    await page.waitForTimeout(200);
  }
  const after = await page.evaluate(() => window.asked.slice());
  check(before.length === 0 && after.join(',') === 'fullscreen,lock landscape',
    'the first tap asks for fullscreen and a landscape lock, once', `before: ${before.join(',') || 'nothing'}, after two taps: ${after.join(',')}`);
  await context.close();
}

async function testTheCanvasKeepsOutOfTheSafeArea(browser, base) {
  const context = await newLightPhone(browser);
  await context.addInitScript(() => {
    document.addEventListener('DOMContentLoaded', () => {
      // A notch on the left and a home bar at the bottom, as env(safe-area-inset-*) reports them.
      document.documentElement.style.cssText = '--safe-left: 44px; --safe-right: 20px; --safe-bottom: 21px';
    });
  });
  const { page } = await openGame(context, base);
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  });
  check(box.join(',') === `44,0,${844 - 64},${390 - 21}`, 'the canvas (and so every button) stays inside the safe-area insets',
    `canvas at ${box.join(',')}`);
  await page.screenshot({ path: path.join(out, 'safe-area.png') });
  await context.close();
}

async function testStorageBlockedIsSaidAndConsentAskedOncePerSession(browser, base) {
  const context = await newLightPhone(browser);
  await context.addInitScript(() => {
    Object.defineProperty(window, 'indexedDB', { configurable: true, get() { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); } });
  });
  const { page, messages } = await openGame(context, base);
  await page.waitForTimeout(1500);
  const note = () => page.evaluate(() => {
    const n = document.getElementById('storage');
    return n.classList.contains('shown') ? n.textContent : '';
  });
  const consentFirst = !!(await probe(page)).buttons.Accept;
  await tapButton(page, 'Accept');
  await page.waitForTimeout(500);
  const said = await note();
  await page.screenshot({ path: path.join(out, 'storage-blocked.png') });
  check(said.includes('does not let the game save') && consentFirst, 'with storage blocked consent is asked, and the menu then says progress is not kept',
    said);
  await page.reload();
  await page.waitForFunction(() => window.brawlora && window.brawlora.firstFrame, null, { timeout: 60000 });
  await page.waitForTimeout(1500);
  const consentAgain = !!(await probe(page)).buttons.Accept;
  check(!consentAgain && (await note()) !== '', 'consent is not asked again in the same tab after a reload; the note stays');
  check(!messages.some((m) => m.includes('[object')), 'no "[object …]" in the storage messages',
    messages.filter((m) => /storage|progress/.test(m)).slice(0, 2).join(' | '));
  await context.close();
}

async function testConsentAsksTheBrowserToKeepTheStorage(browser, base) {
  const context = await newLightPhone(browser);
  await context.addInitScript(() => {
    window.persistAsked = 0;
    navigator.storage.persist = () => { window.persistAsked++; return Promise.resolve(true); };
  });
  const { page } = await openGame(context, base);
  await page.waitForTimeout(1000);
  const before = await page.evaluate(() => window.persistAsked);
  const tapped = await tapButton(page, 'Accept');
  await page.waitForTimeout(500);
  const after = await page.evaluate(() => window.persistAsked);
  check(tapped && before === 0 && after === 1, 'persistent storage is asked for once consent is accepted', `${before} before, ${after} after`);
  await context.close();
}

async function testPortraitOrAHiddenPagePausesTheMatch(browser, base) {
  const context = await browser.newContext({ ...phones['2532x1170'], isMobile: true, hasTouch: true });
  const { page } = await openGame(context, base, '?mode=two-player');
  await page.waitForTimeout(1500);
  const playing = await probe(page);
  await page.setViewportSize({ width: 390, height: 844 }); // turned upright
  await page.waitForTimeout(800);
  const upright = await probe(page);
  await page.screenshot({ path: path.join(out, 'portrait.png') });
  await page.waitForTimeout(800);
  const stillUpright = await probe(page);
  await page.setViewportSize({ width: 844, height: 390 }); // and back
  await page.waitForTimeout(1000);
  const back = await probe(page);
  await page.screenshot({ path: path.join(out, 'pause-after-portrait.png') });
  check(playing.timeScale > 0 && upright.timeScale === 0 && stillUpright.time === upright.time && !!back.buttons.Resume &&
    back.time === upright.time, 'turned upright, the match pauses and shows its pause panel on return',
    `game time ${playing.time.toFixed(2)} -> ${upright.time.toFixed(2)} upright, ${back.time.toFixed(2)} back; resume button ${!!back.buttons.Resume}`);
  await tapButton(page, 'Resume');
  await page.waitForTimeout(800);
  const resumed = await probe(page);
  // Hidden (another app, the home button), then shown: paused with the panel up as well.
  const setHidden = (hidden) => setPageHidden(page, hidden);
  await setHidden(true);
  await page.waitForTimeout(500);
  await setHidden(false);
  await page.waitForTimeout(800);
  const shown = await probe(page);
  await page.waitForTimeout(500);
  const later = await probe(page);
  check(resumed.time > back.time && resumed.timeScale > 0 && shown.timeScale === 0 && !!shown.buttons.Resume && later.time === shown.time,
    'the resume button plays on; a hidden page comes back paused with the pause panel',
    `resumed to ${resumed.time.toFixed(2)}; after hiding: time scale ${shown.timeScale}, resume button ${!!shown.buttons.Resume}`);
  await context.close();
}

async function testTheQualitySetting(browser, base) {
  const context = await browser.newContext({ ...phones['2532x1170'], isMobile: true, hasTouch: true });
  const { page } = await openGame(context, base);
  await page.waitForTimeout(1000);
  await tapButton(page, 'Accept');
  await tapButton(page, 'Settings');
  await page.waitForTimeout(600);
  const seen = [];
  const read = async () => {
    // A few animation frames first, so the frame that took the tap and the one that applies it
    // have run on a busy machine too; then the probe and the canvas in one go (a frame between
    // two reads would change what the second one sees).
    const { p, c } = await page.evaluate(async () => {
      for (let i = 0; i < 3; ++i) await new Promise((r) => requestAnimationFrame(r));
      return { p: JSON.parse(Module.ccall('brawlora_probe', 'string', [], [])), c: document.getElementById('canvas').width };
    });
    seen.push(`${p.quality} ${c}px MSAA ${p.msaa}`);
    return { quality: p.quality, width: c, msaa: p.msaa };
  };
  const auto = await read();
  await page.screenshot({ path: path.join(out, 'settings.png') });
  await tapButton(page, 'Quality');
  await page.waitForTimeout(300);
  const high = await read();
  await tapButton(page, 'Quality');
  await page.waitForTimeout(300);
  const low = await read();
  await tapButton(page, 'Quality');
  const back = await read();
  check(auto.quality === 'AUTO' && auto.width === 1688 && auto.msaa === 0 && high.quality === 'HIGH' && high.width === 2532 &&
    high.msaa === 4 && low.quality === 'LOW' && low.width === 844 && low.msaa === 0 && back.quality === 'AUTO',
  'settings show "quality: auto / high / low" and each sets the render scale and MSAA', seen.join('; '));
  await context.close();
}

async function testOfflineSecondVisit(browser, base) {
  const context = await newLightPhone(browser);
  const { page } = await openGame(context, base);
  const cached = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    for (let i = 0; i < 100 && !navigator.serviceWorker.controller; i++) await new Promise((r) => setTimeout(r, 100));
    const keys = await caches.keys();
    const cache = await caches.open(keys.find((k) => k.startsWith('brawlora-')));
    return { keys, files: (await cache.keys()).length, controlled: !!navigator.serviceWorker.controller };
  });
  await context.setOffline(true);
  await page.reload();
  const started = await page.waitForFunction(() => window.brawlora && window.brawlora.firstFrame, null, { timeout: 60000 })
    .then(() => true, () => false);
  check(cached.files >= 9 && started, 'with the network gone, a second visit starts from the service worker\'s cache',
    `cache ${cached.keys.join(',')} with ${cached.files} files`);
  await context.close();
}

// The reward kept when the tab is closed 50 ms after it appears (runs matches, a few at once).
async function testATabClosedRightAfterTheRewardKeepsIt(browser, base) {
  const runs = parseInt(option('--runs', '2'), 10);
  const together = parseInt(option('--together', '4'), 10);
  const results = [];
  const one = async (run) => {
    const context = await newLightPhone(browser);
    // The page tells at once (a binding, no polling) when the coins change: checked every
    // animation frame, after the game's own frame.
    let seen = null, resolveSeen;
    const rewarded = new Promise((resolve) => { resolveSeen = resolve; });
    await context.exposeBinding('brawloraRewardSeen', (source, coins) => {
      if (!seen) { seen = { at: Date.now(), coins }; resolveSeen(); }
    });
    const seed = option('--seed', '') ? parseInt(option('--seed', ''), 10) : 2 + run; // --seed N: the same match each run
    const { page } = await openGame(context, base, `?mode=two-player&computer=1&seed=${seed}`);
    const start = await probe(page);
    await page.evaluate((coins) => {
      const look = () => {
        const now = JSON.parse(Module.ccall('brawlora_probe', 'string', [], [])).coins;
        if (now !== coins) window.brawloraRewardSeen(now); else requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    }, start.coins);
    await Promise.race([rewarded, new Promise((r) => setTimeout(r, 240000))]);
    if (seen) await new Promise((r) => setTimeout(r, Math.max(0, 50 - (Date.now() - seen.at))));
    const closedAfter = seen ? Date.now() - seen.at : NaN;
    await page.close();
    const { page: again } = await openGame(context, base);
    const kept = (await probe(again)).coins;
    results.push({ run, before: start.coins, reward: seen ? seen.coins : undefined, kept, closedAfter });
    await context.close();
  };
  for (let i = 0; i < runs; i += together) {
    await Promise.all(Array.from({ length: Math.min(together, runs - i) }, (_, k) => one(i + k)));
  }
  const kept = results.filter((r) => r.reward !== undefined && r.reward > r.before && r.kept === r.reward).length;
  const delays = results.map((r) => r.closedAfter).filter((d) => !Number.isNaN(d));
  check(kept === runs, `a tab closed 50 ms after the reward appears keeps it: ${kept} of ${runs}`,
    `closed ${Math.min(...delays)}-${Math.max(...delays)} ms after; ${results.map((r) => `${r.before}->${r.reward} kept ${r.kept}`).join(', ')}`);
}

// Physics steps per second of 2 and 50 running fighters, in the page and (with --native PATH to
// brawlora-step-rate) natively, in turns so both see the same machine load; prints the medians.
async function testStepRate(browser, base) {
  const native = option('--native', '');
  const rounds = parseInt(option('--rounds', '3'), 10);
  const seconds = option('--seconds', '5');
  const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
  const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
  for (const fighters of [2, 50]) {
    const web = [], host = [];
    for (let round = 0; round < rounds; round++) {
      const page = await context.newPage();
      await page.goto(`${base}/index.html?steprate=${fighters}&seconds=${seconds}`);
      await page.waitForFunction(() => window.brawlora && window.brawlora.stepRate, null, { timeout: 120000 });
      web.push((await page.evaluate(() => window.brawlora.stepRate)).stepsPerSecond);
      await page.close();
      if (native) {
        const line = execFileSync(native, [String(fighters), '--seconds', seconds], { encoding: 'utf8' });
        host.push(JSON.parse(line.trim()).stepsPerSecond);
      }
    }
    const summary = { fighters, browser: median(web), browserRuns: web };
    if (native) Object.assign(summary, { native: median(host), nativeRuns: host, ratio: +(median(web) / median(host)).toFixed(3) });
    console.log(`stepRate ${JSON.stringify(summary)}`);
  }
  await context.close();
}

// Seeded headless matches in the page and (with --native PATH to brawlora) natively, side by side.
async function compareSeededMatches(browser, base) {
  const native = option('--native', '');
  const mode = option('--mode', 'two-player');
  const seeds = option('--seeds', '1,2,3').split(',');
  const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
  for (const seed of seeds) {
    const page = await context.newPage();
    await page.goto(`${base}/index.html?headless=1&mode=${mode}&seed=${seed}`);
    await page.waitForFunction(() => window.brawlora && window.brawlora.headlessMatch, null, { timeout: 280000 });
    console.log(`browser seed ${seed}: ${JSON.stringify(await page.evaluate(() => window.brawlora.headlessMatch))}`);
    await page.close();
    if (native) {
      const data = fs.mkdtempSync(path.join(require('os').tmpdir(), 'brawlora-seeded-'));
      const line = execFileSync(native, ['--headless', '--mode', mode, '--seed', seed, '--data-dir', data], { encoding: 'utf8' });
      console.log(`native  seed ${seed}: ${line.trim()}`);
      fs.rmSync(data, { recursive: true, force: true });
    }
  }
  await context.close();
}

// A crowd piling into one island too large to solve whole (the physics splits it) ends in the
// state the native build reaches (its brawlora-step-rate beside --native PATH), after as many
// split steps.
async function testACrowdSplitsItsIslandAsTheNativeBuildDoes(browser, base) {
  const native = option('--native', '');
  const stepRate = native ? path.join(path.dirname(native), 'brawlora-step-rate') : '';
  if (!stepRate || !fs.existsSync(stepRate)) {
    console.log('crowd: no brawlora-step-rate beside --native, nothing to compare');
    return;
  }
  const [fighters, frames] = ['12', '300'];
  const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
  const page = await context.newPage();
  await page.goto(`${base}/index.html?crowd=${fighters}&frames=${frames}`);
  await page.waitForFunction(() => window.brawlora && (window.brawlora.crowd || window.brawlora.error), null, { timeout: 120000 });
  const web = await page.evaluate(() => window.brawlora.crowd || window.brawlora.error);
  await page.close();
  await context.close();
  const host = JSON.parse(execFileSync(stepRate, ['--crowd', fighters, '--frames', frames], { encoding: 'utf8' }).trim());
  check(web.split_steps > 0 && web.split_steps === host.split_steps && web.state_hash === host.state_hash,
    `${fighters} fighters piling up: the page splits the island as often and ends in the native state`,
    `${JSON.stringify(web)} vs ${JSON.stringify(host)}`);
}

// The checkpoint hashes and the end hash of a replay file (docs/replay-format.md), as hex.
function replayHashes(bytes) {
  const b = Buffer.from(bytes);
  let at = 8 + 2 + 4 + 4 + 3;
  at += 1 + b[at];                  // map
  at += 1 + 2 * b[at];              // weapon pool
  const seats = b[at];
  at += 1 + 7 * seats;
  at += 4 + 2;                      // frames, interval
  for (let seat = 0; seat < seats; ++seat) {
    const runs = b.readUInt32LE(at);
    at += 4;
    for (let i = 0; i < runs; ++i) {
      while (b[at] & 0x80) ++at;    // the run's length
      at += 1 + 3;
    }
  }
  const count = b.readUInt32LE(at);
  at += 4;
  const hex = (offset) => b.readBigUInt64LE(offset).toString(16).padStart(16, '0');
  const checkpoints = [];
  for (let i = 0; i < count; ++i) checkpoints.push(hex(at + 8 * i));
  return { checkpoints, end: hex(at + 8 * count) };
}

// A file the page wrote, from its memory file system.
async function pageFile(page, file) {
  const text = await page.evaluate((f) => window.Module.ccall('brawlora_file_hex', 'string', ['string'], [f]), file);
  return Buffer.from(text, 'hex');
}

// The same seeded matches in the page and natively (--native PATH to brawlora) must pass through
// the same states: every checkpoint hash of the replays the two wrote and the end state hash are
// the same (the browser and the desktop compute the same matches bit for bit: replays and online
// play rest on it). Then a replay the desktop recorded (--replay FILE, a window match driven by
// keys; else the first seeded one) plays in the page to the recorded end. Without --native the
// test says it cannot compare and passes nothing.
async function testSeededMatchesEndAsTheNativeBuildDoes(browser, base) {
  const native = option('--native', '');
  if (!native) {
    console.log('seeded matches: no --native build given, nothing to compare');
    return;
  }
  const seconds = option('--hash-seconds', '40');
  const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
  let firstNativeReplay = null;
  for (const mode of ['one-player', 'survival']) {
    for (const seed of option('--hash-seeds', '1,2,3,4,5').split(',')) {
      const page = await context.newPage();
      await page.goto(`${base}/index.html?headless=1&mode=${mode}&seed=${seed}&seconds=${seconds}`);
      await page.waitForFunction(() => window.brawlora && window.brawlora.headlessMatch, null, { timeout: 280000 });
      const web = await page.evaluate(() => window.brawlora.headlessMatch);
      const webLine = typeof web === 'string' ? JSON.parse(web) : web;
      const webReplay = webLine.replay ? await pageFile(page, webLine.replay) : Buffer.alloc(0);
      await page.close();
      const data = fs.mkdtempSync(path.join(require('os').tmpdir(), 'brawlora-seeded-'));
      let line = '';
      try {
        line = execFileSync(native, ['--headless', '--mode', mode, '--seed', seed, '--seconds', seconds, '--data-dir', data],
          { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
      } catch (e) {
        line = e.stdout || ''; // a run whose record was not saved exits 1 after its line
      }
      const host = JSON.parse(line.trim().split('\n').pop());
      const hostReplay = host.replay ? fs.readFileSync(host.replay) : Buffer.alloc(0);
      if (!firstNativeReplay && hostReplay.length) firstNativeReplay = hostReplay;
      fs.rmSync(data, { recursive: true, force: true });
      check(webLine.state_hash && webLine.state_hash === host.state_hash,
        `${mode} seed ${seed}: the browser's match ends in the native state hash`, `${webLine.state_hash} vs ${host.state_hash}`);
      if (!webReplay.length || !hostReplay.length) {
        check(false, `${mode} seed ${seed}: both builds wrote a replay`, `${webReplay.length} and ${hostReplay.length} bytes`);
        continue;
      }
      const a = replayHashes(webReplay), b = replayHashes(hostReplay);
      const first = a.checkpoints.findIndex((h, i) => h !== b.checkpoints[i]);
      check(a.checkpoints.length === b.checkpoints.length && first < 0 && a.end === b.end,
        `${mode} seed ${seed}: all ${b.checkpoints.length} checkpoint hashes and the end hash agree`,
        first >= 0 ? `first differs at checkpoint ${first} (after frame ${(first + 1) * 60 - 1}): ${a.checkpoints[first]} vs ${b.checkpoints[first]}`
                   : `${a.checkpoints.length} vs ${b.checkpoints.length} checkpoints, end ${a.end} vs ${b.end}`);
    }
  }
  const replayFile = option('--replay', '');
  const recorded = replayFile ? fs.readFileSync(replayFile) : firstNativeReplay;
  if (recorded) {
    const page = await context.newPage();
    await page.goto(`${base}/index.html?headless=1&mode=one-player&seed=1&seconds=0`);
    await page.waitForFunction(() => window.brawlora && window.brawlora.headlessMatch, null, { timeout: 280000 });
    const played = JSON.parse(await page.evaluate((hex) => {
      window.Module.FS.writeFile('/tmp/desktop.brawlreplay', Uint8Array.from(hex.match(/../g).map((h) => parseInt(h, 16))));
      return window.Module.ccall('brawlora_play_replay', 'string', ['string'], ['/tmp/desktop.brawlreplay']);
    }, recorded.toString('hex')));
    await page.close();
    const hashes = replayHashes(recorded);
    check(played.replay_check === 'same', `a replay the desktop recorded${replayFile ? ' (' + replayFile + ')' : ''} plays in the browser to its recorded end`,
      `${JSON.stringify(played.first_difference || played.error || '')}; recorded end ${hashes.end}, played ${played.state_hash}`);
  }
  await context.close();
}

// A replay file dropped on the page plays in the replay viewer (its controls on screen, the match
// playing under them); the menu offers OPEN REPLAY, and a file that is not a replay is refused
// with the reason, the menu playing on.
async function testADroppedReplayPlaysInTheViewer(browser, base) {
  const native = option('--native', '');
  const replayFile = option('--replay', '');
  let bytes = replayFile ? fs.readFileSync(replayFile) : null;
  if (!bytes && native) {
    const data = fs.mkdtempSync(path.join(require('os').tmpdir(), 'brawlora-drop-'));
    try {
      const line = JSON.parse(execFileSync(native, ['--headless', '--mode', 'one-player', '--seed', '2', '--seconds', '20', '--data-dir', data],
        { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim().split('\n').pop());
      bytes = fs.readFileSync(line.replay);
    } finally {
      fs.rmSync(data, { recursive: true, force: true });
    }
  }
  if (!bytes) {
    console.log('dropped replay: no --native build or --replay file, nothing to drop');
    return;
  }
  const context = await newPhone(browser, '2340x1080');
  const { page } = await openGame(context, base);
  await page.waitForTimeout(800);
  await tapButton(page, 'Accept');
  await page.waitForTimeout(800);
  check(Boolean((await probe(page)).buttons.OpenReplay), 'the menu offers OPEN REPLAY');
  const drop = (hex, name) => page.evaluate(([h, n]) => {
    const data = Uint8Array.from((h.match(/../g) || []).map((x) => parseInt(x, 16)));
    const transfer = new DataTransfer();
    transfer.items.add(new File([data], n));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [hex, name]);
  await drop(Buffer.from('not a replay at all').toString('hex'), 'notes.txt');
  await page.waitForTimeout(600);
  const refused = await page.evaluate(() => window.brawlora.replayOpened);
  check(refused && /not a Brawlora replay/.test(refused.error || ''), 'a dropped file that is not a replay is refused with the reason',
    JSON.stringify(refused));
  await drop(bytes.toString('hex'), 'match.brawlreplay');
  await page.waitForTimeout(2500);
  const shown = await probe(page);
  const file = path.join(out, 'replay-viewer-2340x1080.png');
  await page.screenshot({ path: file });
  check(shown.buttons.Scrub !== undefined || (shown.buttons.Pause && shown.buttons.KnockOut && shown.buttons.Close),
    'the dropped replay plays in the viewer with its controls', `buttons ${Object.keys(shown.buttons || {}).join(', ')}; screenshot ${file}`);
  check(shown.fighters.length === 0 || shown.time > 1, 'the viewer runs', `time ${shown.time}`);
  await context.close();
}

// The screens a phone player sees, at both phone sizes (device pixel ratio 3, touch): the menu, the
// customization screen, a match, and the pause panel after the phone was upright.
async function takePhoneScreenshots(browser, base) {
  for (const size of ['2340x1080', '2532x1170']) {
    const { viewport } = phones[size];
    const context = await newPhone(browser, size);
    const { page } = await openGame(context, base);
    await page.waitForTimeout(1000);
    await tapButton(page, 'Accept');
    await page.waitForTimeout(1200);
    const shot = async (name) => {
      const file = path.join(out, `${name}-${viewport.width}x${viewport.height}.png`);
      await page.screenshot({ path: file });
      console.log(`screenshot ${file}: buttons ${Object.keys((await probe(page)).buttons || {}).join(', ')}`);
    };
    await shot('menu');
    // The panels over the menu, each closed again by its close button.
    const named = async (pattern) => Object.keys((await probe(page)).buttons || {}).find((n) => pattern.test(n));
    for (const [name, pattern] of [['settings', /setting/i], ['shop', /shop/i]]) {
      const opener = await named(pattern);
      if (!opener) continue;
      await tapButton(page, opener);
      await page.waitForTimeout(1200);
      await shot(name);
      const close = await named(/close|✕|back|done/i);
      if (close) await tapButton(page, close);
      await page.waitForTimeout(800);
    }
    const modes = Object.keys((await probe(page)).buttons).filter((n) => /player/i.test(n));
    await tapButton(page, modes.find((n) => /two/i.test(n)) || modes[0]);
    await page.waitForTimeout(1500);
    await shot('customization');
    const play = Object.keys((await probe(page)).buttons).find((n) => /play|start|fight/i.test(n));
    if (play) await tapButton(page, play);
    await page.waitForTimeout(3000);
    await shot('match');
    await page.setViewportSize({ width: viewport.height, height: viewport.width });
    await page.waitForTimeout(1000);
    await shot('portrait');
    await page.setViewportSize(viewport);
    await page.waitForTimeout(1500);
    await shot('pause-after-portrait');
    await context.close();
  }
}

// Time to the first frame over a 10 Mbit/s link with 40 ms latency, a fresh visitor each run, with
// the files sent as they are, gzip- and brotli-compressed.
async function measureFirstFrame(browser) {
  const runs = parseInt(option('--runs', '3'), 10);
  for (const encodings of [[], ['gzip'], ['br']]) {
    const server = await serve(encodings);
    const base = `http://127.0.0.1:${server.address().port}`;
    const times = [];
    let sent;
    for (let run = 0; run < runs; run++) {
      const context = await newLightPhone(browser);
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 });
      sent = {};
      const run_ = sent;
      cdp.on('Network.responseReceived', (e) => {
        const h = Object.fromEntries(Object.entries(e.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
        run_[e.response.url.split('/').pop()] = h['content-encoding'] || 'none';
      });
      await page.goto(`${base}/index.html`);
      await page.waitForFunction(() => window.brawlora && window.brawlora.firstFrame, null, { timeout: 120000, polling: 20 });
      times.push(Math.round(await page.evaluate(() => window.brawlora.firstFrameMs)));
      await page.waitForTimeout(300);
      await context.close();
    }
    console.log(`firstFrame ${encodings[0] || 'uncompressed'}: ${times.join(', ')} ms (median ${[...times].sort((a, b) => a - b)[Math.floor(runs / 2)]}); ` +
      `wasm sent as ${sent['brawlora.wasm']}`);
    server.close();
  }
}

// --- the online duel ------------------------------------------------------------------------
// A local relay (--relay PATH to brawlora-relay) on a port of its own; resolves with its address.
async function startRelay(program) {
  const { spawn } = require('child_process');
  const net = require('net');
  const port = await new Promise((resolve) => {
    const s = net.createServer().listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
  const relay = spawn(program, ['--port', String(port), '--bind', '127.0.0.1'], { stdio: ['ignore', 'ignore', 'pipe'] });
  let said = '';
  await new Promise((resolve) => {
    relay.stderr.on('data', (d) => { said += d; if (/listening/.test(said)) resolve(); });
    relay.on('exit', resolve);
    setTimeout(resolve, 10000);
  });
  return { relay, url: `ws://127.0.0.1:${port}/` };
}

// One side of the duel from the native build, headless: resolves with its last line (the match's).
function nativeDuelist(program, args) {
  const { spawn } = require('child_process');
  const dir = fs.mkdtempSync(path.join(require('os').tmpdir(), 'brawlora-online-'));
  const child = spawn(program, ['--headless', ...args, '--data-dir', dir], { stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  let rest = '';
  child.stdout.on('data', (d) => {
    rest += d;
    const parts = rest.split('\n');
    rest = parts.pop();
    for (const l of parts) if (l.startsWith('{')) lines.push(JSON.parse(l));
  });
  const done = new Promise((resolve) => child.on('exit', (code) => {
    fs.rmSync(dir, { recursive: true, force: true });
    resolve({ code, line: lines.find((l) => 'state_hash' in l) || lines[lines.length - 1] || {} });
  }));
  const room = () => lines.find((l) => l.room);
  return { child, done, room };
}

const awaitEvent = (page, kind, timeout) =>
  page.waitForFunction((k) => window.brawlora && window.brawlora[k], kind, { timeout, polling: 200 }).then(
    () => page.evaluate((k) => window.brawlora[k], kind), () => null);
// Waits until the probe's online duel has `key` at `value`.
const awaitOnline = (page, key, value, timeout) =>
  page.waitForFunction(([k, v]) => { const o = JSON.parse(Module.ccall('brawlora_probe', 'string', [], [])).online; return o && o[k] === v; },
    [key, value], { timeout, polling: 200 }).then(() => true, () => false);

// The page's online duel on a phone against the native headless client through a local relay:
// the page creates a room from the menu's ONLINE panel, cancels it, creates another whose link
// it copies, the native side joins, and both end a short match with the same state hash; then
// the native side creates and the page, opened on the room's link, joins straight away. A relay
// address that is none is said and the page's own relay used instead.
async function testAnOnlineDuelWithTheNativeClientEndsAlike(browser, base) {
  const relayProgram = option('--relay', ''), native = option('--native', '');
  if (!relayProgram || !native) {
    console.log('online duel: needs --relay PATH (brawlora-relay) and --native PATH (brawlora); not run');
    return;
  }
  const { relay, url } = await startRelay(relayProgram);
  const seconds = 5; // a short match on both sides (a match ends at the same time limit on each)
  const shots = path.join(out, 'online');
  fs.mkdirSync(shots, { recursive: true });
  const shot = (page, name) => page.screenshot({ path: path.join(shots, `${name}.png`) });
  try {
    const context = await newPhone(browser, '2340x1080');
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: base });
    const { page, messages } = await openGame(context, base, `?seconds=${seconds}&relay=${encodeURIComponent(url)}`);
    await page.waitForTimeout(800);
    await tapButton(page, 'Accept');
    await page.waitForTimeout(800);
    const opened = await tapButton(page, 'Online');
    await page.waitForTimeout(600);
    await shot(page, 'online-panel');
    const panel = await probe(page);
    check(opened && panel.buttons.Create && panel.buttons.JoinRoom, 'the menu\'s ONLINE panel offers CREATE ROOM and JOIN ROOM in the page',
      Object.keys(panel.buttons).join(', '));

    // CANCEL leaves the room and goes back to the menu.
    await tapButton(page, 'Create');
    const first = await awaitEvent(page, 'onlineRoom', 15000);
    const waiting = await probe(page);
    check(first && /^[A-Z0-9]{6}$/.test(first.room) && waiting.buttons.Cancel && waiting.buttons.Share,
      'CREATE ROOM makes a room on the page\'s relay; its screen shows the code with CANCEL and COPY/SHARE',
      `${JSON.stringify(first)}; buttons ${Object.keys(waiting.buttons).join(', ')}`);
    await tapButton(page, 'Cancel');
    await page.waitForTimeout(1000);
    const cancelled = await probe(page);
    const over = await page.evaluate(() => window.brawlora.onlineOver);
    check(over && over.outcome === 'left' && cancelled.buttons.Online && cancelled.state === 0,
      'CANCEL leaves the room with a goodbye and the main menu is back', JSON.stringify(over));

    // A room whose link goes on through the clipboard; the native side joins it.
    await page.evaluate(() => { delete window.brawlora.onlineRoom; });
    await tapButton(page, 'Online');
    await page.waitForTimeout(500);
    await tapButton(page, 'Create');
    const room = await awaitEvent(page, 'onlineRoom', 15000);
    await page.waitForTimeout(300);
    await shot(page, 'online-waiting');
    await tapButton(page, 'Share');
    const link = await awaitEvent(page, 'roomLink', 5000);
    const copied = await page.evaluate(() => navigator.clipboard.readText().catch((e) => `(${e.message})`));
    const expected = `${base}/index.html?room=${room && room.room}&relay=${encodeURIComponent(url)}`;
    check(link && link.link === expected && (link.via === 'share' || copied === expected),
      'COPY/SHARE passes on the page\'s link to the room, with its relay', `${JSON.stringify(link)}; clipboard ${copied}`);
    const joiner = nativeDuelist(native, ['--online', url, '--join', room ? room.room : 'NONE00', '--seconds', String(seconds)]);
    const playing = await awaitOnline(page, 'stage', 'match', 20000);
    await page.waitForTimeout(2500);
    await shot(page, 'online-match');
    const inMatch = await probe(page);
    const pageEnd = await awaitEvent(page, 'onlineEnd', 60000);
    const nativeEnd = await joiner.done;
    check(playing && inMatch.fighters.length === 2 && pageEnd && pageEnd.online === 'finished' && nativeEnd.line.online === 'finished' &&
      pageEnd.state_hash && pageEnd.state_hash === nativeEnd.line.state_hash,
      'the page (creating) and the native client (joining) play a whole match and end with the same state',
      `page ${JSON.stringify(pageEnd)}; native ${nativeEnd.line.state_hash} ${nativeEnd.line.online}`);
    check(inMatch.sticks.length === 1, 'the match shows this side\'s touch stick only', `${inMatch.sticks.length} sticks`);
    await page.waitForTimeout(1000);
    await shot(page, 'online-end');
    const ended = await probe(page);
    await tapButton(page, 'DuelMenu');
    await page.waitForTimeout(1000);
    const after = await probe(page);
    check(ended.buttons.DuelMenu && after.buttons.Online && after.state === 0, 'the end of the match offers MAIN MENU, which leads back to the menus',
      Object.keys(ended.buttons).join(', '));
    await page.close();

    // The native side creates; the page opened on the link joins at once.
    const creator = nativeDuelist(native, ['--online', url, '--create', '--seconds', String(seconds)]);
    for (let i = 0; i < 100 && !creator.room(); i++) await new Promise((r) => setTimeout(r, 100));
    const code = creator.room() ? creator.room().room : '';
    const { page: joining } = await openGame(context, base, `?seconds=${seconds}&room=${code}&relay=${encodeURIComponent(url)}`);
    await awaitOnline(joining, 'stage', 'match', 20000);
    await joining.waitForTimeout(1500);
    await shot(joining, 'online-joined-match');
    const joinedEnd = await awaitEvent(joining, 'onlineEnd', 60000);
    const createdEnd = await creator.done;
    check(code && joinedEnd && joinedEnd.online === 'finished' && joinedEnd.state_hash === createdEnd.line.state_hash,
      '?room=CODE opens the page straight into joining the room: the same end as the native creator',
      `room ${code}; page ${JSON.stringify(joinedEnd)}; native ${createdEnd.line.state_hash} ${createdEnd.line.online}`);
    await joining.close();

    // A relay option that is no ws:// address is said, and the page's own relay is used.
    const { page: bad } = await openGame(context, base, '?relay=http://example.invalid/');
    const notice = await bad.evaluate(() => document.getElementById('notice').textContent);
    const badRelay = (await probe(bad)).relay;
    check(/relay= takes a ws:\/\/ or wss:\/\/ address/.test(notice) && badRelay === 'ws://127.0.0.1:8018/',
      'a ?relay= that is no ws:// or wss:// address is said on the page and the page\'s own relay is used', `"${notice}"; relay ${badRelay}`);
    await bad.close();

    // A code no room has: the page says why and offers the way back to the menu.
    const { page: lost } = await openGame(context, base, `?room=ZZZZ99&relay=${encodeURIComponent(url)}`);
    const refusedAt = await awaitOnline(lost, 'outcome', 'refused', 15000);
    await lost.waitForTimeout(500);
    await shot(lost, 'online-refused');
    const refused = await probe(lost);
    const back = await tapButton(lost, 'DuelMenu');
    await lost.waitForTimeout(800);
    const menu = await probe(lost);
    check(refusedAt && refused.buttons.DuelMenu && back && menu.buttons && (menu.buttons.Online || menu.buttons.Accept || menu.buttons.JoinRoom || menu.buttons.Join),
      'joining a code no room has says why, and MAIN MENU leads back to the menus', JSON.stringify(refused.online) + ' then ' + JSON.stringify(menu.buttons));
    await lost.close();
    const errors = messages.filter((m) => /page error/.test(m));
    check(errors.length === 0, 'no page errors during the online duels', errors.join(' | '));
    await context.close();
  } finally {
    relay.kill();
  }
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
    } else if (args.includes('--shots')) {
      await takePhoneScreenshots(browser, base);
    } else if (args.includes('--firstframe')) {
      await measureFirstFrame(browser);
    } else if (args.includes('--seeded')) {
      await compareSeededMatches(browser, base);
    } else {
      const tests = { testFirstFrameAndScreenshots, testABrowserWithoutWebGL2IsToldSo, testTouchesMoveBothFighters, testAudioWakesOnTouchAndHiddenPagePauses,
        testKeyboardAndGamepadsRunTheFighters, testAMatchEndsAndItsRewardSurvivesAReload, testDownloadsRetryOrSayWhy,
        testGameLogLevelsReachTheConsoleLevels, testTheFirstTapAsksForFullscreenAndLandscape, testTheCanvasKeepsOutOfTheSafeArea,
        testStorageBlockedIsSaidAndConsentAskedOncePerSession, testConsentAsksTheBrowserToKeepTheStorage,
        testPortraitOrAHiddenPagePausesTheMatch, testTheQualitySetting, testOfflineSecondVisit, testATabClosedRightAfterTheRewardKeepsIt,
        testSeededMatchesEndAsTheNativeBuildDoes, testACrowdSplitsItsIslandAsTheNativeBuildDoes, testADroppedReplayPlaysInTheViewer, testASecondTabSavesNothingAndNoCoinIsLost, testQueryValuesOutOfBoundsAreRefused,
        testThePageRunsUnderAPolicyWithoutEval, testAnOnlineDuelWithTheNativeClientEndsAlike };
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
