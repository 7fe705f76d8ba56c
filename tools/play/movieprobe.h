#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QPointF>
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
    // A file the movie asked for that did not come, or a web page it asked to open.
    struct Load {
        QString path; // from the collection's root for our server's files, else the whole address
        enum class Kind { Missing, Refused, Blocked } kind = Kind::Missing;
        int click = 0; // the click the movie was answering when it asked; 0 before the first
    };
    // A warning or an error of the engine, and the click it came after (0: before the first).
    struct Message {
        EngineMessage said;
        int click = 0;
    };
    // One click on a target, where the player showed the hand.
    struct Click {
        QPointF at; // in the stage's pixels
        enum class Result {
            Changed, // the picture a second later differs from the one before
            Command, // the picture stayed, but the movie sent the launcher a command (FSCommand)
            Same,    // the picture stayed as it was, and nothing was sent
            Gone,    // the hand no longer showed there: an earlier click took the target away
            Frozen,  // the page did not answer after it: a frame that never ends
        } result = Result::Same;
    };

    Outcome outcome = Outcome::TimedOut;
    QImage first;                  // as soon as the movie was shown
    QImage later;                  // after the seconds it was played for
    QImage afterClicks;            // after the last click; null when nothing was clicked
    std::vector<Message> messages; // the engine's warnings and errors, each once
    std::vector<Load> loads;
    int targets = 0;           // the places a click would press, found over the whole stage
    std::vector<Click> clicks; // in the order they were made
    // The page stopped answering while the pointer went over the stage looking for targets (0) or
    // after that click; -1 when it never did.
    int frozenAt = -1;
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
        int limitMs = 23000; // until the picture after playMs; each step of the clicks has its own
        int clicks = 12;     // the most targets clicked, one after another; 0: none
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
    void takePicture(std::function<void(const QImage&)> then);
    void findTargets();
    void clickNext();
    // Runs `script` in the page; while the probe clicks, a page that gives no answer in time is
    // one whose movie froze.
    void ask(const QString& script, std::function<void(const QVariant&)> then);
    void frozen();
    void noteConsole(int level, const QString& message);
    void finish(ProbeResult::Outcome outcome);

    const MovieFileServer& m_server;
    QString m_localFile;
    Timing m_timing;
    std::unique_ptr<QWebEngineView> m_view;
    QPointer<ProbePage> m_page; // owned by the view
    QTimer m_limit;
    QTimer m_answer; // while clicking: how long the page has to answer
    QElapsedTimer m_clock;
    QElapsedTimer m_shownAt;
    ProbeResult m_result;
    int m_player = 0;     // this movie's player in the page: its id and its number in probe.js's notes
    bool m_heard = false; // the page's console speaks of this movie's player now
    bool m_done = false;
    bool m_shown = false;
    bool m_clicking = false;
    bool m_commanded = false;       // the movie sent a command since the last click
    std::vector<QPointF> m_targets; // those to click, in reading order
    int m_click = 0;                // the click the movie answers now; 0 before the first
    QImage m_before;                // the picture the next click's is set beside
};

} // namespace lancador
