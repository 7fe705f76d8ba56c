#pragma once

#include "movie/movieengine.h"
#include "movie/shockwaveflash.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

namespace lancador {

class StageBridge;
class StagePage;

// Plays the movies of one window with Ruffle: one web view covers the window, raised above its
// other widgets, and holds one player per control at the control's rectangle. The view's mask is
// the union of the visible movies' rectangles, so everything else on the window shows through
// and takes its own clicks. Files come from the program's loopback server only.
class RuffleStage final : public MovieStage {
    Q_OBJECT

public:
    explicit RuffleStage(QWidget* window);
    ~RuffleStage() override;

    void detach(TShockwaveFlash* control) override;
    void play(TShockwaveFlash* control, const QString& localFile) override;
    void placementChanged(TShockwaveFlash* control) override;
    bool controlTakesClicks() const override { return false; }
    void focusMovie(TShockwaveFlash* control) override;

    QWebEngineView* view() const { return m_view; }
    QWebEnginePage* page() const;
    // Whether the page is up and every player has been handed over to it.
    bool isReady() const { return m_ready; }
    // Another window of the program opened, closed, moved or changed size.
    void windowsChanged();
    // Tab or Shift+Tab was pressed while a movie of this window had the keyboard: the focus
    // moves on from that movie's control in the window's tab order.
    void moveFocusOn(bool forward);
    // Types `text` into the movie that has the keyboard, as keys its player reads as text. The
    // text goes over the page's channel, not the way typed keys go: until the page says it typed
    // it (or a second has gone by, or the page went), the keys typed after it must wait, or they
    // could reach the movie before it (see StageKeys).
    void typeIntoMovie(const QString& text);
    bool isTypingIntoMovie() const { return m_typing > 0; }

    // How long a page that has loaded has to say it is up, and how long any page has to come up
    // (a slow computer's first page included), before the window's movies go into a new page.
    static constexpr int ComeBackMs = 5000;
    static constexpr int StuckMs = 20000;
    // How long a movie counts as still on its way to the screen at most.
    static constexpr int BringingUpMs = 10000;

    // Whether a page made ahead, with the player's engine loaded and room made for the next
    // window's players, waits for that window.
    static bool hasSparePage();
    // The next window shows `movies` movies (see MovieEngine::setNextWindowMovies).
    static void prepareForNextWindow(int movies);
    // Makes the first window's page now (see startMovieEngine).
    static void prepareFirstPage(int movies);

    // Ends what every stage shares (see endMovieEngine), with any stage still there.
    static void endEngine();

    // Ends the page and its view, once; the stage then plays nothing.
    void shutDown();

    // Whether a movie on the window is still on its way to the screen.
    bool isBringingUpMovies() const;

    // Number of players the page holds for controls of this window.
    int playerCount() const { return int(m_players.size()); }

    // Asks the page about the control's player: "exists", "displayed", "suspended", "playing",
    // "resting" (paused while its window rests), "url". The answer comes later, on the event
    // loop; an empty map when the page is gone.
    void queryPlayer(TShockwaveFlash* control, std::function<void(const QVariantMap&)> answer);

signals:
    // The control's movie drew its first frame on screen.
    void movieShown(TShockwaveFlash* control);
    // The page is (again) up; emitted after every reload too.
    void pageReady();
    // The text typed into the movie has all reached it, or never will: keys may go on.
    void typingDone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class StageBridge;

    // The page carried out a `type` order; or, with `all`, none of those sent will be.
    void textTyped(bool all = false);

    struct Player {
        int id = 0;
        QPointer<TShockwaveFlash> control;
        QString localFile;
        QUrl url;
        QRect rect;
        bool visible = false;
        bool placed = false;    // the page knows rect and visible
        bool loaded = false;    // the page plays url
        bool settled = false;   // its movie has shown, or failed
        QElapsedTimer loadedAt; // since the page was told to play url
    };

    Player* playerFor(TShockwaveFlash* control, bool create);
    Player* playerById(int id);
    void watchAncestors(TShockwaveFlash* control);
    void keepViewOutOfTabOrder();
    void scheduleSync();
    bool isCovered() const;
    void sync();
    void usePage(StagePage* page);
    void replacePage();
    void loadPage();
    void pageLoaded();
    void rendererGone();
    // The page's bridge while the page is up, for the stage's orders; nullptr otherwise.
    StageBridge* liveBridge() const;

    // From the page.
    void onPlayerEntered(int id);
    void onPlayerCommand(int id, const QString& command, const QString& args);
    void onPlayerFailed(int id, const QString& url);
    void onPlayerShown(int id, const QString& url);

    QPointer<QWidget> m_window;
    QPointer<QWebEngineView> m_view;
    QPointer<StagePage> m_page;     // owned by the view
    QPointer<StageBridge> m_bridge; // owned by the page
    QTimer m_comeBack;              // replaces a page that does not come up in time
    QTimer m_typingTimeout;         // keys wait at most this long for text typed before them
    int m_typing = 0;               // `type` orders the page has not said it carried out
    int m_failedLoads = 0;
    QHash<TShockwaveFlash*, Player> m_players;
    QPointer<TShockwaveFlash> m_keyboardControl; // the control whose movie has the keys
    QSet<QObject*> m_watched;
    int m_nextId = 1;
    bool m_ready = false;
    bool m_syncPending = false;
    QElapsedTimer m_upSince; // since the page last came up
    QRegion m_mask;
};

} // namespace lancador
