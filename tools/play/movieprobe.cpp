#include "movieprobe.h"

#include "pictures.h"

#include "movie/moviefileserver.h"
#include "movie/movietraits.h"
#include "movie/ownserveronly.h"
#include "movie/playeroptions.h"
#include "movie/stagechannel.h"
#include "movie/systemmemory.h"

#include <QFile>
#include <QJsonObject>
#include <QVariantMap>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>

namespace lancador {

namespace {

// The size the movie is played at: the old plug-in's usual stage, which the pictures keep.
constexpr int PlayerWidth = 640;
constexpr int PlayerHeight = 480;
// The messages kept of one movie: a movie that warns on every frame says it once anyway.
constexpr int MaxMessages = 20;
// How long, after the page says the movie is shown, a picture of one colour is taken again.
constexpr int FirstPictureMs = 1000;
constexpr int FirstPictureRetryMs = 100;
// The pointer goes over the stage in steps of these many stage pixels, across and down: the
// smallest button a child is given to press, 48 by 23, is passed over at least twice each way.
constexpr int TargetStepX = 16;
constexpr int TargetStepY = 11;
// How long after a click its picture is taken: about a second, as a child clicks one thing after
// another.
constexpr int ClickGapMs = 1000;
// How long after the pointer left the stage the picture the first click is set beside is taken:
// a few frames, for the buttons' idle looks to be drawn.
constexpr int SettleMs = 200;
// A page that has not answered in this long after a click is held by a frame that never ends.
constexpr int AnswerMs = 5000;

static_assert(int(ConsoleLevel::Info) == int(QWebEnginePage::InfoMessageLevel) &&
              int(ConsoleLevel::Warning) == int(QWebEnginePage::WarningMessageLevel) &&
              int(ConsoleLevel::Error) == int(QWebEnginePage::ErrorMessageLevel));

const QString LoadNote = QStringLiteral("lancador-play:load ");
const QString PlayerNote = QStringLiteral("lancador-play:player ");

QString scriptOfResource(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The probe's end of the stage page's channel: of the page's reports it takes the page coming
// up, and a player shown or refusing its movie.
class ProbeBridge final : public StageChannel {
    Q_OBJECT

public:
    using StageChannel::StageChannel;

    void ready() override { emit pageReady(); }
    void warmed() override {}
    void entered(int) override {}
    void command(int id, const QString&, const QString&) override { emit playerCommand(id); }
    void failed(int id, const QString&) override { emit playerFailed(id); }
    void shown(int id, const QString&) override { emit playerShown(id); }
    void answered(int, const QVariantMap&) override {}
    void typed() override {}

signals:
    void pageReady();
    void playerFailed(int id);
    void playerShown(int id);
    void playerCommand(int id);
};

// The stage page as a probe loads it: its console goes to the probe, it stays on its page, reaches
// only the launcher's server, plays muted, and carries the probe's script and the bridge.
class ProbePage final : public QWebEnginePage {
    Q_OBJECT

public:
    ProbePage(QWebEngineProfile* profile, const MovieFileServer& server, QObject* parent)
        : QWebEnginePage(profile, parent)
        , m_home(server.pageUrl(QStringLiteral("stage.html")))
        , m_bridge(new ProbeBridge(this, engineRoomBytes())) {
        settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        // It reaches the launcher's server and nothing else, as the launcher's pages do.
        setUrlRequestInterceptor(new OwnServerOnly(&server, this));
        // A probe plays no sound: the movie's sound still runs, into a muted page.
        setAudioMuted(true);
        setBackgroundColor(Qt::white);

        QWebEngineScript probeScript;
        probeScript.setName(QStringLiteral("probe"));
        probeScript.setSourceCode(scriptOfResource(QStringLiteral(":/lancador-play/probe.js")));
        probeScript.setInjectionPoint(QWebEngineScript::DocumentCreation);
        probeScript.setWorldId(QWebEngineScript::MainWorld);
        scripts().insert(probeScript);

        auto* channel = new QWebChannel(this);
        channel->registerObject(StageChannel::name(), m_bridge);
        setWebChannel(channel);
    }

    ProbeBridge* bridge() const { return m_bridge; }
    void loadHome() {
        m_players = 0;
        load(m_home);
    }
    // Whether a movie has played in the page: it is up, the player's engine loaded, and the next
    // movie is one more player in it.
    bool hasPlayed() const { return m_players > 0; }
    // The number of the next player in this load of the page, as probe.js counts them (its id
    // on the stage too); the previous one's, 0 for none.
    int nextPlayer() { return ++m_players; }
    int lastPlayer() const { return m_players; }

signals:
    void consoleMessage(int level, const QString& message);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return isMainFrame && url.adjusted(QUrl::RemoveFragment) == m_home;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int,
                                  const QString&) override {
        emit consoleMessage(int(level), message);
    }

private:
    QUrl m_home;
    ProbeBridge* m_bridge;
    int m_players = 0;
};

MovieProbe::MovieProbe(QWebEngineProfile* profile, const MovieFileServer& server, QString localFile, Timing timing,
                       std::unique_ptr<QWebEngineView> view, QObject* parent)
    : QObject(parent)
    , m_server(server)
    , m_localFile(std::move(localFile))
    , m_timing(timing)
    , m_view(std::move(view)) {
    if (m_view) {
        m_page = qobject_cast<ProbePage*>(m_view->page());
    }
    if (!m_page) {
        m_view = std::make_unique<QWebEngineView>();
        m_page = new ProbePage(profile, server, m_view.get());
        m_view->setPage(m_page);
        m_view->resize(PlayerWidth, PlayerHeight);
    }
    ProbeBridge* bridge = m_page->bridge();
    connect(m_page, &ProbePage::consoleMessage, this, &MovieProbe::noteConsole);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    finish(ProbeResult::Outcome::Crashed);
            });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok)
            finish(ProbeResult::Outcome::Failed);
    });
    connect(bridge, &ProbeBridge::pageReady, this, &MovieProbe::playMovie);
    connect(bridge, &ProbeBridge::playerShown, this, [this](int id) {
        if (id == m_player)
            shown();
    });
    // A command the movie sends the launcher after a click is its answer, whatever its picture.
    connect(bridge, &ProbeBridge::playerCommand, this, [this](int id) {
        if (id == m_player && m_click > 0)
            m_commanded = true;
    });
    connect(bridge, &ProbeBridge::playerFailed, this, [this](int id) {
        if (id != m_player)
            return;
        // The engine's last words come on the console right after.
        QTimer::singleShot(300, this, [this] { finish(ProbeResult::Outcome::Failed); });
    });

    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] { finish(ProbeResult::Outcome::TimedOut); });
    m_answer.setSingleShot(true);
    connect(&m_answer, &QTimer::timeout, this, &MovieProbe::frozen);
}

