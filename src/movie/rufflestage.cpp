#include "movie/rufflestage.h"

#include "movie/moviefileserver.h"
#include "movie/movietraits.h"
#include "movie/playeroptions.h"
#include "movie/shockwaveflash.h"
#include "movie/stagebridge.h"
#include "movie/stagecontext.h"
#include "movie/stagepage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>

namespace lancador {

namespace {

QString lowerFirst(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toLower() + text.mid(1);
}

// The control's settings as the player takes them.
PlayerSettings settingsOf(const TShockwaveFlash* control) {
    PlayerSettings settings;
    settings.scale = lowerFirst(control->Scale()); // "ShowAll" -> "showAll"
    settings.quality = control->Quality2().toLower();
    settings.wmode = control->WMode().toLower();
    settings.menu = control->Menu();
    settings.autoplay = control->Playing();
    return settings;
}

} // namespace

RuffleStage::RuffleStage(QWidget* window)
    : MovieStage(window)
    , m_window(window) {
    StageContext* context = StageContext::instance();
    m_view = new QWebEngineView(window);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->installEventFilter(this);
    m_view->setGeometry(window->rect());
    m_view->hide();
    m_watched.insert(window);
    window->installEventFilter(this);
    // A page that does not come up in time is replaced by a new one that takes the window's
    // movies (see replacePage).
    m_comeBack.setSingleShot(true);
    connect(&m_comeBack, &QTimer::timeout, this, &RuffleStage::replacePage);
    // A page that does not say it typed (a busy or dying renderer) holds the keys for a second
    // at most.
    m_typingTimeout.setSingleShot(true);
    m_typingTimeout.setInterval(1000);
    connect(&m_typingTimeout, &QTimer::timeout, this, [this] { textTyped(true); });
    // When the event loop ends, windows that are still open go after the application object's
    // children; the page must not outlive the profile it was made with.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &RuffleStage::shutDown);
    context->add(this);

    StagePage* spare = context->takeSparePage();
    usePage(spare ? spare : context->makePage(m_view));
    if (!spare) {
        loadPage();
    } else if (spare->bridge()->isPageUp()) {
        QTimer::singleShot(0, this, &RuffleStage::pageLoaded);
    } else {
        // A page made ahead still on its way up (the first window's, made at the program's
        // start) says it is up to this stage; one that does not in time is replaced.
        m_comeBack.start(spare->isLoading() ? StuckMs : ComeBackMs);
    }
}

void RuffleStage::prepareFirstPage(int movies) {
    StageContext::instance()->prepareFirstPage(movies);
}

RuffleStage::~RuffleStage() {
    if (StageContext* context = StageContext::existing())
        context->remove(this);
    for (QObject* watched : std::as_const(m_watched))
        watched->removeEventFilter(this);
    shutDown();
}

// Ends the page and its view, once: after this no order reaches the page, whose bridge goes with
// it, and the window's controls that go later find no player to take off it.
void RuffleStage::shutDown() {
    // Keys still waiting for typed text go with the page (StageKeys drops them).
    m_typing = 0;
    m_typingTimeout.stop();
    m_ready = false;
    m_comeBack.stop();
    m_players.clear();
    m_bridge = nullptr;
    m_page = nullptr;
    delete m_view;
}

// The stage's page from now on: the view shows it and the stage takes its reports.
void RuffleStage::usePage(StagePage* page) {
    page->setParent(m_view);
    m_page = page;
    m_bridge = page->bridge();
    m_bridge->attach(this);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &RuffleStage::rendererGone);
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        if (m_ready || page != m_page)
            return;
        // A page that has loaded says it is up at once; one that stays silent is stuck.
        if (ok) {
            m_comeBack.start(ComeBackMs);
            return;
        }
        // A page that cannot load is tried again, less often as it keeps failing.
        ++m_failedLoads;
        QTimer::singleShot(std::min(500 * m_failedLoads, 5000), this, &RuffleStage::loadPage);
    });
    m_view->setPage(page);
    keepViewOutOfTabOrder();
}

// The window's movies go into a new page: its page loaded but never said it was up (a page whose
// renderer died may come back that way), or it did not come up at all in a long while.
void RuffleStage::replacePage() {
    if (m_ready || !m_view)
        return;
    StagePage* old = m_page;
    StageContext* context = StageContext::instance();
    usePage(context->makePage(m_view));
    if (old) {
        old->disconnect(this);
        old->bridge()->attach(nullptr);
        old->deleteLater();
    }
    loadPage();
}

StageBridge* RuffleStage::liveBridge() const {
    return m_ready ? m_bridge.data() : nullptr;
}

void RuffleStage::endEngine() {
    StageContext::end();
}

bool RuffleStage::hasSparePage() {
    const StageContext* context = StageContext::existing();
    return context && context->hasWarmSpare();
}

void RuffleStage::prepareForNextWindow(int movies) {
    StageContext::instance()->prepareFor(movies);
}

