#pragma once

#include <QChar>
#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace lancador {

class RuffleStage;

// The keys typed into a movie, watched on the whole application before the page sees them. Tab
// and Shift+Tab move through the window's controls, as they do everywhere else on the window (the
// page would keep them). A dead key waits for the next key and the two reach the movie as the one
// accented letter they make.
class StageKeys final : public QObject {
public:
    // `stageOfView`: the stage whose view holds a widget, if any.
    StageKeys(std::function<RuffleStage*(QWidget*)> stageOfView, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the key was taken here.
    bool keyForMovie(RuffleStage* stage, QKeyEvent* key);

    std::function<RuffleStage*(QWidget*)> m_stageOfView;
    QChar m_pendingAccent; // a dead key typed into a movie, waiting for its letter
};

} // namespace lancador
