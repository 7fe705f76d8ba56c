#pragma once

#include <QChar>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <deque>
#include <functional>
#include <memory>

class QKeyEvent;
class QWidget;

namespace lancador {

class RuffleStage;

// The keys typed into a movie, watched on the whole application before the page sees them. Tab
// and Shift+Tab move through the window's controls, as they do everywhere else on the window (the
// page would keep them). A dead key waits for the next key and the two reach the movie as the one
// accented letter they make. That letter goes to the page by another road than typed keys, so the
// keys typed after it wait here until the page has typed it, and then go on in the order they came:
// a child typing "ação" quickly never gets "açoã".
class StageKeys final : public QObject {
public:
    // `stageOfView`: the stage whose view holds a widget, if any.
    StageKeys(std::function<RuffleStage*(QWidget*)> stageOfView, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key event held back until the text typed before it has reached the movie.
    struct HeldKey {
        QPointer<RuffleStage> stage;
        QPointer<QObject> target;
        std::unique_ptr<QKeyEvent> event;
    };

    // True when the key was taken here.
    bool keyForMovie(RuffleStage* stage, QKeyEvent* key);
    // Hands the held keys on in their order, until one of them types text again.
    void release(RuffleStage* stage);

    std::function<RuffleStage*(QWidget*)> m_stageOfView;
    QChar m_pendingAccent; // a dead key typed into a movie, waiting for its letter
    std::deque<HeldKey> m_held;
    QSet<RuffleStage*> m_connected; // the stages whose typingDone releases the keys
    bool m_releasing = false;
};

} // namespace lancador
