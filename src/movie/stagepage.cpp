#include "movie/stagepage.h"

#include "movie/moviefileserver.h"
#include "movie/rufflestage.h"

#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>

#include <utility>

namespace lancador {

OwnServerOnly::OwnServerOnly(const MovieFileServer* server, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_server(server) {}

void OwnServerOnly::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!m_server->isOurs(info.requestUrl()))
        info.block(true);
}

StageBridge::StageBridge(QObject* parent)
    : StageChannel(parent) {}

StageBridge::~StageBridge() = default;

void StageBridge::attach(RuffleStage* stage) {
    m_stage = stage;
}

void StageBridge::ask(int id, std::function<void(const QVariantMap&)> answer) {
    const int request = m_nextRequest++;
    m_pendingAnswers.insert(request, std::move(answer));
    emit query(request, id);
}

void StageBridge::dropQuestions() {
    m_pageUp = false;
    const auto pending = std::exchange(m_pendingAnswers, {});
    for (const auto& answer : pending)
        answer({});
}

void StageBridge::ready() {
    m_pageUp = true;
    if (m_stage)
        m_stage->pageLoaded();
    else if (!m_warm)
        emit warm(m_warmFor);
}

void StageBridge::warmed() {
    m_warm = true;
}

void StageBridge::entered(int id) {
    if (m_stage)
        m_stage->onPlayerEntered(id);
}

void StageBridge::command(int id, const QString& command, const QString& args) {
    if (m_stage)
        m_stage->onPlayerCommand(id, command, args);
}

void StageBridge::failed(int id, const QString& url) {
    if (m_stage)
        m_stage->onPlayerFailed(id, url);
}

void StageBridge::shown(int id, const QString& url) {
    if (m_stage)
        m_stage->onPlayerShown(id, url);
}

void StageBridge::answered(int request, const QVariantMap& state) {
    if (auto answer = m_pendingAnswers.take(request))
        answer(state);
}

StagePage::StagePage(QWebEngineProfile* profile, QUrl home, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_home(std::move(home))
    , m_bridge(new StageBridge(this)) {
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
    return isMainFrame && url.adjusted(QUrl::RemoveFragment) == m_home;
}

} // namespace lancador
