/*
 * Opens a file and leaves the device at the first byte a player should get: the start of the file,
 * or of the movie inside a projector.
 */
#include "core/playedfile.h"

#include "core/filewindow.h"

#include <QFile>
#include <QFileInfo>

namespace lancador {

std::unique_ptr<QIODevice> openAsPlayed(const QString& localPath, swf::MovieLocation* movie, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return nullptr;
    };
    if (movie)
        *movie = {};
    if (!QFileInfo(localPath).isFile())
        return fail(QStringLiteral("não é um arquivo"));
    auto file = std::make_unique<QFile>(localPath);
    if (!file->open(QIODevice::ReadOnly))
        return fail(file->errorString());
    const swf::MovieLocation found = swf::locateMovie(*file);
    if (movie)
        *movie = found;
    if (!found.isProjector()) {
        // Locating the movie read from this same device, so its position has to be put back.
        if (!file->seek(0))
            return fail(file->errorString());
        return file;
    }
    // The window takes over the open file, which is not opened a second time.
    auto window = std::make_unique<FileWindow>(std::move(file), found.offset, found.length);
    if (!window->open(QIODevice::ReadOnly))
        return fail(window->errorString());
    return window;
}

} // namespace lancador
