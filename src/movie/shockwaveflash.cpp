#include "movie/shockwaveflash.h"

#include "core/pathresolver.h"
#include "movie/movieengine.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QTimer>

using lancador::MovieEngine;
using lancador::MovieStage;

TShockwaveFlash::TShockwaveFlash(QWidget* parent)
    : QWidget(parent) {
    // A click on the control is a focus entry, and so is Tab or Shift+Tab coming to it in its
    // window's tab order. The stage decides whether a click reaches this widget or the movie
    // drawn over it, which then reports the entry itself.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
}

TShockwaveFlash::~TShockwaveFlash() {
    if (m_stage)
        m_stage->detach(this);
}

MovieStage* TShockwaveFlash::stage() {
    if (!m_stage)
        m_stage = MovieStage::forControl(this);
    return m_stage;
}

void TShockwaveFlash::setMovie(const QString& path) {
    const lancador::PathResolver resolver(MovieEngine::collectionRoot());
    const lancador::PathResolver::Result found = resolver.resolve(path);
    if (found.found() && lancador::looksLikeFlashMovie(found.localPath)) {
        m_movie = path;
        m_movieFile = found.localPath;
    } else {
        m_movie.clear();
        m_movieFile.clear();
    }
    if (MovieStage* s = stage())
        s->play(this, m_movieFile);
    update();
}

void TShockwaveFlash::movieEntered() {
    emit OnEnter(this);
}

void TShockwaveFlash::movieSentCommand(const QString& command, const QString& args) {
    emit OnFSCommand(this, command, args);
}

void TShockwaveFlash::movieFailed() {
    m_movie.clear();
    m_movieFile.clear();
    if (MovieStage* s = stage())
        s->play(this, m_movieFile);
    update();
}

void TShockwaveFlash::placementChanged() {
    if (MovieStage* s = stage())
        s->placementChanged(this);
}

bool TShockwaveFlash::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        placementChanged();
        break;
    case QEvent::ParentChange:
        if (m_stage && m_stage->parent() != window()) {
            m_stage->detach(this);
            m_stage = nullptr;
            if (!m_movieFile.isEmpty())
                if (MovieStage* s = stage())
                    s->play(this, m_movieFile);
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TShockwaveFlash::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    MovieStage* s = stage();
    if (!s)
        return;
    // A stage that leaves clicks to this widget reports every entry through it.
    if (s->controlTakesClicks()) {
        movieEntered();
        return;
    }
    // Otherwise a click is reported by the movie itself; the keyboard's entries (Tab, Shift+Tab,
    // a focus given by the window) are reported here, and the keys that follow go to the movie
    // unless the entry's handler moves the focus on. The window coming back to the front gives
    // the focus back without a new entry.
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        return;
    default:
        break;
    }
    movieEntered();
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            if (MovieStage* current = stage())
                current->focusMovie(this);
    });
}

void TShockwaveFlash::paintEvent(QPaintEvent*) {
    // The stage draws the movie over this rectangle; underneath, an empty control shows the
    // window's own background.
}
