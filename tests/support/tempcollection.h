#pragma once

#include "core/collection.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace lancador::testing {

// The smallest file the movie control accepts as a movie; the plain engine plays nothing anyway.
inline QByteArray tinyMovie() {
    return QByteArrayLiteral("FWS\x0a\x15\x00\x00\x00");
}

// A collection folder in a temporary folder, the current folder while the object lives (the
// launcher takes its collection from the current folder), with every interface movie of the
// windows in its config folder as a tiny movie.
class TempCollection {
public:
    TempCollection()
        : m_previous(QDir::currentPath()) {
        for (const QString& name : collection::interfaceMovies())
            writeConfig(name, tinyMovie());
        QDir::setCurrent(m_dir.path());
    }
    ~TempCollection() { QDir::setCurrent(m_previous); }
    TempCollection(const TempCollection&) = delete;
    TempCollection& operator=(const TempCollection&) = delete;

    QString path() const { return m_dir.path(); }

    // Writes a file below the root; `relative` uses "/".
    bool write(const QString& relative, const QByteArray& bytes, bool executable = false) const {
        const QString full = m_dir.path() + u'/' + relative;
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        return true;
    }
    // Writes a file into the config folder.
    bool writeConfig(const QString& name, const QByteArray& bytes) const {
        return write(collection::configFolder() + u'/' + name, bytes);
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace lancador::testing
