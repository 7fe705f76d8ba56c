#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "enginemessage.h"

#include <functional>
#include <memory>
#include <vector>

class QWebEngineProfile;
class QWebEngineView;

namespace lancador {

class MovieFileServer;
class ProbeBridge;
class ProbePage;

// What playing one movie for a few seconds showed.
struct ProbeResult {
    enum class Outcome {
        Played,   // the player took the movie and ran it for the time asked
        Failed,   // the player refused the movie or stopped with a panic
        Crashed,  // the page's renderer died
        TimedOut, // the page did not come back in time (a frame that never ends, a hung renderer)
    };
    // A file the movie asked for that did not come.
    struct Load {
        QString path; // from the collection's root for our server's files, else the whole address
        enum class Kind { Missing, Refused, Blocked } kind = Kind::Missing;
    };

    Outcome outcome = Outcome::TimedOut;
    QImage first;                        // as soon as the movie was shown
    QImage later;                        // after the seconds it was played for
    std::vector<EngineMessage> messages; // the engine's warnings and errors, each once
    std::vector<Load> loads;
    qint64 milliseconds = 0; // from the probe's start to the result
    int player = 0;          // the how-manieth movie of its page this was
};

// Plays one movie in the launcher's stage page, alone in it, with the launcher's file server and
// load options, and takes its picture when it is shown and again `playMs` later. The page lives in
// a view on the program's off-screen surface, with a renderer that plays no other movie meanwhile,
// so a movie that hangs or kills it costs only itself: whatever has not come in `limitMs` is a
// time-out, and the view and its renderer go. A view a probe whose movie played hands back
// (takeView) serves the next movie: its page, the player's engine loaded, takes it as a new player
// in place of the previous one.
class MovieProbe final : public QObject {
    Q_OBJECT

public:
    struct Timing {
        int playMs = 3000;
        int limitMs = 23000;
    };

    // `view`: one a finished probe handed back, or null for a new one.
    MovieProbe(QWebEngineProfile* profile, const MovieFileServer& server, QString localFile, Timing timing,
               std::unique_ptr<QWebEngineView> view, QObject* parent = nullptr);
    ~MovieProbe() override;

    // Once finished: the view, when its movie played; null otherwise.
    std::unique_ptr<QWebEngineView> takeView();

    void start();
    const QString& localFile() const { return m_localFile; }

signals:
    // The movie is shown and its first picture taken: the probe only waits for the later one now.
    void waiting();
    // Once; the page is gone by then.
    void finished(const lancador::ProbeResult& result);

private:
    void playMovie();
    void shown();
    void takeFirstPicture();
    void takePicture(QImage ProbeResult::*slot, std::function<void()> then);
    void noteConsole(int level, const QString& message);
    void finish(ProbeResult::Outcome outcome);

    const MovieFileServer& m_server;
    QString m_localFile;
    Timing m_timing;
    std::unique_ptr<QWebEngineView> m_view;
    QPointer<ProbePage> m_page; // owned by the view
    QTimer m_limit;
    QElapsedTimer m_clock;
    QElapsedTimer m_shownAt;
    ProbeResult m_result;
    int m_player = 0;     // this movie's player in the page: its id and its number in probe.js's notes
    bool m_heard = false; // the page's console speaks of this movie's player now
    bool m_done = false;
    bool m_shown = false;
};

} // namespace lancador
