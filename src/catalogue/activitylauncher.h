#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace lancador {

// What a double-click on an activity does with the current row's fields. A row whose executavel
// is exactly "S" is a program to start; every other row, the empty one included, is a movie for
// the player.
enum class ActivityKindOfRow { Program, Movie };
ActivityKindOfRow activityKindOfRow(const QString& executavel);

// What a program row's file is.
enum class ProgramKind {
    Missing,        // not found, not a file, or outside the collection
    FlashProjector, // a Flash projector: the launcher's player plays the movie it carries
    FlashMovie,     // a movie under a program's name: played as one
    WindowsProgram, // a Windows program: it needs Wine here
    Program,        // a program of this system
};

// How a program activity is started. A Flash projector or movie plays in the player, whatever the
// file's name; any other program is run directly (never through a shell) with its arguments, in
// the collection's folder, detached. A program that cannot be started carries the reason instead,
// in Portuguese, for the message the activity list shows.
struct ProgramStart {
    ProgramKind kind = ProgramKind::Missing;
    QString program; // the program to run; the file itself when it plays in the player
    QStringList arguments;
    QString workingDirectory;
    QString failure; // empty when the activity can be started

    bool canStart() const { return failure.isEmpty(); }
    // It opens the player with the file, as a movie row does.
    bool playsInPlayer() const {
        return canStart() && (kind == ProgramKind::FlashProjector || kind == ProgramKind::FlashMovie);
    }
};

// What the host offers for starting programs. The defaults describe this machine; tests replace
// them.
struct ProgramHost {
    // True on a system that runs Windows programs itself.
    bool runsWindowsPrograms = false;
    // The full path of a program found on the search path, empty when there is none.
    std::function<QString(const QString& name)> findExecutable;

    static ProgramHost current();
};

// Decides how to start BaseDir + caminho, the two joined with nothing between as the catalogue
// writes them. The whole text names one file, found the way movies are (backslashes, any letter
// case, never outside the collection); it is never split into words nor read by a shell. A file
// that holds a Flash movie (a projector, by its footer, or a movie by its signature) plays in the
// player, unless the movie is larger than the player takes. On a system that does not run Windows
// programs, a Windows program (.exe, .com, .bat) goes through "wine" when it is installed; any
// other file must be executable itself.
ProgramStart programStartFor(const QString& baseDir, const QString& caminho, const ProgramHost& host);

// Starts the program without waiting for it. Returns the reason when the system refused. Not for
// a start that plays in the player.
QString startProgram(const ProgramStart& start);

// The message shown when an activity's program cannot be started.
QString cannotStartMessage(const QString& descricao, const QString& reason);

} // namespace lancador
