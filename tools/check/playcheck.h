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
    QString afterClicksPicture;
    // The engine's warnings (features it lacks, a script's error it went past) and errors, each
    // with the click it came after (0: before the first).
    struct Message {
        QString text;
        bool error = false;
        int click = 0;
    };
    std::vector<Message> messages;
    struct Load {
        QString path;
        QString kind; // missing, refused, blocked
        int click = 0;
    };
    std::vector<Load> loads;
    // What a click would press, found over the whole stage, and each click's result in order:
    // changed, command, same, gone (the target was no longer there), frozen.
    int targets = 0;
    QStringList clicks;
    // The page stopped answering after this click (0: as the pointer went over the stage); -1 never.
    int frozenAt = -1;
    qint64 milliseconds = 0;

    // The targets clicked (those still there when their turn came), and of them those the movie
    // answered: its picture changed, or it sent the launcher a command.
    int clicked() const;
    int answered() const;
    // The movie was clicked and answered none of the clicks, without any fault: a lesson that only
    // plays, or a movie whose buttons do nothing. Not a problem, but worth a look.
    bool ignoredClicks() const;
};

// How an activity looks on the contact sheet, from its worst finding down.
enum class Badge { EngineError, BlockedAddress, MissingPart, White, Plays };

Badge badgeOf(const MoviePlay& play);
// The badge's word on the sheet and in the terminal, and its class name in the page.
QString badgeText(Badge badge);
QString badgeClass(Badge badge);
// The words beside the file of an activity whose file is a Flash projector.
QString projectorMark();
// "3 alvos, 2 responderam": what the clicks found and what answered them.
QString clickCountText(const MoviePlay& play);
// The words for a movie that answered none of its clicks.
QString ignoredClicksText();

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
    bool clicks = true; // click what answers the pointer once the movie has played its seconds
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
