// A file's fsync in the browser build. Emscripten's own, under Asyncify, copies the whole file
// system to IndexedDB and waits for the copy, so every function that may reach an fsync (SQLite
// reaches it through its file methods' pointers) would have to be able to wait. Here it asks the
// page for the copy (web/site/dragstrip-page.js: copies follow one another, each taken in one go
// of the event loop, so the saved files are always those of one moment) and returns at once:
// waiting would not make the progress any safer, as nothing in the page is kept before the
// copy's IndexedDB transaction ends, whatever the game does meanwhile.
mergeInto(LibraryManager.library, {
  fd_sync__deps: ["$FS"],
  fd_sync__sig: "ii",
  fd_sync: function(fd) {
    var stream = FS.getStream(fd);
    if (!stream) return {{{ cDefine("EBADF") }}};
    if (stream.node.mount.type.syncfs && Module.persistSavedFiles) Module.persistSavedFiles();
    return 0;
  },
});
