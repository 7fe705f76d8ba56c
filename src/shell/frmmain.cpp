/*
 * Takes the collection's folders from the current folder while the window is constructed, so the
 * process must already be in the collection's root by then.
 */
#include "shell/frmmain.h"

#include "platform/collectionfolders.h"
#include "platform/movieengine.h"

TFRMmain* FRMmain = nullptr;

TFRMmain::TFRMmain(QWidget* parent)
    : QWidget(parent)
{
    FormCreate(this);
}

void TFRMmain::FormCreate(QObject*)
{
    const lancador::CollectionFolders folders = lancador::collectionFoldersFrom(lancador::currentFolder());
    BaseDir = folders.baseDir;
    ConfigDir = folders.configDir;
    lancador::MovieEngine::setCollectionRoot(BaseDir);
}
