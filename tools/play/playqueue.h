#pragma once

#include "movieprobe.h"

#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

class QWebEngineProfile;
class QWebEngineView;

namespace lancador {

class MovieFileServer;

// A movie to play, and the name its pictures are saved under.
struct PlayJob {
    QString key;
    QString localFile;
};

// Plays movies in probes of their own, starting `jobs` at a time: a movie's start (the player
// taking it, and for a page's first movie the page, its renderer and the player's engine) is what
// takes the processors, and a movie that is shown only waits for its later picture, so the next
// one starts beside it; at most three times `jobs` pages are open. A page whose movie played takes
// the next one. It saves each one's pictures as thumbnails in `pictureDir` ("<key>-1.png" when
// shown, "<key>-2.png" after its seconds, "<key>-3.png" after its clicks) and writes one line of
// JSON per movie on the standard output as it ends (see resultLine). Ends with allPlayed().
class PlayQueue final : public QObject {
    Q_OBJECT

public:
    PlayQueue(QWebEngineProfile* profile, const MovieFileServer& server, QString pictureDir, int jobs,
              MovieProbe::Timing timing, QObject* parent = nullptr);
    ~PlayQueue() override;

    void run(std::deque<PlayJob> jobs);

    // The names a movie's pictures were saved under; empty for one not taken.
    struct SavedPictures {
        QString first;
        QString later;
        QString afterClicks;
    };
    // The result of one movie as one line of JSON, the pictures named as saved.
    static QByteArray resultLine(const PlayJob& job, const ProbeResult& result, const SavedPictures& pictures);

signals:
    void allPlayed();

private:
    void startWhatFits();
    void done(const PlayJob& job, const ProbeResult& result);
    // How many movies one page (and its renderer) plays before a fresh one takes over, so that what
    // a movie leaves behind in the renderer's memory does not pile up.
    static constexpr int MoviesPerRenderer = 10;
    // Pages open for each movie starting at a time: most of a movie's time is waiting.
    static constexpr int PagesPerJob = 3;
    QString save(const QImage& picture, const QString& name) const;

    QWebEngineProfile* m_profile;
    const MovieFileServer& m_server;
    QString m_pictureDir;
    int m_jobs;
    MovieProbe::Timing m_timing;
    std::deque<PlayJob> m_waiting;
    // Views whose page played a movie well, for the next ones, with how many each has played.
    std::vector<std::pair<std::unique_ptr<QWebEngineView>, int>> m_idle;
    int m_open = 0;     // probes with a page
    int m_starting = 0; // of which not yet waiting for their later picture
};

} // namespace lancador
