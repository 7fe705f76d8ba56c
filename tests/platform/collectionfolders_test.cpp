/*
 * Checks how the base and config folders are derived from a collection's path, and that the
 * current folder follows the process's working folder.
 */
#include "platform/collectionfolders.h"
#include "support/printers.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

using lancador::collectionFoldersFrom;

TEST(CollectionFolders, FolderBelowTheRootHasNoTrailingSeparator) {
    const auto folders = collectionFoldersFrom(QStringLiteral("/srv/escola/colecao"));
    EXPECT_EQ(folders.baseDir, QStringLiteral("/srv/escola/colecao"));
    EXPECT_EQ(folders.configDir, QStringLiteral("/srv/escola/colecao/config/"));
}

// The config folder is the base plus "/config/", with no special case for a base that already ends
// in a separator.
TEST(CollectionFolders, RootKeepsItsSeparatorSoConfigHasTwoInARow) {
    const auto folders = collectionFoldersFrom(QStringLiteral("/"));
    EXPECT_EQ(folders.baseDir, QStringLiteral("/"));
    EXPECT_EQ(folders.configDir, QStringLiteral("//config/"));
}

TEST(CollectionFolders, CurrentFolderIsTheWorkingFolderNotTheProgramFolder) {
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
    EXPECT_EQ(lancador::currentFolder(), QDir::toNativeSeparators(QDir::currentPath()));
    EXPECT_NE(lancador::currentFolder(), QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    // The working folder belongs to the whole process, so later tests need it back.
    QDir::setCurrent(saved);
}

} // namespace
