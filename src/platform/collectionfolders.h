#pragma once

#include <QString>

namespace lancador {

// The two folder strings every window finds its files through. BaseDir is the collection's
// root, taken from the current folder at start-up; ConfigDir holds the interface movies and the
// catalogue, and always ends with a separator so file names are appended directly.
struct CollectionFolders {
    QString baseDir;
    QString configDir;
};

// Derives both strings from a folder as the system reports it. A root folder keeps its trailing
// separator, so ConfigDir then has two separators in a row; neither string is normalised.
CollectionFolders collectionFoldersFrom(const QString& currentFolder);

// The current folder as the system reports it, with the system's own separators.
QString currentFolder();

} // namespace lancador