MovieProbe::~MovieProbe() {
    if (m_view)
        m_view.release()->deleteLater();
}

std::unique_ptr<QWebEngineView> MovieProbe::takeView() {
    return m_done ? std::move(m_view) : nullptr;
}

void MovieProbe::start() {
    m_clock.start();
    m_limit.start(m_timing.limitMs);
    // Shown on the off-screen surface: a page that is not shown would get no frames to play in.
    m_view->show();
    if (m_page->hasPlayed())
        QMetaObject::invokeMethod(this, &MovieProbe::playMovie, Qt::QueuedConnection);
    else
        m_page->loadHome();
}

// The movie is one more player in the page, the previous movie's player gone first, as a window
// of the launcher changes its movies: the page and the player's engine in it are not made again.
void MovieProbe::playMovie() {
    if (m_done || !m_page)
        return;
    ProbeBridge* bridge = m_page->bridge();
    if (const int previous = m_page->lastPlayer())
        emit bridge->remove(previous);
    m_player = m_page->nextPlayer();
    const QUrl url = m_server.fileUrl(m_localFile);
    if (url.isEmpty()) {
        finish(ProbeResult::Outcome::Failed);
        return;
    }
    emit bridge->place(m_player, 0, 0, PlayerWidth, PlayerHeight, true);
    PlayerSettings settings;
    // The engine's warnings too: features it does not have, files it could not load.
    settings.logLevel = QStringLiteral("warn");
    QJsonObject options = playerLoadOptions(m_server, url, movieTraitsOfFile(m_localFile), settings);
    // The engine would cut a script that runs too long and go on; a script still running at the
    // probe's limit, or long after a click, is a movie that hangs, which the probe finds first.
    options[u"maxExecutionDuration"] = std::max(m_timing.limitMs, AnswerMs) / 1000 + 10;
    // The player asks the page before it opens a web page, and the page notes the address and
    // says no (probe.js): the launcher's players open none either, but say nothing of it.
    options[u"openUrlMode"] = QStringLiteral("confirm");
    emit bridge->load(m_player, options);
}

