#include "platform/shockwaveflash.h"

#include "platform/movieengine.h"
#include "platform/pathresolver.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

using lancador::MovieEngine;
using lancador::MovieStage;

TShockwaveFlash::TShockwaveFlash(QWidget* parent)
    : QWidget(parent) {
    // A click on the control is a focus entry; the stage decides whether the click reaches this
    // widget or the movie drawn over it, which then reports the entry itself.
    setFocusPolicy(Qt::ClickFocus);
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
    // Only a stage that leaves clicks to this widget reports entries through it; otherwise the
    // movie reports its own entries and the widget's focus is incidental.
    if (m_stage && m_stage->controlTakesClicks())
        movieEntered();
}

void TShockwaveFlash::paintEvent(QPaintEvent*) {
    // The stage draws the movie over this rectangle; underneath, an empty control shows the
    // window's own background.
}
