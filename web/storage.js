// Runs inside brawlora.js before the game (emscripten --pre-js).
//
// The user data folder /brawlora (settings and saves) is emscripten's IDBFS: files in memory,
// copied to the IndexedDB database "/brawlora" (IDBFS's own layout, so earlier progress loads).
// It is loaded before main() runs. Every completed atomic write (engine::WriteFileAtomic, after
// its rename) calls Module.brawloraPersist(path), which puts that file (and its folders) into
// IndexedDB in one transaction started and committed at once, in the same task as the write: the
// save is on its way to disk before the frame that shows its result is drawn. As a transaction
// takes a few trips between threads to complete (on a busy phone, a second or more), the file is
// also put in a journal in localStorage, whose writes the browser takes over at once: a tab closed
// a moment after the save keeps it, and the next start puts a journalled file newer than the
// database's copy back in place (and into the database); a completed transaction clears its entry. A full comparison of the folder with the database (what IDBFS's syncfs
// does: it also drops removed files) follows a second after the last write, and whenever the page
// is hidden or closed (visibilitychange to hidden, pagehide).
//
// Without IndexedDB (blocked cookies and site data, some private windows) the game plays on with
// its progress in the tab's session storage (until the tab closes) or, without that too, in memory:
// Module.brawloraStorage tells the page (state "kept", "tab" or "memory", and why), which says so on
// the menu. Once the player has accepted the consent screen, the page asks the browser
// to keep the site's storage (navigator.storage.persist(), see Module.brawloraConsentGiven).
//
// One writer per data folder: the folder's Web Lock is asked for before the database is read; a
// tab that finds it held by another tab of the site reads the progress and stores nothing (the
// game says on its menu that it is open elsewhere).
//
// Browsers keep audio silent until the player touches the page: the first touch, click or key
// resumes OpenAL's audio contexts.

Module['brawloraStorage'] = { kept: false, state: 'loading', reason: '', claim: 'unclaimed' };

