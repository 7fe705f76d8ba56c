#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QWebEngineProfile;
class QWidget;

namespace lancador {

class MovieFileServer;
class RuffleStage;
class StagePage;

// What every stage of the run shares: the file server and one off-the-record profile, the page
// made ahead for the next window, and the keys typed into the movies (StageKeys). It lives as
// long as the application object; the pages, children of their windows, go first.
class StageContext final : public QObject {
public:
    static StageContext* instance();
    // The context if it is (still) there, without making one.
    static StageContext* existing();
    // Ends the context: the stages still there end their pages first.
    static void end();

    ~StageContext() override;

    MovieFileServer* server() const { return m_server; }
    QWebEngineProfile* profile() const { return m_profile; }
    QUrl home() const;
    // A new stage page on our server, in the profile, with the room the run's pages make.
    StagePage* makePage(QObject* parent) const;

    // A page made ahead for the next window to take, nullptr when there is none. Once it is warm
    // (see warm() in stage.js) the window only adds its players; before, it has at least a head
    // start. A page still on its way up is taken too: it says it is up to the window's stage, which
    // replaces it if it does not in time.
    StagePage* takeSparePage();

    // Makes the first window's page at once, before the window: the web engine starts and the
    // page loads while the program builds its windows.
    void prepareFirstPage(int movies);
    bool hasWarmSpare() const;

    // Makes the next spare page once the stages have been quiet for a while, so that its loading
    // never competes with a window that is still bringing up its movies.
    void prepareSpareSoon() { m_spareTimer.start(); }

    // The next window shows `movies` movies. A page made ahead with room for fewer players than
    // that goes, and the next quiet moment makes one with room for them all.
    void prepareFor(int movies);

    void add(RuffleStage* stage) { m_stages.append(stage); }
    void remove(RuffleStage* stage) { m_stages.removeAll(stage); }

protected:
    // A window of the program that opens, closes, moves or changes size may cover another one
    // or uncover it: every stage looks again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit StageContext(QObject* parent);

    static QPointer<StageContext>& slot();

    // The stage whose view holds `widget`, if any.
    RuffleStage* stageOfView(QWidget* widget) const;
    void makeSpare();

    MovieFileServer* m_server;
    QWebEngineProfile* m_profile;
    QList<RuffleStage*> m_stages;
    QPointer<StagePage> m_spare;
    QTimer m_spareTimer;
    int m_nextWindowMovies = 1;
    bool m_startingUp = false;
    // The memory the system must still have to spare for a page to be made ahead: the page and
    // the room it makes take some 100-150 MB, and the window on the screen must not run short.
    static constexpr qint64 SpareNeedsAvailableBytes = qint64(1024) << 20;
};

} // namespace lancador