void MovieProbe::shown() {
    if (m_shown || m_done)
        return;
    m_shown = true;
    m_shownAt.start();
    // From here the probe takes little of the processors: the next movie may start.
    emit waiting();
    takeFirstPicture();
}

// The page says a movie is shown once the player has had two frames to draw it, which a movie
// whose first frame waits on its fonts or parts may not have used: while the picture is still one
// colour it is taken again, for a little while.
void MovieProbe::takeFirstPicture() {
    takePicture(&ProbeResult::first, [this] {
        if (isOneColour(m_result.first) && m_shownAt.elapsed() < FirstPictureMs) {
            QTimer::singleShot(FirstPictureRetryMs, this, &MovieProbe::takeFirstPicture);
            return;
        }
        QTimer::singleShot(m_timing.playMs, this, [this] {
            takePicture(&ProbeResult::later, [this] {
                if (m_timing.clicks > 0)
                    findTargets();
                else
                    finish(ProbeResult::Outcome::Played);
            });
        });
    });
}

void MovieProbe::takePicture(QImage ProbeResult::*slot, std::function<void()> then) {
    takePicture([this, slot, then = std::move(then)](const QImage& picture) {
        m_result.*slot = picture;
        then();
    });
}

void MovieProbe::takePicture(std::function<void(const QImage&)> then) {
    ask(QStringLiteral("window.lancadorPicture()"), [then = std::move(then)](const QVariant& value) {
        const QString url = value.toString();
        const qsizetype comma = url.indexOf(QLatin1Char(','));
        then(comma > 0 ? QImage::fromData(QByteArray::fromBase64(url.mid(comma + 1).toLatin1()), "PNG")
                       : QImage());
    });
}

void MovieProbe::ask(const QString& script, std::function<void(const QVariant&)> then) {
    if (!m_page || m_done)
        return;
    if (m_clicking)
        m_answer.start(AnswerMs);
    m_page->runJavaScript(
        script, [this, guard = QPointer<MovieProbe>(this), then = std::move(then)](const QVariant& value) {
            if (!guard || m_done)
                return;
            m_answer.stop();
            then(value);
        });
}

// Once the movie has played its seconds, the pointer goes over the whole stage and finds where the
// player shows the hand: what a child would click. From here on each step has its own time, and
// the movie none in all: a page that does not answer is a frozen movie.
void MovieProbe::findTargets() {
    m_limit.stop();
    m_clicking = true;
    ask(QStringLiteral("window.lancadorTargets(%1, %2)").arg(TargetStepX).arg(TargetStepY),
        [this](const QVariant& value) {
            const QVariantList targets = value.toList();
            m_result.targets = int(targets.size());
            for (const QVariant& target : targets) {
                const QVariantList point = target.toList();
                if (point.size() == 2 && int(m_targets.size()) < m_timing.clicks)
                    m_targets.emplace_back(point[0].toDouble(), point[1].toDouble());
            }
            if (m_targets.empty()) {
                finish(ProbeResult::Outcome::Played);
                return;
            }
            QTimer::singleShot(SettleMs, this, [this] {
                takePicture([this](const QImage& picture) {
                    m_before = picture;
                    clickNext();
                });
            });
        });
}

