#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace lancador {

// Finds, in a list of ActionScript 2 action records (a frame's, a button's, a clip event's), the
// files the actions load by a constant text: getURL to a level or a clip, loadMovie,
// loadMovieNum, loadVariables, loadVariablesNum, loadSound, XML.load, LoadVars.load and
// MovieClipLoader.loadClip, with the text pushed as it is or taken from the constant pool.
//
// The actions are followed in file order with a model of the stack that holds only what is
// certain: a text or number pushed, and "unknown" for every other value. An action whose effect
// on the stack is not modelled, and every jump, empties the model, so a load is reported only when
// its file is surely the constant. Texts of movies before version 6 are 8-bit (read as Latin-1),
// later UTF-8.
//
// `found` is called with each URL as written, once per action that loads it.
void findLoadedFiles(QByteArrayView actions, int swfVersion, const std::function<void(const QString&)>& found);

} // namespace lancador
