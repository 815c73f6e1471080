// The page around the game: checks that this browser can run it, loads the
// pictures into the game's file system, starts it and says on the page
// what happened, the end included. The game's own side of the browser is
// the kit's web backend.
'use strict';

(function() {
  var pictures = ['ball.png', 'exit.png', 'sita.png', 'start.png', 'title.png'];
  var status = document.getElementById('velmora-status');
  var logLines = [];
  var missing = [];
  var notes = [];

  function show(text) {
    status.textContent = text;
  }

  function showNotes() {
    show(notes.join(' '));
  }

  // The log as the game wrote it, or the lines seen so far when its file
  // cannot be read.
  function logText() {
    try {
      return new TextDecoder().decode(Module.FS.readFile('Log.txt'));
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
      var url = URL.createObjectURL(new Blob([logText()], {type: 'text/plain'}));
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

  function loadPictures() {
    Module.FS.mkdir('/sozai');
    pictures.forEach(function(name) {
      var path = 'sozai/' + name;
      Module.addRunDependency(path);
      fetch(path).then(function(response) {
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      }).then(function(bytes) {
        Module.FS.writeFile('/' + path, new Uint8Array(bytes));
      }).catch(function() {
        missing.push(path);
      }).finally(function() {
        Module.removeRunDependency(path);
      });
    });
  }

  window.Module = {
    preRun: [loadPictures],
    print: function(text) { console.log(text); },
    printErr: function(text) { console.warn(text); },
    onLogLine: function(line) { logLines.push(line); },
    onRefused: function() { refused = true; },
    onRuntimeInitialized: function() {
      if (missing.length) {
        notes.push('Not loaded, so not drawn: ' + missing.sort().join(', ') + '.');
        document.body.dataset.missing = missing.join(' ');
      }
      showNotes();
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
