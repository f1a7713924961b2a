// The app's data folder (/data) on the browser's persistent storage: filled
// from IndexedDB before the program starts, and copied back after each durable
// write the program makes (WebStorage.cpp). Copies never overlap: a write made
// while one runs is copied by the next.
Module.velnorStorage = (function () {
  let copying = false;
  let again = false;
  let waiting = [];

  function copy() {
    copying = true;
    FS.syncfs(false, function (error) {
      copying = false;
      if (error) console.error("velnor: cannot keep the data in the browser's storage:", error);
      if (again) {
        again = false;
        copy();
        return;
      }
      const done = waiting;
      waiting = [];
      done.forEach(function (resolve) { resolve(!error); });
    });
  }

  return {
    mount: function () {
      FS.mkdir("/data");
      FS.mount(IDBFS, {}, "/data");
      addRunDependency("velnor-storage");
      FS.syncfs(true, function (error) {
        if (error) console.error("velnor: cannot read the data from the browser's storage:", error);
        removeRunDependency("velnor-storage");
      });
    },
    persist: function () {
      if (copying) again = true;
      else copy();
    },
    // Resolves once every write made so far is in the browser's storage.
    flushed: function () {
      if (!copying) return Promise.resolve(true);
      return new Promise(function (resolve) { waiting.push(resolve); });
    },
  };
})();

Module.preRun = Module.preRun || [];
Module.preRun.push(function () { Module.velnorStorage.mount(); });
