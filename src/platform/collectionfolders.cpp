/*
 * Builds the folder strings by plain joining: "/games" gives "/games" and "/games/config/", and
 * nothing checks that either folder exists.
 */
#include "platform/collectionfolders.h"

#include <QDir>

namespace lancador {

CollectionFolders collectionFoldersFrom(const QString& currentFolder) {
    const QChar separator = QDir::separator();
    return {currentFolder, currentFolder + separator + QStringLiteral("config") + separator};
}

QString currentFolder() {
    return QDir::toNativeSeparators(QDir::currentPath());
}

} // namespace lancador
