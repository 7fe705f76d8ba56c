#pragma once

#include <QUrl>
#include <QWebEnginePage>

class QWebEngineProfile;

namespace lancador {

class StageBridge;

// The stage's page: it stays on our page and opens no windows; its console goes nowhere. It plays
// its sounds from the first frame, as the old plug-in did, with no click into the page first
// (only the launcher's own pages, which show nothing but the collection's movies), and talks to
// the program through its bridge. The web channel's script is one of the page's own files, not a
// script the profile adds to it: a page that comes back from a dead renderer may come without
// the scripts added to it, and could then never talk to the program.
class StagePage final : public QWebEnginePage {
    Q_OBJECT

public:
    // The page makes at most `engineRoom` bytes of room at once in the player's engine's memory.
    StagePage(QWebEngineProfile* profile, QUrl home, qint64 engineRoom, QObject* parent);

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
