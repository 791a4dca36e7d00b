// The page around the game: its command line from the address's query, the saved progress kept
// in IndexedDB, touch and full screen as a phone expects, the on-screen keyboard for text fields,
// and the service worker for offline play. The game itself is dragstrip.js and dragstrip.wasm.
"use strict";

(function () {
  // Where the game keeps its progress (its default data directory under Emscripten's HOME).
  const DATA_DIR = "/home/web_user/.local/share/dragstrip";
  const SCRIPT_FILE = "/tmp/page-script.txt";

  const notice = document.getElementById("notice");
  function say(text) {
    notice.textContent = text;
    notice.style.display = text ? "block" : "none";
  }

  // ---------------------------------------------------------------- the command line

  // Query parameters the page passes on, each with the form its value must have: a value of any
  // other form is left out (and said on the console) rather than handed to the game.
  const OPTIONS = [
    ["seed", "--seed", /^\d{1,10}$/],
    ["scene", "--scene", /^[A-Za-z0-9]{1,32}$/],
    ["quality", "--quality", /^(Low|Medium|High)$/],
    ["races", "--races", /^\d{1,4}$/],
    ["max-seconds", "--max-seconds", /^\d{1,6}(\.\d+)?$/],
  ];
  const FLAGS = [["autoplay", "--autoplay"], ["verbose", "--verbose"], ["dump-store", "--dump-store", "-"]];

  function commandLine(query) {
    const args = [];
    for (const [name, option, form] of OPTIONS) {
      const value = query.get(name);
      if (value === null) continue;
      if (form.test(value)) args.push(option, value);
      else console.warn(`dragstrip: the query's ${name}=${value} is not of the form ${form}; left out`);
    }
    for (const [name, ...option] of FLAGS)
      if (query.has(name) && query.get(name) !== "0") args.push(...option);
    if (query.has("script")) args.push("--script", SCRIPT_FILE);
    return args;
  }

  const query = new URLSearchParams(location.search);
  // A run the address drives (a seed, a script, the autoplayer) is a test's or a designer's: it
  // plays on a progress of its own, which the page neither loads nor keeps.
  const scripted = query.has("script") || query.has("autoplay");

  // ---------------------------------------------------------------- saved progress

  let persisting = false, persistAgain = false, storeRefused = false;
  let lastPersist = Promise.resolve();

  // Copies the data directory to IndexedDB; a copy asked for while one runs follows it, so the
  // last transaction always gets there. The copy lists the files at once and reads them after
  // IndexedDB answered, while the game goes on: a file gone in between (one written under a
  // temporary name and renamed) makes that copy fail with ENOENT, and the next one lists again.
  const ENOENT = 44;
  function persist() {
    if (storeRefused || scripted) return lastPersist;
    if (persisting) { persistAgain = true; return lastPersist; }
    persisting = true;
    lastPersist = new Promise((resolve) => {
      Module.FS.syncfs(false, (error) => {
        persisting = false;
        if (error && error.errno === ENOENT) persistAgain = true;
        else if (error) refuse(error);
        if (persistAgain) { persistAgain = false; persist().then(resolve); }
        else resolve();
      });
    });
    return lastPersist;
  }

  function refuse(error) {
    if (storeRefused) return;
    storeRefused = true;
    console.error("dragstrip: the browser refuses to keep the progress:", error);
    say("This browser does not let the game save (private browsing, or no room): " +
        "you can play, but your progress ends with the page.");
  }

  // The file system comes from IndexedDB before the game starts; the game waits for it. One tab
  // at a time keeps the progress (as one copy of the desktop game writes its file): a second tab
  // plays on what was saved, in memory, and says so.
  function mountProgress() {
    const FS = Module.FS;
    FS.mkdirTree(DATA_DIR);
    if (scripted) return;
    Module.addRunDependency("saved-progress");
    progressHeld.then((held) => {
      if (!held) {
        storeRefused = true;
        say("The game is open in another tab, which keeps the progress: what you win here is not saved.");
      }
      let mounted = false;
      try {
        FS.mount(FS.filesystems.IDBFS, {}, DATA_DIR);
        mounted = true;
      } catch (error) {
        refuse(error);
      }
      if (!mounted) {
        Module.removeRunDependency("saved-progress");
        return;
      }
      FS.syncfs(true, (error) => {
        if (error) {
          refuse(error);
          // What came back (nothing, or part) is not to be written over the saved progress later.
          try { FS.unmount(DATA_DIR); FS.mkdirTree(DATA_DIR); } catch (e) { /* stays mounted */ }
        }
        Module.removeRunDependency("saved-progress");
      });
    });
  }

  // True once this tab holds the progress's lock for as long as it lives, false when another tab
  // does. Where the browser has no locks (pages not served over https or from this machine),
  // every tab keeps the progress. Asked for as the page starts, while the game downloads.
  function holdTheProgress() {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise((resolve) => {
      navigator.locks.request("dragstrip-progress", {ifAvailable: true}, (lock) => {
        resolve(lock !== null);
        return lock ? new Promise(() => {}) : undefined;
      }).catch(() => resolve(true));
    });
  }
  const progressHeld = scripted ? Promise.resolve(false) : holdTheProgress();

  function writeScript() {
    if (query.has("script")) Module.FS.writeFile(SCRIPT_FILE, query.get("script"));
  }

  // A tab closed, hidden or sent away flushes what the last transaction wrote.
  document.addEventListener("visibilitychange", () => { if (document.hidden) persist(); });
  window.addEventListener("pagehide", () => persist());

  // ---------------------------------------------------------------- touch, sound, full screen

  // The first touch or click: full screen where the browser allows it (and landscape where it
  // lets the page lock it), and sound, which browsers start only after the player's gesture.
  let firstGesture = true;
  function onGesture() {
    resumeSound();
    if (!firstGesture) return;
    firstGesture = false;
    if (scripted) return;
    const root = document.documentElement;
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (request && !document.fullscreenElement) {
      Promise.resolve(request.call(root, {navigationUI: "hide"}))
        .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock("landscape"))
        .catch(() => {});
    }
  }
  // The sound's Web Audio contexts, as OpenAL makes them: started on the player's gesture (a phone
  // counts the end of a touch as one, not its start, where OpenAL's own resume waits).
  const soundContexts = [];
  for (const name of ["AudioContext", "webkitAudioContext"]) {
    const Original = window[name];
    if (!Original) continue;
    window[name] = class extends Original {
      constructor(...args) {
        super(...args);
        soundContexts.push(this);
      }
    };
  }
  function resumeSound() {
    for (const context of soundContexts)
      if (context.state === "suspended") context.resume().catch(() => {});
  }
  for (const type of ["pointerdown", "pointerup", "touchend", "keydown", "click"])
    window.addEventListener(type, onGesture, {capture: true});

  // No page gestures under the game: long-press menus, double-tap zoom, pinch, pull-to-refresh.
  for (const type of ["contextmenu", "selectstart", "dragstart", "gesturestart"])
    document.addEventListener(type, (event) => event.preventDefault());
  document.addEventListener("touchmove", (event) => event.preventDefault(), {passive: false});
  document.addEventListener("dblclick", (event) => event.preventDefault());

  // ---------------------------------------------------------------- the on-screen keyboard

  // The game asks for text where a text field has the focus. A phone shows its keyboard only
  // for a focused element of the page: a hidden input placed over the field takes the typing
  // and hands it to the game as SDL's text and key events.
  const proxy = document.getElementById("text-proxy");
  function showKeyboard(x, y, width, height) {
    const canvas = document.getElementById("canvas");
    const box = canvas.getBoundingClientRect();
    Object.assign(proxy.style, {left: `${box.left + x}px`, top: `${box.top + y}px`,
                                width: `${Math.max(1, width)}px`, height: `${Math.max(1, height)}px`});
    proxy.value = "";
    proxy.focus({preventScroll: true});
  }
  function hideKeyboard() {
    proxy.blur();
    proxy.value = "";
  }
  proxy.addEventListener("input", (event) => {
    if (event.isComposing) return;
    if (proxy.value) call("dragstrip_page_text", proxy.value);
    proxy.value = "";
  });
  proxy.addEventListener("compositionend", () => {
    if (proxy.value) call("dragstrip_page_text", proxy.value);
    proxy.value = "";
  });
  // The keys a field acts on; the game's own keyboard handling does not see the proxy's keys.
  const KEYS = {Backspace: 8, Enter: 13, Escape: 27, Tab: 9, Delete: 127,
                ArrowLeft: 1073741904, ArrowRight: 1073741903, Home: 1073741898, End: 1073741901};
  for (const type of ["keydown", "keyup", "keypress"])
    proxy.addEventListener(type, (event) => {
      event.stopPropagation();
      if (type !== "keydown" || !(event.key in KEYS)) return;
      event.preventDefault();
      call("dragstrip_page_key", KEYS[event.key]);
    });
  // Backspace on an empty field of a phone's keyboard comes as this, without a key event.
  proxy.addEventListener("beforeinput", (event) => {
    if (event.inputType === "deleteContentBackward" && !proxy.value) {
      event.preventDefault();
      call("dragstrip_page_key", 8);
    }
  });

  // ---------------------------------------------------------------- the game

  // Calls one of the game's page functions with text arguments copied into its memory. (Not
  // ccall: while the frame loop waits for the next animation frame, ccall takes every call for
  // an asynchronous one.)
  function call(name, ...args) {
    const copies = [];
    const values = args.map((arg) => {
      if (typeof arg !== "string") return arg;
      const bytes = Module.lengthBytesUTF8(arg) + 1;
      const at = Module._malloc(bytes);
      Module.stringToUTF8(arg, at, bytes);
      copies.push(at);
      return at;
    });
    try {
      return Module["_" + name](...values);
    } finally {
      copies.forEach((at) => Module._free(at));
    }
  }
  const callForText = (name, ...args) => Module.UTF8ToString(call(name, ...args));
  let running = false;   // from the runtime's start to the game's end

  const progress = document.querySelector("#loading progress");
  window.Module = {
    canvas: document.getElementById("canvas"),
    preRun: [mountProgress, writeScript],
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    persistSavedFiles: persist,
    showTextKeyboard: showKeyboard,
    hideTextKeyboard: hideKeyboard,
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) { progress.max = Number(m[2]); progress.value = Number(m[1]); }
    },
    onRuntimeInitialized: () => {
      document.getElementById("loading").style.display = "none";
      running = true;
      console.log("dragstrip: started");
      runGame(commandLine(query)).then(ended);
    },
    onAbort: (what) => {
      running = false;
      window.dragstripExit = "abort";
      console.error(`dragstrip: aborted: ${what}`);
      document.getElementById("ended-text").textContent = "The game stopped with an error.";
      document.getElementById("ended").style.display = "flex";
    },
  };
  // For whoever drives the page (the web test): the scene on screen, the saved progress, and
  // where a widget is drawn (in the page's CSS pixels) with its text, named as in the game's
  // scripts.
  window.dragstrip = {
    persist,
    soundState: () => (soundContexts.length ? soundContexts[soundContexts.length - 1].state : "none"),
    scene: () => (running ? callForText("dragstrip_page_scene") : ""),
    store: () => {
      const text = running ? callForText("dragstrip_page_store") : "";
      return text ? JSON.parse(text) : null;
    },
    widget: (path) => {
      const canvas = document.getElementById("canvas");
      const text = running ? callForText("dragstrip_page_widget", path, canvas.width, canvas.height) : "";
      if (!text) return null;
      const widget = JSON.parse(text);
      const box = canvas.getBoundingClientRect();
      const sx = box.width / canvas.width, sy = box.height / canvas.height;
      return {x: box.left + widget.x * sx, y: box.top + widget.y * sy, width: widget.width * sx,
              height: widget.height * sy, text: widget.text};
    },
  };

  // main, as the game's command line would start it. Called as an asynchronous export: the frame
  // loop waits for every animation frame, and only so does its status come back at the end.
  function runGame(args) {
    const words = ["dragstrip", ...args];
    const argv = Module._malloc(4 * (words.length + 1));
    words.forEach((word, i) => {
      const bytes = Module.lengthBytesUTF8(word) + 1;
      const at = Module._malloc(bytes);
      Module.stringToUTF8(word, at, bytes);
      Module.HEAPU32[(argv >> 2) + i] = at;
    });
    Module.HEAPU32[(argv >> 2) + words.length] = 0;
    return Promise.resolve(Module.ccall("main", "number", ["number", "number"], [words.length, argv], {async: true}));
  }

  function ended(status) {
    running = false;
    // The last commit and SQLite's closing reach IndexedDB before the page says so.
    persist().then(() => {
      window.dragstripExit = status;
      console.log(`dragstrip: exit status ${status}`);
      document.getElementById("ended").style.display = "flex";
    });
  }

  // ---------------------------------------------------------------- offline

  if ("serviceWorker" in navigator)
    window.addEventListener("load", () => {
      navigator.serviceWorker.register("sw.js").catch((error) =>
        console.warn("dragstrip: no offline copy:", error.message || error));
    });
})();
