#include "classlib/tform.h"

#include "classlib/application.h"
#include "classlib/delphicolor.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QScreen>
#include <QShowEvent>

namespace {

QPointer<TForm> g_activeForm;

const char* const seeThroughProperty = "lancadorSeeThrough";

} // namespace

TForm::TForm(QWidget* owner)
    : QWidget(owner, Qt::Window) {
    TApplication::installFontSubstitutes();
    applyWindowFlags();
}

TForm::~TForm() {
    if (m_modalLoop)
        m_modalLoop->exit(mrCancel);
}

void TForm::doCreate() {
    if (OnCreate)
        OnCreate(this);
}

void TForm::setClientSize(int width, int height) {
    setFixedSize(width, height);
}

void TForm::setBorderStyle(TBorderStyle style) {
    m_borderStyle = style;
    applyWindowFlags();
}

void TForm::applyWindowFlags() {
    Qt::WindowFlags flags =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (m_borderStyle == bsDialog)
        flags |= Qt::Dialog;
    else
        flags |= Qt::Window | Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
}

void TForm::setTransparentColor(int delphiColor) {
    m_transparent = true;
    m_transparentColor = delphiColor;
    for (QObject* child : children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            widget->installEventFilter(this);
    updateTransparentMask();
}

void TForm::setSeeThrough(QWidget* control, bool seeThrough) {
    control->setProperty(seeThroughProperty, seeThrough);
}

QRegion TForm::visibleRegion() const {
    if (!m_transparent)
        return QRegion(rect());
    QRegion region;
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow() || widget->isHidden() || widget->property(seeThroughProperty).toBool())
            continue;
        // A child that masks itself (an overlay drawing only over some controls) adds only that.
        const QRegion own = widget->mask();
        region += own.isEmpty() ? QRegion(widget->geometry()) : own.translated(widget->pos());
    }
    return region.intersected(rect());
}

void TForm::updateTransparentMask() {
    if (!m_transparent)
        return;
    const QRegion region = visibleRegion();
    // An empty mask would show the whole window; one pixel outside nothing keeps it see-through.
    setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
}

void TForm::setTop(int top) {
    move(x(), top);
}

void TForm::setLeft(int left) {
    move(left, y());
}

TForm* TForm::activeForm() {
    return g_activeForm;
}

void TForm::activated() {
    if (g_activeForm == this)
        return;
    g_activeForm = this;
    if (OnActivate)
        OnActivate(this);
}

int TForm::ShowModal() {
    if (m_modalLoop || isVisible())
        return mrCancel;
    QPointer<TForm> self(this);
    QPointer<TForm> previous = g_activeForm;
    m_modalResult = mrNone;
    setWindowModality(Qt::ApplicationModal);

    QEventLoop loop;
    m_modalLoop = &loop;
    show();
    raise();
    activateWindow();
    activated();
    if (self && isVisible())
        loop.exec(QEventLoop::DialogExec);

    int result = mrCancel;
    if (self) {
        m_modalLoop = nullptr;
        setWindowModality(Qt::NonModal);
        result = m_modalResult == mrNone ? mrCancel : m_modalResult;
    }
    if (previous && previous->isVisible()) {
        previous->activateWindow();
        previous->activated();
    }
    return result;
}

void TForm::applyPosition() {
    QWidget* main = Application->MainForm();
    const QSize outer = frameGeometry().size();
    if (m_position == poMainFormCenter && main && main != this) {
        const QRect mainFrame = main->frameGeometry();
        move(mainFrame.x() + (mainFrame.width() - outer.width()) / 2,
             mainFrame.y() + (mainFrame.height() - outer.height()) / 2);
    } else if (m_position == poScreenCenter || m_position == poMainFormCenter) {
        const QScreen* s = screen();
        const QRect area = s ? s->geometry() : QRect(0, 0, 1024, 768);
        move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
    }
}

bool TForm::event(QEvent* event) {
    if (m_transparent && event->type() == QEvent::ChildAdded) {
        auto* childEvent = static_cast<QChildEvent*>(event);
        if (auto* widget = qobject_cast<QWidget*>(childEvent->child()); widget && !widget->isWindow()) {
            widget->installEventFilter(this);
            updateTransparentMask();
        }
    } else if (m_transparent && event->type() == QEvent::ChildRemoved) {
        updateTransparentMask();
    }
    return QWidget::event(event);
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    if (m_transparent && watched->parent() == this) {
        switch (event->type()) {
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::Move:
        case QEvent::Resize:
            updateTransparentMask();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (!m_shownOnce) {
        m_shownOnce = true;
        applyPosition();
        if (m_activeControl)
            m_activeControl->setFocus(Qt::OtherFocusReason);
    }
    updateTransparentMask();
    if (OnShow)
        OnShow(this);
}

void TForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous() && m_modalLoop)
        m_modalLoop->exit(m_modalResult == mrNone ? mrCancel : m_modalResult);
}

void TForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        activated();
}

void TForm::closeEvent(QCloseEvent* event) {
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    switch (action) {
    case caNone:
        event->ignore();
        return;
    case caMinimize:
        event->ignore();
        showMinimized();
        return;
    case caFree:
        event->accept();
        deleteLater();
        break;
    case caHide:
        event->accept();
        break;
    }
    // Closing the main window ends the program.
    if (this == Application->MainForm())
        QCoreApplication::quit();
}
