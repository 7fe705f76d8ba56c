#include "movie/stagecontext.h"

#include "movie/movieengine.h"
#include "movie/moviefileserver.h"
#include "movie/ownserveronly.h"
#include "movie/rufflestage.h"
#include "movie/stagebridge.h"
#include "movie/stagekeys.h"
#include "movie/stagepage.h"
#include "movie/systemmemory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>

namespace lancador {

QPointer<StageContext>& StageContext::slot() {
    static QPointer<StageContext> context;
    return context;
}

StageContext* StageContext::instance() {
    if (!slot())
        slot() = new StageContext(QCoreApplication::instance());
    return slot();
}

StageContext* StageContext::existing() {
    return slot();
}

void StageContext::end() {
    delete slot();
    slot() = nullptr;
}

StageContext::StageContext(QObject* parent)
    : QObject(parent)
    , m_server(new MovieFileServer(runtimeDir(), this))
    , m_profile(new QWebEngineProfile(this)) // no storage name: off the record, writes nothing
{
    m_server->listen();
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    m_profile->setUrlRequestInterceptor(new OwnServerOnly(m_server, m_profile));
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::instance()->installEventFilter(
        new StageKeys([this](QWidget* widget) { return stageOfView(widget); }, this));
    m_spareTimer.setSingleShot(true);
    m_spareTimer.setInterval(500);
    connect(&m_spareTimer, &QTimer::timeout, this, &StageContext::makeSpare);
    // The page must not outlive the profile it was made with.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        m_spareTimer.stop();
        delete m_spare;
    });
}

StageContext::~StageContext() {
    for (RuffleStage* stage : std::as_const(m_stages))
        stage->shutDown();
    delete m_spare;
    // The pages are gone: the profile they were made with may go now, before the server.
    delete m_profile;
    if (slot() == this)
        slot() = nullptr;
}

QUrl StageContext::home() const {
    return m_server->pageUrl(QStringLiteral("stage.html"));
}

StagePage* StageContext::makePage(QObject* parent) const {
    return new StagePage(m_profile, home(), engineRoomBytes(), parent);
}

StagePage* StageContext::takeSparePage() {
    if (!m_spare)
        return nullptr;
    StagePage* page = m_spare;
    page->disconnect(this);
    m_spare = nullptr;
    return page;
}

void StageContext::prepareFirstPage(int movies) {
    m_nextWindowMovies = std::max(1, movies);
    m_spareTimer.stop();
    m_startingUp = true;
    makeSpare();
    m_startingUp = false;
}

bool StageContext::hasWarmSpare() const {
    return m_spare && m_spare->bridge()->isWarm();
}

void StageContext::prepareFor(int movies) {
    m_nextWindowMovies = std::max(1, movies);
    if (m_spare && m_spare->bridge()->warmFor() < m_nextWindowMovies) {
        m_spare->disconnect(this);
        m_spare->deleteLater();
        m_spare = nullptr;
        prepareSpareSoon();
    }
}

bool StageContext::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            for (RuffleStage* stage : std::as_const(m_stages))
                stage->windowsChanged();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

RuffleStage* StageContext::stageOfView(QWidget* widget) const {
    for (RuffleStage* stage : m_stages) {
        QWebEngineView* view = stage->view();
        if (view && (widget == view || view->isAncestorOf(widget)))
            return stage;
    }
    return nullptr;
}

void StageContext::makeSpare() {
    if (m_spare || QCoreApplication::closingDown())
        return;
    // Where the computer is short of memory, no page waits: each window makes its own when
    // it opens, slower but without the page made ahead's memory.
    if (!m_startingUp && availableMemoryBytes() >= 0 && availableMemoryBytes() < SpareNeedsAvailableBytes)
        return;
    // Not while a window is still bringing up its movies: they share the page's thread.
    for (const RuffleStage* stage : std::as_const(m_stages))
        if (stage->isBringingUpMovies()) {
            m_spareTimer.start();
            return;
        }
    m_spare = makePage(this);
    m_spare->bridge()->setWarmFor(m_nextWindowMovies);
    // A spare that cannot come up, or whose renderer goes, is dropped (once: a renderer that
    // dies also ends the page's load); the next quiet moment makes another.
    const auto drop = [this, page = m_spare.data()] {
        if (m_spare != page)
            return;
        page->disconnect(this);
        page->deleteLater();
        m_spare = nullptr;
    };
    connect(m_spare.data(), &QWebEnginePage::renderProcessTerminated, this, drop);
    connect(m_spare.data(), &QWebEnginePage::loadFinished, this, [drop](bool ok) {
        if (!ok)
            drop();
    });
    // A page made while a dead renderer is being replaced may load and never come up: one
    // that is not up in a long while is dropped too, and the next quiet moment makes another.
    QTimer::singleShot(RuffleStage::StuckMs, m_spare.data(), [this, drop, page = m_spare.data()] {
        if (!page->bridge()->isPageUp()) {
            drop();
            prepareSpareSoon();
        }
    });
    m_spare->loadHome();
}

} // namespace lancador
