#pragma once

#include "movie/stagechannel.h"

#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>

class QWebEngineProfile;

namespace lancador {

class MovieFileServer;
class RuffleStage;

// Lets the pages reach our own server and nothing else: no other host, port, token or scheme.
class OwnServerOnly final : public QWebEngineUrlRequestInterceptor {
public:
    OwnServerOnly(const MovieFileServer* server, QObject* parent);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    const MovieFileServer* m_server;
};

// The launcher's end of the page's channel: it gives the page's reports to the stage the page
// serves. Messages go in order, both ways. A page made ahead of its window talks to no stage until
// a window takes it.
class StageBridge final : public StageChannel {
    Q_OBJECT

public:
    explicit StageBridge(QObject* parent);
    ~StageBridge() override;

    // The stage that takes the page's reports from now on.
    void attach(RuffleStage* stage);
    // Whether the page has come up, and whether the player's engine is loaded in it.
    bool isPageUp() const { return m_pageUp; }
    bool isWarm() const { return m_warm; }
    // How many players a page made ahead makes and lets go while it loads the engine (see warm()
    // in stage.js).
    void setWarmFor(int players) { m_warmFor = players; }
    int warmFor() const { return m_warmFor; }

    // Asks the page about a player; `answer` gets the page's reply, or an empty map when the page
    // goes before it replies.
    void ask(int id, std::function<void(const QVariantMap&)> answer);
    // The page went away: questions it had not answered get an empty reply.
    void dropQuestions();

    // Reports from the page.
    void ready() override;
    void warmed() override;
    void entered(int id) override;
    void command(int id, const QString& command, const QString& args) override;
    void failed(int id, const QString& url) override;
    void shown(int id, const QString& url) override;
    void answered(int request, const QVariantMap& state) override;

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
    StagePage(QWebEngineProfile* profile, QUrl home, QObject* parent);

    StageBridge* bridge() const { return m_bridge; }
    void loadHome();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    QUrl m_home;
    StageBridge* m_bridge;
};

} // namespace lancador
