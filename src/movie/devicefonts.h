#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace lancador {

// The computer's fonts that movies name without carrying them ("device fonts"). Activities were
// authored on Windows, so they name Windows fonts; each is stood in for by an installed face with
// the same metrics where one exists (Liberation), else by DejaVu, so that text keeps its place
// and Portuguese letters show.
struct DeviceFont {
    QString name;      // as movies name it
    QStringList faces; // font files: regular, bold, italic, bold italic
};

// Every font name a movie may ask for and the faces that stand in for it. The first three are
// also what "_sans", "_serif" and "_typewriter" mean, as on Windows.
const QList<DeviceFont>& deviceFonts();
QString sansFontName();
QString serifFontName();
QString typewriterFontName();

// The installed file of a face, looked up by its file name in the system's font folders; empty
// when it is not installed.
QString installedFontFile(const QString& fileName);

// A movie that carries the installed faces of `fonts` under the names movies ask for, the way
// the player takes fonts it is given. Empty when none of their faces is installed.
QByteArray deviceFontMovie(const QList<DeviceFont>& fonts);

} // namespace lancador
