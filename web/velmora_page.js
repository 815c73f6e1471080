// The page around the game: checks that this browser can run it, loads the
// pictures and then the music into the game's file system, starts it and
// says on the page what happened, the end included. The game's own side of the browser is
// the kit's web backend.
'use strict';

(function() {
  var pictures = ['ball.png', 'exit.png', 'sita.png', 'start.png', 'title.png'];
  var music = 'Beat Rush.wav';
  var hasAudio = !!(window.AudioContext || window.webkitAudioContext);
  var soundNote = '';
  var gestured = false;
  var soundStarted = false;
  var running = false;
  var musicLost = false;
  var status = document.getElementById('velmora-status');
  var logLines = [];
  var missing = [];
  var notes = [];

  function show(text) {
    status.textContent = text;
  }

  // The log byte for byte as the game wrote it (CP932, as on the desktop),
  // or the lines the console had when its file cannot be read.
  function logBytes() {
    try {
      return Module.FS.readFile('Log.txt');
    } catch (error) {
      return logLines.join('\n') + '\n';
    }
  }

  function offerLog() {
    var link = document.createElement('a');
    link.textContent = 'Log.txt';
    link.href = '#';
    link.id = 'velmora-log';
    link.addEventListener('click', function(event) {
      event.preventDefault();
      var url = URL.createObjectURL(new Blob([logBytes()], {type: 'text/plain'}));
      var save = document.createElement('a');
      save.href = url;
      save.download = 'Log.txt';
      save.click();
      setTimeout(function() { URL.revokeObjectURL(url); }, 0);
    });
    status.appendChild(document.createTextNode(' '));
    status.appendChild(link);
  }

  function ended(exitStatus) {
    running = false;
    document.body.dataset.exitStatus = String(exitStatus);
    var text = refused
      ? 'Velmora is already running in another tab or window of this browser; this one has ended.'
      : 'The game has ended (exit status ' + exitStatus + '). Reload the page to play again.';
    show(text);
    offerLog();
  }

  var refused = false;

  if (location.protocol === 'file:') {
    show('Velmora cannot run from a file opened directly: serve this folder with a web ' +
         'server (scripts/web.sh --serve) and open the address it prints.');
    document.body.dataset.failed = 'file';
    return;
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    show('This browser cannot run WebAssembly, which Velmora needs: open the page in a ' +
         'current Firefox, Chrome, Edge or Safari.');
    document.body.dataset.failed = 'wasm';
    return;
  }

  function fetched(path) {
    return fetch(path).then(function(response) {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      return response;
    });
  }

  // The music streams in behind the pictures: the game starts once its
  // first bytes are in, with the file at its full length, and the sound
  // waits until the rest has arrived (Module.soundFilesReady).
  function loadMusic() {
    var path = 'sozai/' + music;
    var file = '/' + path;
    var started = false;
    var start = function() {
      if (!started) Module.removeRunDependency(path);
      started = true;
    };
    var arrived = function() {
      Module.soundFilesReady = true;
      start();
      updateSoundNote();
    };
    fetched(path).then(function(response) {
      // A compressed transfer's length is not the file's: that one comes whole.
      var size = response.headers.get('Content-Encoding') ? 0
        : Number(response.headers.get('Content-Length'));
      var reader = response.body && response.body.getReader();
      if (!size || !reader) {
        return response.arrayBuffer().then(function(bytes) {
          Module.FS.writeFile(file, new Uint8Array(bytes));
        });
      }
      Module.FS.writeFile(file, new Uint8Array(0));
      Module.FS.truncate(file, size);
      var stream = Module.FS.open(file, 'r+');
      var at = 0;
      var next = function() {
        return reader.read().then(function(part) {
          if (part.done) {
            Module.FS.close(stream);
            if (at !== size) throw new Error('cut short');
            return;
          }
          Module.FS.write(stream, part.value, 0, part.value.length, at);
          at += part.value.length;
          // The header is in: the game can open the file now.
          if (at >= 4096 || at === size) start();
          return next();
        });
      };
      return next();
    }).then(arrived, function() {
      missing.push(path);
      if (started) {
        // The game has the file already, with a hole in it: no sound then.
        musicLost = true;
        updateSoundNote();
        return;
      }
      try {
        Module.FS.unlink(file);
      } catch (error) {
      }
      arrived();
    });
  }

  function loadPictures() {
    Module.FS.mkdir('/sozai');
    // Taken now, not once the pictures are in: the game must not start
    // between the last picture and the music's first bytes.
    if (hasAudio) Module.addRunDependency('sozai/' + music);
    var loads = pictures.map(function(name) {
      var path = 'sozai/' + name;
      Module.addRunDependency(path);
      return fetched(path).then(function(response) {
        return response.arrayBuffer();
      }).then(function(bytes) {
        Module.FS.writeFile('/' + path, new Uint8Array(bytes));
      }).catch(function() {
        missing.push(path);
      }).finally(function() {
        Module.removeRunDependency(path);
      });
    });
    if (hasAudio) Promise.all(loads).then(loadMusic);
  }

  // Browsers start sound only after a gesture; the page says so until then.
  function updateSoundNote() {
    soundNote = !hasAudio ? 'This browser has no Web Audio: the game runs without music.'
      : musicLost ? 'The music stopped arriving: the game runs without it.'
      : soundStarted ? ''
      : !gestured ? 'Press a key or click to start the music.'
      : !Module.soundFilesReady ? 'The music starts once it has arrived.'
      : '';
    if (!running) return;
    var text = notes.concat(soundNote ? [soundNote] : []).join(' ');
    show(text);
  }

  window.Module = {
    preRun: [loadPictures],
    print: function(text) { console.log(text); },
    printErr: function(text) { console.warn(text); },
    onLogLine: function(line) { logLines.push(line); },
    onRefused: function() { refused = true; },
    onGesture: function() {
      gestured = true;
      updateSoundNote();
    },
    onSoundStarted: function() {
      soundStarted = true;
      updateSoundNote();
    },
    onRuntimeInitialized: function() {
      if (missing.length) {
        notes.push('Not loaded, so not drawn: ' + missing.sort().join(', ') + '.');
        document.body.dataset.missing = missing.join(' ');
      }
      running = true;
      updateSoundNote();
      Module.callMain([]);
      Module.mainEnded().then(ended);
    },
    onAbort: function(what) {
      show('Velmora stopped with an error: ' + what);
      offerLog();
    }
  };

  var script = document.createElement('script');
  script.src = 'velmora.js';
  script.onerror = function() {
    show('velmora.js could not be loaded: the page is not complete on this server.');
    document.body.dataset.failed = 'script';
  };
  document.body.appendChild(script);
})();
