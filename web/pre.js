// The page's start-up, run before the game's main: where the game finds its files, and the data
// folder (save, preferences, consent answer) kept in the browser's IndexedDB. The folder is read
// back before main starts and written back after every file the game replaces (AtomicFile asks
// for it) and whenever the page is hidden or left.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  ENV['INKSTRIDE_DATA_DIR'] = '/data';
  ENV['INKSTRIDE_CONTENT_DIR'] = '/content';
  ENV['INKSTRIDE_FONT'] = '/font/interface.ttf';
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('data-folder');
  FS.syncfs(true, function (e) {
    if (e) console.warn('inkstride: the saved data could not be read back (' + e + ')');
    removeRunDependency('data-folder');
  });
});

(function () {
  // One write-back at a time; a request during one runs again when it ends, so the last
  // change is always stored.
  var running = false;
  var again = false;
  function sync() {
    if (running) {
      again = true;
      return;
    }
    running = true;
    FS.syncfs(false, function (e) {
      running = false;
      if (e) console.warn('inkstride: the data folder could not be stored (' + e + ')');
      Module['dataFolderStored'] = (Module['dataFolderStored'] || 0) + 1;
      if (again) {
        again = false;
        sync();
      }
    });
  }
  Module['syncDataFolder'] = sync;
  // Whether a write-back is under way or asked for (the browser test waits for it to end).
  Module['dataFolderBusy'] = function () { return running || again; };
  if (typeof window !== 'undefined') window.addEventListener('pagehide', sync);
})();
