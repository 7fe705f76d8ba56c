#pragma once

#include <QByteArray>
#include <QString>

namespace lancador {

// What the stage needs to know of a movie before a player takes it, read from the file's tags.
//
// A movie's actions (its frames' and its buttons') count as "quiet" when they only stop or play
// the timeline, jump within it, stop sounds or send an FSCommand: nothing that loads a file, makes
// a sound, starts a timer or draws by script.
struct MovieTraits {
    // Its text needs the computer's fonts: text fields drawn without the movie's own outlines,
    // fonts declared without glyphs, or text fields made by script.
    bool usesDeviceFonts = false;
    // Its picture changes only when the mouse or the keyboard acts on it: one frame on every
    // timeline, quiet actions, no clip events, no sound on its timeline (a button's sound plays
    // when it is pressed), no video, no input field (its caret blinks), nothing imported, not
    // ActionScript 3.
    bool standsStill = false;
    // It never makes a sound: no sound in it at all (on a timeline or a button), quiet actions
    // only, no clip events, no video, nothing imported, not ActionScript 3.
    bool makesNoSound = false;
};

// A movie that cannot be read through (not a movie, a compressed body that is corrupt or cut short,
// or one that declares far more than a movie holds) counts as needing the fonts, as moving and as
// making sounds: what the player may still make of it keeps every service it could need.
MovieTraits movieTraits(const QByteArray& movie);
// The same for the movie of a file: a movie file, or a projector, of which only the movie at its
// end is read.
MovieTraits movieTraitsOfFile(const QString& localPath);

} // namespace lancador
