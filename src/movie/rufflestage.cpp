#include "movie/rufflestage.h"

#include "movie/deadkeys.h"
#include "movie/devicefonts.h"
#include "movie/moviefileserver.h"
#include "movie/movietraits.h"
#include "movie/shockwaveflash.h"
#include "movie/stagechannel.h"
#include "movie/systemmemory.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lancador {

namespace {

// Lets the pages reach our own server and nothing else: no other host, port, token or scheme.
class OwnServerOnly final : public QWebEngineUrlRequestInterceptor {
public:
    OwnServerOnly(const MovieFileServer* server, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_server(server) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!m_server->isOurs(info.requestUrl()))
            info.block(true);
    }

private:
    const MovieFileServer* m_server;
};

} // namespace

// The launcher's end of the page's channel: it gives the page's reports to the stage the page
// serves. Messages go in order, both ways. A page made ahead of its window talks to no stage until
// a window takes it.
class StageBridge final : public StageChannel {
    Q_OBJECT

public:
    using StageChannel::StageChannel;

    // The stage that takes the page's reports from now on.
    void attach(RuffleStage* stage) { m_stage = stage; }
    // Whether the page has come up, and whether the player's engine is loaded in it.
    bool isPageUp() const { return m_pageUp; }
    bool isWarm() const { return m_warm; }
    // How many players a page made ahead makes and lets go while it loads the engine (see warm()
    // in stage.js).
    void setWarmFor(int players) { m_warmFor = players; }
    int warmFor() const { return m_warmFor; }

    // Asks the page about a player; `answer` gets the page's reply, or an empty map when the page
    // goes before it replies.
    void ask(int id, std::function<void(const QVariantMap&)> answer) {
        const int request = m_nextRequest++;
        m_pendingAnswers.insert(request, std::move(answer));
        emit query(request, id);
    }
    // The page went away: questions it had not answered get an empty reply.
    void dropQuestions() {
        m_pageUp = false;
        const auto pending = std::exchange(m_pendingAnswers, {});
        for (const auto& answer : pending)
            answer({});
    }

    // Reports from the page.
    void ready() override {
        m_pageUp = true;
        if (m_stage)
            m_stage->pageLoaded();
        else if (!m_warm)
            emit warm(m_warmFor);
    }
    void warmed() override { m_warm = true; }
    void entered(int id) override {
        if (m_stage)
            m_stage->onPlayerEntered(id);
    }
    void command(int id, const QString& command, const QString& args) override {
        if (m_stage)
            m_stage->onPlayerCommand(id, command, args);
    }
    void failed(int id, const QString& url) override {
        if (m_stage)
            m_stage->onPlayerFailed(id, url);
    }
    void shown(int id, const QString& url) override {
        if (m_stage)
            m_stage->onPlayerShown(id, url);
    }
    void answered(int request, const QVariantMap& state) override {
        if (auto answer = m_pendingAnswers.take(request))
            answer(state);
    }

private:
    QPointer<RuffleStage> m_stage;
    QHash<int, std::function<void(const QVariantMap&)>> m_pendingAnswers;
    int m_nextRequest = 1;
    bool m_pageUp = false;
    bool m_warm = false;
    int m_warmFor = 1;
};

// The stage's page: it stays on our page and opens no windows; its console goes nowhere. It plays
// its sounds from the first frame, as the old plug-in did, with no click into the page first
// (only the launcher's own pages, which show nothing but the collection's movies), and talks to
// the program through its bridge. The web channel's script is one of the page's own files, not a
// script the profile adds to it: a page that comes back from a dead renderer may come without
// the scripts added to it, and could then never talk to the program.
class StagePage final : public QWebEnginePage {
    Q_OBJECT

public:
    StagePage(QWebEngineProfile* profile, QUrl home, QObject* parent)
        : QWebEnginePage(profile, parent)
        , m_home(std::move(home))
        , m_bridge(new StageBridge(this)) {
        setBackgroundColor(Qt::transparent);
        settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        auto* channel = new QWebChannel(this);
        channel->registerObject(StageChannel::name(), m_bridge);
        setWebChannel(channel);
    }

