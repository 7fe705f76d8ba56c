#pragma once

#include "format/projector.h"

#include <QIODevice>
#include <QString>

#include <memory>

namespace lancador {

// The file at localPath as a player gets it, from one opening of the file: a projector's movie
// alone, read through a window over the program file (whose program part is never read), and any
// other file whole. The device is open, at its first byte, and where the file's movie lies goes
// to *movie. Null, with the reason in *error, for what is not a regular file (a FIFO is never
// opened: it would wait for a writer) and for a file that cannot be opened.
std::unique_ptr<QIODevice> openAsPlayed(const QString& localPath, swf::MovieLocation* movie = nullptr,
                                        QString* error = nullptr);

} // namespace lancador
