#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace lancador {

// What one movie did when lancador-play played it (one line of its output).
struct MoviePlay {
    QString outcome; // played, failed, crashed, timeout
    bool drew = false;
    bool changed = false;
    QString firstPicture; // file names in the report's picture folder; empty when none was taken
    QString laterPicture;
    // The engine's warnings (features it lacks, a script's error it went past) and errors.
    struct Message {
        QString text;
        bool error = false;
    };
    std::vector<Message> messages;
    struct Load {
        QString path;
        QString kind; // missing, refused, blocked
    };
    std::vector<Load> loads;
    qint64 milliseconds = 0;
};

// How an activity looks on the contact sheet, from its worst finding down.
enum class Badge { EngineError, BlockedAddress, MissingPart, White, Plays };

Badge badgeOf(const MoviePlay& play);
// The badge's word on the sheet and in the terminal, and its class name in the page.
QString badgeText(Badge badge);
QString badgeClass(Badge badge);
// The words beside the file of an activity whose file is a Flash projector.
QString projectorMark();

// One movie the collection uses, where the contact sheet shows it.
struct PlayEntry {
    QString group; // "1º Ano · Matemática", "Filmes de interface", "Outras linhas"
    int groupOrder = 0;
    QString code;         // the catalogue's cod_web; empty for an interface movie
    QString title;        // the catalogue's descricao, or the interface movie's file name
    QString shownPath;    // as the catalogue (or the windows) write it
    QString localPath;    // on disk; empty when the file is not there
    QString key;          // the file's contents' key: identical files are played once
    bool outside = false; // the path leaves the collection
    // A program row whose file is a Flash projector: the movie inside it is what plays.
    bool projector = false;
    QString refusal; // why the launcher does not play the file at all (a movie over its size limit)
    // Filled in after playing.
    Badge badge = Badge::Plays;
    QStringList details; // why the badge, in Portuguese
    const MoviePlay* play = nullptr;
};

// Called as movies end: how many have been played, of how many.
using PlayProgress = std::function<void(int played, int total)>;

struct PlayRequest {
    QString collection;
    QString reportDir;   // where the report goes; it must not lie inside the collection
    QString playProgram; // lancador-play
    int jobs = 0;        // 0: one per processor
    int seconds = 3;
};

struct PlayOutput {
    QByteArray text; // the terminal's summary, UTF-8
    // 0: every movie plays; 1: some do not; 2: the collection or the report's folder cannot be used.
    int exitCode = 0;
};

// Plays every movie the collection uses (the interface movies, every movie row of the catalogue,
// and every program row whose file holds a Flash movie: a projector, or a movie under a program's
// name) with lancador-play, each distinct movie once, and writes the contact sheet
// (reportDir/index.html and its pictures in reportDir/imagens).
PlayOutput runPlayCheck(const PlayRequest& request, const PlayProgress& progress = {});

} // namespace lancador
