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

// How a program activity is started: the program run directly (never through a shell) with its
// arguments, in the collection's folder, detached. A program that cannot be started carries the
// reason instead, in Portuguese, for the message the activity list shows.
struct ProgramStart {
    QString program;
    QStringList arguments;
    QString workingDirectory;
    QString failure; // empty when the program can be started

    bool canStart() const { return failure.isEmpty(); }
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
// case, never outside the collection); it is never split into words nor read by a shell. On a
// system that does not run Windows programs, a Windows program (.exe, .com, .bat) goes through
// "wine" when it is installed; any other file must be executable itself.
ProgramStart programStartFor(const QString& baseDir, const QString& caminho, const ProgramHost& host);

// Starts the program without waiting for it. Returns the reason when the system refused.
QString startProgram(const ProgramStart& start);

// The message shown when an activity's program cannot be started.
QString cannotStartMessage(const QString& descricao, const QString& reason);

} // namespace lancador
