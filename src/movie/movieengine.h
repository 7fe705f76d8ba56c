#pragma once

#include <QObject>
#include <QString>

class TShockwaveFlash;
class QWidget;

namespace lancador {

// How the program plays movies. The launcher uses Ruffle; a window test that checks only window
// logic may choose the plain engine, which plays nothing but keeps the control's behaviour
// (Movie, Visible, focus entries on a click). Chosen once, before the first control exists.
class MovieEngine {
public:
    enum class Kind { Ruffle, Plain };

    static void setKind(Kind kind);
    static Kind kind();

    // The collection root: the only folder whose files movies can reach.
    static void setCollectionRoot(const QString& baseDir);
    static QString collectionRoot();

    // The window on top opens next a window that shows `movies` movies: the page made ahead for
    // it makes room for that many players. Each window says so when it comes up and again when
    // the window it opened has closed.
    static void setNextWindowMovies(int movies);
};

// Sets the process up for the movie engine: no shader caches on disk, the web engine's own
// background services off, one renderer for all pages. Call once, before QApplication exists.
void prepareMovieEngine();

// Plays the movies of every control of one top-level window. A control finds its window's
// stage through forControl(); the stage lives as a child of that window.
class MovieStage : public QObject {
    Q_OBJECT

public:
    static MovieStage* forControl(TShockwaveFlash* control);

    using QObject::QObject;

    virtual void detach(TShockwaveFlash* control) = 0;
    // Plays localFile in the control's rectangle; an empty localFile shows nothing.
    virtual void play(TShockwaveFlash* control, const QString& localFile) = 0;
    // The control moved, was resized, shown or hidden.
    virtual void placementChanged(TShockwaveFlash* control) = 0;
    // Whether a click on the control's rectangle reaches the control widget itself (true for a
    // stage that draws nothing over it).
    virtual bool controlTakesClicks() const = 0;
    // The keyboard focus came to the control other than by a click on its movie: from now on
    // the keys typed reach its movie.
    virtual void focusMovie(TShockwaveFlash* control) { Q_UNUSED(control); }
};

} // namespace lancador
