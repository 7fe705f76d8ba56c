#include "platform/movieengine.h"

#include "platform/shockwaveflash.h"

#include <QWidget>

namespace lancador {

namespace {

MovieEngine::Kind g_kind = MovieEngine::Kind::Ruffle;
QString g_collectionRoot;

// Plays nothing: the control keeps its movie path and takes clicks itself, so focus entries
// and visibility behave as with a real movie.
class PlainStage final : public MovieStage {
public:
    using MovieStage::MovieStage;
    void detach(TShockwaveFlash*) override {}
    void play(TShockwaveFlash*, const QString&) override {}
    void placementChanged(TShockwaveFlash*) override {}
    bool controlTakesClicks() const override { return true; }
};

} // namespace

void MovieEngine::setKind(Kind kind)
{
    g_kind = kind;
}

MovieEngine::Kind MovieEngine::kind()
{
    return g_kind;
}

void MovieEngine::setCollectionRoot(const QString& baseDir)
{
    g_collectionRoot = baseDir;
}

QString MovieEngine::collectionRoot()
{
    return g_collectionRoot;
}

MovieStage* MovieStage::forControl(TShockwaveFlash* control)
{
    QWidget* window = control->window();
    if (auto* existing = window->findChild<MovieStage*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new PlainStage(window);
}

} // namespace lancador