bool RuffleStage::isBringingUpMovies() const {
    if (!m_ready)
        return !m_players.isEmpty();
    return std::any_of(m_players.cbegin(), m_players.cend(), [](const Player& player) {
        // A movie whose page never says it is shown (a page that came back from a dead renderer
        // may not) holds the next window's page back for a while only.
        return player.loaded && !player.settled && player.visible && !player.url.isEmpty() &&
               player.loadedAt.isValid() && player.loadedAt.elapsed() < BringingUpMs;
    });
}

QWebEnginePage* RuffleStage::page() const {
    return m_page;
}

void RuffleStage::loadPage() {
    if (!m_page || m_ready)
        return;
    m_page->loadHome();
    if (!m_comeBack.isActive())
        m_comeBack.start(StuckMs);
}

void RuffleStage::pageLoaded() {
    if (!m_page)
        return;
    StageContext::instance()->prepareSpareSoon();
    m_comeBack.stop();
    m_failedLoads = 0;
    m_ready = true;
    m_upSince.start();
    for (Player& player : m_players) {
        player.placed = false;
        player.loaded = false;
    }
    sync();
    emit pageReady();
}

void RuffleStage::rendererGone() {
    // The renderer died (crash, out of memory, killed): the window keeps running, the page
    // comes back and every player is handed over again with the movie it held. Should the page
    // not come back in time, its movies go into a new page (replacePage).
    // A renderer that dies again right after coming back (a movie that kills it) is given a
    // pause, so the window stays usable instead of reloading in a tight loop.
    m_ready = false;
    textTyped(true);
    if (m_bridge)
        m_bridge->dropQuestions();
    const bool soon = m_upSince.isValid() && m_upSince.elapsed() < 5000;
    m_comeBack.start(StuckMs);
    QTimer::singleShot(soon ? 2000 : 0, this, &RuffleStage::loadPage);
}

RuffleStage::Player* RuffleStage::playerFor(TShockwaveFlash* control, bool create) {
    auto it = m_players.find(control);
    if (it != m_players.end())
        return &it.value();
    if (!create)
        return nullptr;
    Player player;
    player.id = m_nextId++;
    player.control = control;
    return &m_players.insert(control, player).value();
}

RuffleStage::Player* RuffleStage::playerById(int id) {
    for (Player& player : m_players) {
        if (player.id == id)
            return player.control ? &player : nullptr;
    }
    return nullptr;
}

void RuffleStage::detach(TShockwaveFlash* control) {
    auto it = m_players.find(control);
    if (it == m_players.end())
        return;
    const int id = it->id;
    m_players.erase(it);
    if (StageBridge* bridge = liveBridge())
        emit bridge->remove(id);
    scheduleSync();
}

void RuffleStage::play(TShockwaveFlash* control, const QString& localFile) {
    MovieFileServer* server = StageContext::instance()->server();
    server->setCollectionRoot(MovieEngine::collectionRoot());
    Player* player = playerFor(control, true);
    player->localFile = localFile;
    player->url = localFile.isEmpty() ? QUrl() : server->fileUrl(localFile);
    player->loaded = false;
    player->placed = false;
    watchAncestors(control);
    if (!localFile.isEmpty() && player->url.isEmpty()) {
        // The resolver found it, but it cannot be served: hold nothing.
        QTimer::singleShot(0, control, &TShockwaveFlash::movieFailed);
    }
    scheduleSync();
}

void RuffleStage::placementChanged(TShockwaveFlash* control) {
    if (m_players.contains(control))
        scheduleSync();
}

void RuffleStage::focusMovie(TShockwaveFlash* control) {
    Player* player = playerFor(control, false);
    StageBridge* bridge = liveBridge();
    if (!player || !bridge || !m_view || player->url.isEmpty())
        return;
    m_keyboardControl = control;
    // The page counts this as the entry the control has already reported, so none follows.
    emit bridge->focus(player->id);
    m_view->setFocus(Qt::OtherFocusReason);
}

void RuffleStage::typeIntoMovie(const QString& text) {
    if (StageBridge* bridge = liveBridge()) {
        ++m_typing;
        m_typingTimeout.start();
        emit bridge->type(text);
    }
}

void RuffleStage::textTyped(bool all) {
    if (m_typing == 0)
        return;
    m_typing = all ? 0 : m_typing - 1;
    if (m_typing == 0) {
        m_typingTimeout.stop();
        emit typingDone();
    }
}

void RuffleStage::moveFocusOn(bool forward) {
    QWidget* from = m_keyboardControl ? static_cast<QWidget*>(m_keyboardControl.data()) : m_view.data();
    if (!from || !m_window)
        return;
    QWidget* next = from;
    for (;;) {
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        if (!next || next == from)
            return;
        const bool inView = next == m_view || m_view->isAncestorOf(next);
        if (!inView && next->window() == m_window && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled() &&
            next->isVisibleTo(m_window)) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

// The movies are reached by Tab through their controls, never through the view that draws them,
// which still takes the focus when a movie is clicked.
void RuffleStage::keepViewOutOfTabOrder() {
    if (!m_view)
        return;
    const QList<QWidget*> inside = m_view->findChildren<QWidget*>();
    for (QWidget* widget : inside + QList<QWidget*>{m_view.data()}) {
        if (widget->focusPolicy() & Qt::TabFocus)
            widget->setFocusPolicy(Qt::ClickFocus);
    }
}

void RuffleStage::watchAncestors(TShockwaveFlash* control) {
    for (QWidget* w = control->parentWidget(); w && w != m_window; w = w->parentWidget()) {
        if (m_watched.contains(w))
            continue;
        m_watched.insert(w);
        w->installEventFilter(this);
        connect(w, &QObject::destroyed, this, [this, w] { m_watched.remove(w); });
    }
}

bool RuffleStage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view) {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            QTimer::singleShot(0, this, &RuffleStage::keepViewOutOfTabOrder);
        return MovieStage::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ChildAdded:
    case QEvent::ZOrderChange:
        if (m_watched.contains(watched))
            scheduleSync();
        break;
    default:
        break;
    }
    return MovieStage::eventFilter(watched, event);
}

