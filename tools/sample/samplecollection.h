#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// The sample collection: the interface movies, the catalogue "dorvi.xml" and the activity files a
// collection root holds, generated from code so that the launcher runs out of the box and tests
// have a realistic fixture. The output is the same, byte for byte, at every run on one machine.
//
// The movies draw text with QPainter: a QGuiApplication (or QApplication) must exist.
namespace sample {

// One catalogue row, with the values as the catalogue holds them.
struct Activity {
    QString serie;      // "1A" .. "5A"
    QString disciplina; // "Matemática", "Português", "Geografia", "História", "Inglês", "Ciências", "Informática"
    QString tipo;       // "lumarend" for lessons; "quiz" or "jogo" for quizzes
    QString codWeb;
    QString descricao;
    QString categoria;
    QString caminho;    // from the collection root, backslashes, letter case as the catalogue writes it
    QString executavel; // "S" for a program, "N" or "" for a movie
    int codDisp = 0;
    QString diskPath;     // where the file lies below the root, forward slashes, letter case on disk
    bool missing = false; // the row whose file is not written
};

// The colour that fills most of the year or discipline tile movie of that file name (as the
// collection model names it); an invalid colour for any other name.
QColor tileColour(const QString& tileMovie);

// Every catalogue row, in file order.
QList<Activity> activities();

// The catalogue as a client data set writes it: one line, Windows-1252, no encoding declaration.
QByteArray catalogueXml(const QList<Activity>& rows);

// Writes the whole collection below `root` (created when missing). Existing files of the same
// names are replaced and a file in the place of the missing row's is removed; nothing else is
// touched. On failure returns false and, when `error` is given, says which file failed.
bool writeCollection(const QString& root, QString* error = nullptr);

} // namespace sample
