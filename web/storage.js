// Runs inside brawlora.js before the game (emscripten --pre-js).
//
// The user data folder /brawlora (settings and saves) lives in IndexedDB through emscripten's
// IDBFS: it is loaded before main() runs, and every completed atomic write (write, rename) asks
// for a copy back to IndexedDB (Module.brawloraPersist, called by engine::WriteFileAtomic), so a
// reload or a closed tab keeps the progress. One copy runs at a time; a request made during a
// copy runs once it ends. The page being hidden or closed asks for one more.
//
// Browsers keep audio silent until the player touches the page: the first touch, click or key
// resumes OpenAL's audio contexts.

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var dir = '/brawlora';
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency('brawlora-storage');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Brawlora: the saved progress could not be read (' + err + ')');
    removeRunDependency('brawlora-storage');
  });
});

(function () {
  var copying = false, again = false;
  Module['brawloraPersist'] = function () {
    if (copying) { again = true; return; }
    copying = true;
    FS.syncfs(false, function (err) {
      copying = false;
      if (err) console.warn('Brawlora: the progress could not be stored (' + err + ')');
      if (again) { again = false; Module['brawloraPersist'](); }
    });
  };
  // True once every write so far is in IndexedDB.
  Module['brawloraPersisted'] = function () { return !copying && !again; };
  addEventListener('pagehide', function () { Module['brawloraPersist'](); });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden' && typeof FS !== 'undefined') Module['brawloraPersist']();
  });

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