void RuffleStage::scheduleSync() {
    if (m_syncPending)
        return;
    m_syncPending = true;
    QMetaObject::invokeMethod(this, &RuffleStage::sync, Qt::QueuedConnection);
}

void RuffleStage::windowsChanged() {
    scheduleSync();
}

// Whether the modal window on top lies over the whole of this window. Its movies are then out of
// sight: they pause like hidden ones, and the page's thread is left to the window on top. A
// see-through window (one with a mask) covers nothing.
bool RuffleStage::isCovered() const {
    QWidget* top = QApplication::activeModalWidget();
    return top && top != m_window && top->isVisible() && !top->isMinimized() && top->mask().isEmpty() &&
           top->frameGeometry().contains(m_window->frameGeometry());
}

void RuffleStage::sync() {
    m_syncPending = false;
    if (!m_window || !m_view)
        return;

    const bool covered = isCovered();
    StageBridge* bridge = liveBridge();
    QRegion mask;
    for (auto it = m_players.begin(); it != m_players.end();) {
        Player& player = it.value();
        TShockwaveFlash* control = player.control;
        if (!control) {
            if (bridge)
                emit bridge->remove(player.id);
            it = m_players.erase(it);
            continue;
        }
        QRect rect(control->mapTo(m_window.data(), QPoint(0, 0)), control->size());
        for (QWidget* w = control->parentWidget(); w && w != m_window; w = w->parentWidget())
            rect &= QRect(w->mapTo(m_window.data(), QPoint(0, 0)), w->size());
        const bool visible =
            !covered && !player.url.isEmpty() && control->isVisibleTo(m_window) && !rect.isEmpty();
        if (visible)
            mask += rect;
        if (bridge) {
            if (!player.placed || rect != player.rect || visible != player.visible) {
                const QRect full(control->mapTo(m_window.data(), QPoint(0, 0)), control->size());
                emit bridge->place(player.id, full.x(), full.y(), full.width(), full.height(), visible);
                player.placed = true;
            }
            if (!player.loaded) {
                if (player.url.isEmpty()) {
                    emit bridge->unload(player.id);
                } else {
                    emit bridge->load(player.id,
                                      playerLoadOptions(*StageContext::instance()->server(), player.url,
                                                        movieTraitsOfFile(player.localFile), settingsOf(control)));
                }
                player.loaded = true;
                player.settled = false;
                player.loadedAt.start();
            }
        }
        player.rect = rect;
        player.visible = visible;
        ++it;
    }

    m_view->setGeometry(m_window->rect());
    if (mask.isEmpty()) {
        m_view->hide();
    } else {
        if (mask != m_mask || !m_view->isVisible())
            m_view->setMask(mask);
        m_view->show();
        m_view->raise();
        keepViewOutOfTabOrder();
    }
    m_mask = mask;
}

void RuffleStage::queryPlayer(TShockwaveFlash* control, std::function<void(const QVariantMap&)> answer) {
    const Player* player = playerFor(control, false);
    StageBridge* bridge = liveBridge();
    if (!bridge || !player) {
        QTimer::singleShot(0, this, [answer] { answer({}); });
        return;
    }
    // Orders still waiting for the next sync (a movie just set, a window just come back) go to
    // the page first, so the answer is about the movie now set and not the one it replaces.
    if (m_syncPending)
        sync();
    bridge->ask(player->id, std::move(answer));
}

void RuffleStage::onPlayerEntered(int id) {
    if (Player* player = playerById(id)) {
        m_keyboardControl = player->control;
        player->control->movieEntered();
    }
}

void RuffleStage::onPlayerCommand(int id, const QString& command, const QString& args) {
    if (Player* player = playerById(id))
        player->control->movieSentCommand(command, args);
}

void RuffleStage::onPlayerFailed(int id, const QString& url) {
    Player* player = playerById(id);
    if (player)
        player->settled = true;
    if (player && player->url.toString(QUrl::FullyEncoded) == url)
        player->control->movieFailed();
}

void RuffleStage::onPlayerShown(int id, const QString& url) {
    StageContext::instance()->prepareSpareSoon();
    Player* player = playerById(id);
    if (player)
        player->settled = true;
    if (player && player->url.toString(QUrl::FullyEncoded) == url)
        emit movieShown(player->control);
}

} // namespace lancador
