/*
 * Exposes a bridge object to page scripts over a web channel and pins the main frame to the home
 * address.
 */
#include "movie/stagepage.h"

#include "movie/stagebridge.h"

#include <QColor>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <utility>

namespace lancador {

StagePage::StagePage(QWebEngineProfile* profile, QUrl home, qint64 engineRoom, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_home(std::move(home))
    , m_bridge(new StageBridge(this, engineRoom)) {
    setBackgroundColor(Qt::transparent);
    settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    auto* channel = new QWebChannel(this);
    channel->registerObject(StageChannel::name(), m_bridge);
    setWebChannel(channel);
}

void StagePage::loadHome() {
    m_bridge->dropQuestions();
    load(m_home);
}

bool StagePage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    // Only the requested address loses its fragment before the comparison, so m_home must be given
    // without one or nothing would ever match.
    return isMainFrame && url.adjusted(QUrl::RemoveFragment) == m_home;
}

} // namespace lancador