(function () {
  var dir = '/brawlora';
  var storeName = 'FILE_DATA';
  var status = Module['brawloraStorage'];
  var database = null;
  var pending = 0;      // transactions started and not yet complete
  var tidyTimer = 0;

  function describe(error) {
    if (!error) return 'no reason given';
    if (error.name && error.message) return error.name + ': ' + error.message;
    return String(error.message || error.name || error);
  }
  // Without IndexedDB, the tab's session storage (where the browser offers that) keeps the folder
  // until the tab closes: a reload then still knows the consent and the progress.
  var session = null;
  var sessionKey = 'brawlora-files';
  // A Web Storage area that takes a write here (a blocked or full one may throw), or null.
  function usableStorage(area, probeKey) {
    try {
      var s = window[area];
      s.setItem(probeKey, '1');
      s.removeItem(probeKey);
      return s;
    } catch (e) {
      return null;
    }
  }
  function sessionStore() { return usableStorage('sessionStorage', sessionKey + '-probe'); }
  function toBase64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }
  function fromBase64(text) {
    var raw = atob(text), bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }
  function saveToSession() {
    if (!session) return;
    var files = {};
    IDBFS.getLocalSet(FS.lookupPath(dir).node.mount, function (err, local) {
      if (err) return;
      Object.keys(local.entries).sort().forEach(function (p) {
        var entry = entryOf(p);
        if (entry) files[p] = FS.isDir(entry.mode) ? { dir: true } : { data: toBase64(entry.contents) };
      });
    });
    try {
      session.setItem(sessionKey, JSON.stringify(files));
    } catch (e) {
      console.warn('Brawlora: the progress could not be kept for this tab (' + describe(e) + ')');
    }
  }
  function loadFromSession() {
    var files = {};
    try { files = JSON.parse(session.getItem(sessionKey) || '{}'); } catch (e) { return; }
    Object.keys(files).sort().forEach(function (p) {
      try {
        if (files[p].dir) FS.mkdirTree(p);
        else FS.writeFile(p, fromBase64(files[p].data));
      } catch (e) { /* a damaged entry is left out */ }
    });
  }
  function unavailable(reason) {
    database = null;
    session = sessionStore();
    status.kept = false;
    status.state = session ? 'tab' : 'memory';
    status.reason = reason;
    if (session) loadFromSession();
    console.warn('Brawlora: progress is kept ' + (session ? 'until this tab closes' : 'in memory only') +
                 ', as this browser offers no lasting storage (' + reason + ')');
    if (Module['brawloraStorageChanged']) Module['brawloraStorageChanged'](status);
  }

  // Opens IDBFS's database as IDBFS would (same name, version and layout) and hands it to IDBFS.
  function open(done) {
    var settled = false;
    function finish(error) {
      if (settled) return;
      settled = true;
      done(error);
    }
    // A browser that never answers (seen with storage turned off) is not waited for long.
    var timer = setTimeout(function () { finish(new Error('IndexedDB did not answer')); }, 8000);
    var request;
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('IndexedDB is not offered');
      request = indexedDB.open(dir, IDBFS.DB_VERSION);
    } catch (e) {
      clearTimeout(timer);
      return finish(e);
    }
    request.onupgradeneeded = function (e) {
      var db = e.target.result, transaction = e.target.transaction;
      var files = db.objectStoreNames.contains(storeName) ? transaction.objectStore(storeName) : db.createObjectStore(storeName);
      if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', { unique: false });
    };
    request.onsuccess = function () {
      clearTimeout(timer);
      var db = request.result;
      db.onversionchange = function () { db.close(); };
      IDBFS.dbs[dir] = db;
      database = db;
      finish(null);
    };
    request.onerror = function (e) {
      clearTimeout(timer);
      e.preventDefault();
      finish(request.error);
    };
    request.onblocked = function () { /* another tab holds an older version: wait for it */ };
  }

  // One writer per data folder: the tab that holds the folder's Web Lock (for as long as it is
  // open) writes it; any other tab reads the progress at start and stores nothing, and the game
  // says so on its menu (engine::Paths::ClaimUserDataDir reads status.claim). A free lock is
  // granted at once; a held one is waited for a second, long enough for a reloaded page's old
  // document to let it go. Without Web Locks every tab writes, as before.
  var readOnly = false;
  function claim(done) {
    if (!navigator.locks || !navigator.locks.request || typeof AbortController === 'undefined') {
      status.claim = 'unavailable';
      return done();
    }
    var waiting = new AbortController();
    var timer = setTimeout(function () { waiting.abort(); }, 1000);
    navigator.locks.request('brawlora-data:' + dir, { signal: waiting.signal }, function () {
      clearTimeout(timer);
      status.claim = 'held';
      done();
      return new Promise(function () {}); // held until the page goes
    }).catch(function (e) {
      clearTimeout(timer);
      if (e && e.name === 'AbortError') {
        status.claim = 'elsewhere';
        readOnly = true;
        console.warn('Brawlora: the game is open in another tab; this one saves nothing');
      } else {
        status.claim = 'unavailable';
      }
      done();
    });
  }

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdir(dir);
    FS.mount(IDBFS, {}, dir);
    addRunDependency('brawlora-storage');
    claim(function () { open(function (error) {
      if (error) {
        unavailable(describe(error));
        removeRunDependency('brawlora-storage');
        return;
      }
      FS.syncfs(true, function (err) {
        if (err) {
          // IDBFS hands over `this.error`, often nothing useful: say what is known.
          console.warn('Brawlora: the saved progress could not be read (' + describe(err) + ')');
        }
        status.kept = true;
        status.state = 'kept';
        journalReplay();
        if (Module['brawloraStorageChanged']) Module['brawloraStorageChanged'](status);
        removeRunDependency('brawlora-storage');
      });
    }); });
  });

  // How long each transaction took to complete (the last 20), for the browser test and the curious.
  var times = Module['brawloraStorageTimes'] = [];
  function watch(transaction, what, onComplete) {
    pending++;
    var ended = false, began = performance.now();
    function end(error) {
      if (ended) return;
      ended = true;
      pending--;
      times.push({ what: what, ms: Math.round(performance.now() - began), ok: !error });
      if (times.length > 20) times.shift();
      if (error) console.warn('Brawlora: ' + what + ' could not be stored (' + describe(error) + ')');
    }
    transaction.oncomplete = function () { end(null); if (onComplete) onComplete(); };
    transaction.onerror = function (e) { e.preventDefault(); end(transaction.error || e.target.error); };
    transaction.onabort = function () { end(transaction.error || new Error('the transaction was aborted')); };
  }

  // Each folder from the mount point down to `path`'s own, then `path`.
  function withFolders(path) {
    var paths = [], at = dir;
    path.substring(dir.length + 1).split('/').forEach(function (part) {
      at += '/' + part;
      paths.push(at);
    });
    return paths;
  }

  // The journal: localStorage, "brawlora-journal:PATH" -> {t: mtime, m: mode, d: base64 bytes}.
  var journal = null;
  var journalPrefix = 'brawlora-journal:';
  var kJournalLimit = 256 * 1024; // larger files (none of the saves) go by the database alone
  function journalStore() { return usableStorage('localStorage', journalPrefix + 'probe'); }
  function journalWrite(path, entry) {
    if (!journal || !entry || !entry.contents || entry.contents.length > kJournalLimit) return null;
    var stamp = entry.timestamp.getTime();
    try {
      journal.setItem(journalPrefix + path, JSON.stringify({ t: stamp, m: entry.mode, d: toBase64(entry.contents) }));
      return stamp;
    } catch (e) {
      return null; // full: the database alone
    }
  }
  function journalDone(path, stamp) {
    if (!journal || stamp === null) return;
    try {
      var text = journal.getItem(journalPrefix + path);
      if (text && JSON.parse(text).t === stamp) journal.removeItem(journalPrefix + path);
    } catch (e) { /* left for the next start */ }
  }
  // At start, after the database's files are in place: a journalled file newer than its copy there
  // was saved while its transaction could not finish; it goes back in place and into the database.
  function journalReplay() {
    journal = journalStore();
    if (!journal) return;
    var paths = [];
    for (var i = 0; i < journal.length; i++) {
      var key = journal.key(i);
      if (key && key.indexOf(journalPrefix + dir + '/') === 0) paths.push(key.substring(journalPrefix.length));
    }
    paths.forEach(function (path) {
      try {
        var saved = JSON.parse(journal.getItem(journalPrefix + path));
        var current = null;
        try { current = FS.stat(path).mtime.getTime(); } catch (e) { /* not there */ }
        if (current !== null && current >= saved.t) {
          if (!readOnly) journal.removeItem(journalPrefix + path);
          return;
        }
        FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
        FS.writeFile(path, fromBase64(saved.d));
        FS.utime(path, saved.t, saved.t);
        console.info('Brawlora: ' + path + ' restored from the journal');
        if (!readOnly) Module['brawloraPersist'](path);
      } catch (e) {
        console.warn('Brawlora: the journal entry of ' + path + ' could not be used (' + describe(e) + ')');
      }
    });
  }

  function entryOf(path) {
    var entry = null;
    IDBFS.loadLocalEntry(path, function (err, e) { if (!err) entry = e; }); // answers at once
    return entry;
  }

  // The file just written (and its folders) into IndexedDB, committed at once.
  Module['brawloraPersist'] = function (path) {
    if (readOnly) return;
    if (!database) return saveToSession();
    if (!path || path.indexOf(dir + '/') !== 0) return tidySoon(0);
    try {
      // Relaxed: complete once the browser holds the data (no wait for the disk's flush), which is
      // what a closed tab needs, and the quickest to get there.
      var entries = withFolders(path).map(function (p) { return [p, entryOf(p)]; });
      var stamp = journalWrite(path, entries[entries.length - 1][1]);
      var transaction = database.transaction([storeName], 'readwrite', { durability: 'relaxed' });
      watch(transaction, path, function () { journalDone(path, stamp); });
      var store = transaction.objectStore(storeName);
      entries.forEach(function (e) { if (e[1]) store.put(e[1], e[0]); });
      if (transaction.commit) transaction.commit();
    } catch (e) {
      console.warn('Brawlora: ' + path + ' could not be stored (' + describe(e) + ')');
    }
    tidySoon(1000);
  };

  // The whole folder compared with the database in one transaction: changed files put, removed
  // ones deleted. Transactions on the store run in order, so a write after this one sees it done.
  function tidy() {
    tidyTimer = 0;
    if (!database || readOnly) return;
    try {
      var transaction = database.transaction([storeName], 'readwrite');
      watch(transaction, 'the saved progress');
      var store = transaction.objectStore(storeName);
      var remote = {};
      store.index('timestamp').openKeyCursor().onsuccess = function (event) {
        var cursor = event.target.result;
        if (cursor) {
          remote[cursor.primaryKey] = cursor.key;
          cursor.continue();
          return;
        }
        IDBFS.getLocalSet(FS.lookupPath(dir).node.mount, function (err, local) {
          if (err) return;
          Object.keys(local.entries).sort().forEach(function (p) {
            var stored = remote[p];
            if (stored && stored.getTime() === local.entries[p].timestamp.getTime()) return;
            var entry = entryOf(p);
            if (entry) store.put(entry, p);
          });
          Object.keys(remote).forEach(function (p) { if (!local.entries[p]) store.delete(p); });
          if (transaction.commit) transaction.commit();
        });
      };
    } catch (e) {
      console.warn('Brawlora: the saved progress could not be stored (' + describe(e) + ')');
    }
  }
  function tidySoon(ms) {
    if (tidyTimer) clearTimeout(tidyTimer);
    tidyTimer = setTimeout(tidy, ms);
  }
  function tidyNow() {
    if (tidyTimer) clearTimeout(tidyTimer);
    tidy();
  }

  // True once every write so far is in IndexedDB (or there is no IndexedDB to write to).
  Module['brawloraPersisted'] = function () { return pending === 0 && !tidyTimer; };
  addEventListener('pagehide', tidyNow);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') tidyNow();
  });

  // Once the player has accepted the consent screen (app/web_main.cpp tells), the browser is asked
  // once to keep the site's storage rather than clear it when space runs short.
  var persistenceAsked = false;
  Module['brawloraConsentGiven'] = function () {
    if (persistenceAsked) return;
    persistenceAsked = true;
    if (!status.kept || !navigator.storage || !navigator.storage.persist) return;
    navigator.storage.persisted().then(function (already) {
      return already || navigator.storage.persist();
    }).then(function (granted) {
      status.persistent = !!granted;
      console.info('Brawlora: storage ' + (granted ? 'kept by the browser' : 'may be cleared by the browser when space runs short'));
    }, function () {});
  };

  function resumeAudio() {
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
      var context = AL.contexts[id];
      if (context && context.audioCtx && context.audioCtx.state === 'suspended') context.audioCtx.resume();
    }
  }
  // The audio contexts' states ("suspended", "running"), for the browser test and the curious.
  Module['brawloraAudioStates'] = function () {
    var states = [];
    if (typeof AL !== 'undefined' && AL.contexts)
      for (var id in AL.contexts) if (AL.contexts[id] && AL.contexts[id].audioCtx) states.push(AL.contexts[id].audioCtx.state);
    return states;
  };
  ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    addEventListener(type, resumeAudio, { capture: true, passive: true });
  });
})();