    StageBridge* bridge() const { return m_bridge; }
    void loadHome() {
        m_bridge->dropQuestions();
        load(m_home);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return isMainFrame && url.adjusted(QUrl::RemoveFragment) == m_home;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    QUrl m_home;
    StageBridge* m_bridge;
};

namespace {

// What every stage of the run shares: the file server and one off-the-record profile. It lives
// as long as the application object; the pages, children of their windows, go first.
class StageContext final : public QObject {
public:
    static StageContext* instance() {
        if (!slot())
            slot() = new StageContext(QCoreApplication::instance());
        return slot();
    }
    // The context if it is (still) there, without making one.
    static StageContext* existing() { return slot(); }
    // Ends the context: the stages still there end their pages first.
    static void end() {
        delete slot();
        slot() = nullptr;
    }

    MovieFileServer* server() const { return m_server; }
    QWebEngineProfile* profile() const { return m_profile; }
    QUrl home() const { return m_server->pageUrl(QStringLiteral("stage.html")); }

    // A page made ahead for the next window to take, nullptr when there is none. Once it is warm
    // (see warm() in stage.js) the window only adds its players; before, it has at least a head
    // start. A page still on its way up goes: the window makes its own, which it watches from
    // the start.
    StagePage* takeSparePage() {
        if (!m_spare)
            return nullptr;
        StagePage* page = m_spare;
        page->disconnect(this);
        m_spare = nullptr;
        return page;
    }

    // Makes the first window's page at once, before the window: the web engine starts and the
    // page loads while the program builds its windows.
    void prepareFirstPage(int movies) {
        m_nextWindowMovies = std::max(1, movies);
        m_spareTimer.stop();
        m_startingUp = true;
        makeSpare();
        m_startingUp = false;
    }
    bool hasWarmSpare() const { return m_spare && m_spare->bridge()->isWarm(); }

    // Makes the next spare page once the stages have been quiet for a while, so that its loading
    // never competes with a window that is still bringing up its movies.
    void prepareSpareSoon() { m_spareTimer.start(); }

    ~StageContext() override {
        for (RuffleStage* stage : std::as_const(m_stages))
            stage->shutDown();
        delete m_spare;
        // The pages are gone: the profile they were made with may go now, before the server.
        delete m_profile;
        if (slot() == this)
            slot() = nullptr;
    }

    // The next window shows `movies` movies. A page made ahead with room for fewer players than
    // that goes, and the next quiet moment makes one with room for them all.
    void prepareFor(int movies) {
        m_nextWindowMovies = std::max(1, movies);
        if (m_spare && m_spare->bridge()->warmFor() < m_nextWindowMovies) {
            m_spare->disconnect(this);
            m_spare->deleteLater();
            m_spare = nullptr;
            prepareSpareSoon();
        }
    }

    void add(RuffleStage* stage) { m_stages.append(stage); }
    void remove(RuffleStage* stage) { m_stages.removeAll(stage); }

protected:
    // A window of the program that opens, closes, moves or changes size may cover another one
    // or uncover it: every stage looks again.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (watched->isWidgetType() && stageOfView(static_cast<QWidget*>(watched)))
                return keyForMovie(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
            break;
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

private:
    // The stage whose view holds `widget`, if any.
    RuffleStage* stageOfView(QWidget* widget) const {
        for (RuffleStage* stage : m_stages) {
            QWebEngineView* view = stage->view();
            if (view && (widget == view || view->isAncestorOf(widget)))
                return stage;
        }
        return nullptr;
    }

    // A key typed into a movie. Tab and Shift+Tab move through the window's controls, as they do
    // everywhere else on the window (the page would keep them). A dead key waits for the next
    // key and the two reach the movie as the one accented letter they make. True when the key
    // was taken here.
    bool keyForMovie(QWidget* receiver, QKeyEvent* key) {
        const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && others == Qt::NoModifier) {
            m_pendingAccent = QChar();
            stageOfView(receiver)->moveFocusOn(key->key() == Qt::Key_Tab &&
                                               !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        const QChar accent = DeadKeys::accentOf(key->key());
        if (!accent.isNull()) {
            const QChar before = m_pendingAccent;
            m_pendingAccent = accent;
            if (!before.isNull())
                stageOfView(receiver)->typeIntoMovie(DeadKeys::compose(before, QString()));
            return true;
        }
        if (m_pendingAccent.isNull() || key->text().isEmpty())
            return false; // a plain key, or Shift on its way to a capital
        const QString text = DeadKeys::compose(m_pendingAccent, key->text());
        m_pendingAccent = QChar();
        stageOfView(receiver)->typeIntoMovie(text);
        return true;
    }

    static QPointer<StageContext>& slot() {
        static QPointer<StageContext> context;
        return context;
    }

    explicit StageContext(QObject* parent)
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
        m_spareTimer.setSingleShot(true);
        m_spareTimer.setInterval(500);
        connect(&m_spareTimer, &QTimer::timeout, this, &StageContext::makeSpare);
        // The page must not outlive the profile it was made with.
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            m_spareTimer.stop();
            delete m_spare;
        });
    }

