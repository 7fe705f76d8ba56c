#include "playqueue.h"

#include "pictures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineView>

#include <cstdio>
#include <memory>
#include <tuple>
#include <utility>

namespace lancador {

namespace {

QString outcomeName(ProbeResult::Outcome outcome) {
    switch (outcome) {
    case ProbeResult::Outcome::Played:
        return QStringLiteral("played");
    case ProbeResult::Outcome::Failed:
        return QStringLiteral("failed");
    case ProbeResult::Outcome::Crashed:
        return QStringLiteral("crashed");
    case ProbeResult::Outcome::TimedOut:
        break;
    }
    return QStringLiteral("timeout");
}

QString loadKindName(ProbeResult::Load::Kind kind) {
    switch (kind) {
    case ProbeResult::Load::Kind::Missing:
        return QStringLiteral("missing");
    case ProbeResult::Load::Kind::Refused:
        return QStringLiteral("refused");
    case ProbeResult::Load::Kind::Blocked:
        break;
    }
    return QStringLiteral("blocked");
}

QString clickResultName(ProbeResult::Click::Result result) {
    switch (result) {
    case ProbeResult::Click::Result::Changed:
        return QStringLiteral("changed");
    case ProbeResult::Click::Result::Command:
        return QStringLiteral("command");
    case ProbeResult::Click::Result::Same:
        return QStringLiteral("same");
    case ProbeResult::Click::Result::Gone:
        return QStringLiteral("gone");
    case ProbeResult::Click::Result::Frozen:
        break;
    }
    return QStringLiteral("frozen");
}

} // namespace

PlayQueue::PlayQueue(QWebEngineProfile* profile, const MovieFileServer& server, QString pictureDir, int jobs,
                     MovieProbe::Timing timing, QObject* parent)
    : QObject(parent)
    , m_profile(profile)
    , m_server(server)
    , m_pictureDir(std::move(pictureDir))
    , m_jobs(std::max(1, jobs))
    , m_timing(timing) {}

PlayQueue::~PlayQueue() = default;

void PlayQueue::run(std::deque<PlayJob> jobs) {
    m_waiting = std::move(jobs);
    if (m_waiting.empty()) {
        QMetaObject::invokeMethod(this, &PlayQueue::allPlayed, Qt::QueuedConnection);
        return;
    }
    startWhatFits();
}

void PlayQueue::startWhatFits() {
    while (m_starting < m_jobs && m_open < PagesPerJob * m_jobs && !m_waiting.empty()) {
        const PlayJob job = m_waiting.front();
        m_waiting.pop_front();
        ++m_open;
        ++m_starting;
        std::unique_ptr<QWebEngineView> view;
        int played = 0;
        if (!m_idle.empty()) {
            std::tie(view, played) = std::move(m_idle.back());
            m_idle.pop_back();
        }
        auto* probe = new MovieProbe(m_profile, m_server, job.localFile, m_timing, std::move(view), this);
        auto starting = std::make_shared<bool>(true);
        const auto started = [this, starting] {
            if (std::exchange(*starting, false))
                --m_starting;
        };
        connect(probe, &MovieProbe::waiting, this, [this, started] {
            started();
            startWhatFits();
        });
        connect(probe, &MovieProbe::finished, this,
                [this, probe, job, started, played](const ProbeResult& result) {
                    started();
                    if (std::unique_ptr<QWebEngineView> reusable = probe->takeView()) {
                        if (played + 1 < MoviesPerRenderer)
                            m_idle.emplace_back(std::move(reusable), played + 1);
                        else
                            reusable.release()->deleteLater();
                    }
                    probe->deleteLater();
                    done(job, result);
                });
        probe->start();
    }
}

void PlayQueue::done(const PlayJob& job, const ProbeResult& result) {
    --m_open;
    const QString first = save(result.first, job.key + QStringLiteral("-1.png"));
    const QString later = save(result.later, job.key + QStringLiteral("-2.png"));
    const QString afterClicks = save(result.afterClicks, job.key + QStringLiteral("-3.png"));
    const QByteArray line = resultLine(job, result, {first, later, afterClicks});
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fflush(stdout);
    if (!m_waiting.empty())
        startWhatFits();
    else if (m_open == 0) {
        for (auto& idle : m_idle)
            idle.first.release()->deleteLater();
        m_idle.clear();
        emit allPlayed();
    }
}

QString PlayQueue::save(const QImage& picture, const QString& name) const {
    if (picture.isNull())
        return {};
    return thumbnail(picture).save(QDir(m_pictureDir).filePath(name), "PNG") ? name : QString();
}

QByteArray PlayQueue::resultLine(const PlayJob& job, const ProbeResult& result, const SavedPictures& pictures) {
    QJsonArray messages;
    for (const ProbeResult::Message& message : result.messages)
        messages.append(QJsonObject{{QStringLiteral("level"), message.said.level == EngineMessage::Level::Error
                                                                  ? QStringLiteral("error")
                                                                  : QStringLiteral("warning")},
                                    {QStringLiteral("text"), message.said.text},
                                    {QStringLiteral("click"), message.click}});
    QJsonArray loads;
    for (const ProbeResult::Load& load : result.loads)
        loads.append(QJsonObject{{QStringLiteral("path"), load.path},
                                 {QStringLiteral("kind"), loadKindName(load.kind)},
                                 {QStringLiteral("click"), load.click}});
    QJsonArray clicks;
    for (const ProbeResult::Click& click : result.clicks)
        clicks.append(QJsonObject{{QStringLiteral("x"), qRound(click.at.x())},
                                  {QStringLiteral("y"), qRound(click.at.y())},
                                  {QStringLiteral("result"), clickResultName(click.result)}});
    const bool drew = !isOneColour(result.first) || !isOneColour(result.later);
    const QJsonObject line{
        {QStringLiteral("key"), job.key},
        {QStringLiteral("file"), job.localFile},
        {QStringLiteral("outcome"), outcomeName(result.outcome)},
        {QStringLiteral("drew"), drew},
        {QStringLiteral("changed"),
         !result.first.isNull() && !result.later.isNull() && picturesDiffer(result.first, result.later)},
        {QStringLiteral("first"), pictures.first},
        {QStringLiteral("later"), pictures.later},
        {QStringLiteral("afterClicks"), pictures.afterClicks},
        {QStringLiteral("messages"), messages},
        {QStringLiteral("loads"), loads},
        {QStringLiteral("targets"), result.targets},
        {QStringLiteral("clicks"), clicks},
        {QStringLiteral("frozenAt"), result.frozenAt},
        {QStringLiteral("ms"), result.milliseconds},
        {QStringLiteral("player"), result.player},
    };
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace lancador