// Clicks the targets one after another, each once, about a second apart, in the same page: a
// click may change what the next one finds, as it would for a child.
void MovieProbe::clickNext() {
    if (m_click >= int(m_targets.size())) {
        m_result.afterClicks = m_before;
        finish(ProbeResult::Outcome::Played);
        return;
    }
    const int number = ++m_click;
    m_commanded = false;
    const QPointF at = m_targets[std::size_t(number - 1)];
    m_result.clicks.push_back({at, ProbeResult::Click::Result::Same});
    ask(QStringLiteral("window.lancadorClick(%1, %2, %3)").arg(at.x()).arg(at.y()).arg(number),
        [this](const QVariant& value) {
            if (value.toString() != u"clicked") {
                m_result.clicks.back().result = ProbeResult::Click::Result::Gone;
                clickNext();
                return;
            }
            QTimer::singleShot(ClickGapMs, this, [this] {
                takePicture([this](const QImage& picture) {
                    using Result = ProbeResult::Click::Result;
                    m_result.clicks.back().result = picturesDiffer(m_before, picture) ? Result::Changed
                                                    : m_commanded                     ? Result::Command
                                                                                      : Result::Same;
                    if (!picture.isNull())
                        m_before = picture;
                    clickNext();
                });
            });
        });
}

// The page gave no answer in time: the movie's frame never ends. The page goes with the result.
void MovieProbe::frozen() {
    if (m_done)
        return;
    m_result.frozenAt = m_click;
    if (m_click > 0)
        m_result.clicks.back().result = ProbeResult::Click::Result::Frozen;
    m_result.afterClicks = m_before;
    finish(ProbeResult::Outcome::Played);
}

void MovieProbe::noteConsole(int level, const QString& message) {
    // The page's console says when each player came in, in order with what the players say:
    // what comes before this movie's player was a previous movie's.
    if (message.startsWith(PlayerNote)) {
        m_heard = m_player > 0 && QStringView(message).mid(PlayerNote.size()).toInt() == m_player;
        return;
    }
    if (message.startsWith(LoadNote)) {
        // "<player> <click> <status or blocked> <url>"
        const QStringList parts = message.mid(LoadNote.size()).split(QLatin1Char(' '));
        if (parts.size() < 4 || parts[0].toInt() != m_player)
            return;
        const QString& kind = parts[2];
        const QUrl url(parts.mid(3).join(QLatin1Char(' ')));
        ProbeResult::Load load;
        load.click = parts[1].toInt();
        const QString files = m_server.urlPrefix() + QStringLiteral("files/");
        const QString address = url.toString(QUrl::FullyEncoded);
        load.path = address.startsWith(files) ? QUrl::fromPercentEncoding(address.mid(files.size()).toUtf8())
                                              : url.toDisplayString();
        load.kind = kind == u"blocked" ? ProbeResult::Load::Kind::Blocked
                    : kind == u"403"   ? ProbeResult::Load::Kind::Refused
                                       : ProbeResult::Load::Kind::Missing;
        // The page's own files are not the movie's parts.
        if (address.startsWith(files) || !m_server.isOurs(url)) {
            const bool known = std::any_of(m_result.loads.cbegin(), m_result.loads.cend(),
                                           [&load](const ProbeResult::Load& l) { return l.path == load.path; });
            if (!known)
                m_result.loads.push_back(load);
        }
        return;
    }
    if (!m_heard)
        return;
    std::optional<EngineMessage> said = engineMessage(ConsoleLevel(level), message);
    if (!said || m_result.messages.size() >= MaxMessages)
        return;
    said->text = withCollectionPaths(said->text, m_server.urlPrefix());
    if (std::none_of(m_result.messages.cbegin(), m_result.messages.cend(),
                     [&said](const ProbeResult::Message& heard) { return heard.said == *said; }))
        m_result.messages.push_back({std::move(*said), m_click});
}

void MovieProbe::finish(ProbeResult::Outcome outcome) {
    if (m_done)
        return;
    m_done = true;
    m_limit.stop();
    m_answer.stop();
    m_result.outcome = outcome;
    m_result.player = m_player;
    m_result.milliseconds = m_clock.elapsed();
    if (m_page) {
        m_page->disconnect(this);
        m_page->bridge()->disconnect(this);
    }
    // Only a page whose movie played serves the next one: one whose renderer hangs or died goes,
    // and one whose player refused its movie or stopped with a panic may have an engine no
    // longer sound. It goes with its renderer, once out of the page's own signal, which may
    // have brought us here.
    if (outcome != ProbeResult::Outcome::Played || m_result.frozenAt >= 0 || !m_page)
        m_view.release()->deleteLater();
    emit finished(m_result);
}

} // namespace lancador

#include "movieprobe.moc"