    void makeSpare() {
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
        m_spare = new StagePage(m_profile, home(), this);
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

    MovieFileServer* m_server;
    QWebEngineProfile* m_profile;
    QList<RuffleStage*> m_stages;
    QChar m_pendingAccent; // a dead key typed into a movie, waiting for its letter
    QPointer<StagePage> m_spare;
    QTimer m_spareTimer;
    int m_nextWindowMovies = 1;
    bool m_startingUp = false;
    // The memory the system must still have to spare for a page to be made ahead: the page and
    // the room it makes take some 100-150 MB, and the window on the screen must not run short.
    static constexpr qint64 SpareNeedsAvailableBytes = qint64(1024) << 20;
};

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
    // When the event loop ends, windows that are still open go after the application object's
    // children; the page must not outlive the profile it was made with.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &RuffleStage::shutDown);
    context->add(this);

    StagePage* spare = context->takeSparePage();
    usePage(spare ? spare : new StagePage(context->profile(), context->home(), m_view));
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
    usePage(new StagePage(context->profile(), context->home(), m_view));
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
    if (StageBridge* bridge = liveBridge())
        emit bridge->type(text);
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

// The player's load options. Every command reaches the control, so scripts are always allowed to
// send them; the movie gets no links, no network beyond our server and none of the player's own
// panels. What the movie loads by a relative path comes from the movie's own folder, also for the
// movies it loads in turn, as with the old plug-in.
// The most room the stage page makes at once in the engine's memory before its players start: an
// eighth of what the system has to give at the launcher's start, at most eight players' worth
// (256 MiB), so that the engine's allocator, which traps when it fails, is never asked for memory
// the system may not have.
static qint64 engineRoomBytes() {
    static const qint64 room = [] {
        constexpr qint64 MostRoom = qint64(256) * 1024 * 1024;
        const qint64 available = availableMemoryBytes();
        return available < 0 ? MostRoom / 2 : std::min(MostRoom, available / 8);
    }();
    return room;
}

QJsonObject playerLoadOptions(const MovieFileServer& server, const QUrl& url, const MovieTraits& traits,
                              const PlayerSettings& settings) {
    QJsonObject options;
    options[u"url"] = url.toString(QUrl::FullyEncoded);
    options[u"base"] = url.resolved(QUrl(QStringLiteral("."))).toString(QUrl::FullyEncoded);
    // Only movies with text in the computer's fonts get the fonts: each player holds its own copy
    // of them.
    if (traits.usesDeviceFonts) {
        options[u"fontSources"] = QJsonArray{server.deviceFontsUrl().toString(QUrl::FullyEncoded)};
        options[u"defaultFonts"] = QJsonObject{{u"sans"_s, QJsonArray{sansFontName()}},
                                               {u"serif"_s, QJsonArray{serifFontName()}},
                                               {u"typewriter"_s, QJsonArray{typewriterFontName()}}};
    }
    // Read by the page, not the player: a page whose movies all stand still rests (stage.js).
    options[u"still"] = traits.standsStill;
    // Read by the page too: a page whose movies make no sound keeps its audio outputs stopped.
    options[u"silent"] = traits.makesNoSound;
    // Read by the page too: the most room it makes at once in the engine's memory (stage.js).
    options[u"room"] = double(engineRoomBytes());
    options[u"scale"] = settings.scale;
    options[u"quality"] = settings.quality;
    options[u"wmode"] = settings.wmode;
    options[u"menu"] = settings.menu;
    options[u"contextMenu"] = settings.menu ? QStringLiteral("on") : QStringLiteral("off");
    options[u"autoplay"] = settings.autoplay ? QStringLiteral("on") : QStringLiteral("off");
    options[u"allowScriptAccess"] = true;
    options[u"splashScreen"] = false;
    options[u"unmuteOverlay"] = QStringLiteral("hidden");
    options[u"openUrlMode"] = QStringLiteral("deny");
    options[u"letterbox"] = QStringLiteral("off");
    options[u"preferredRenderer"] = QStringLiteral("canvas");
    options[u"warnOnUnsupportedContent"] = false;
    options[u"showSwfDownload"] = false;
    options[u"allowFullscreen"] = false;
    options[u"logLevel"] = settings.logLevel;
    return options;
}

} // namespace lancador

#include "rufflestage.moc"
