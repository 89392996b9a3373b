// Tests and tools under node: the environment of the node process is the program's, as it is
// for a native program (content and data folders, test settings).
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
