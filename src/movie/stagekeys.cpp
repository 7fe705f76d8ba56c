#include "movie/stagekeys.h"

#include "movie/deadkeys.h"
#include "movie/rufflestage.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

namespace lancador {

StageKeys::StageKeys(std::function<RuffleStage*(QWidget*)> stageOfView, QObject* parent)
    : QObject(parent)
    , m_stageOfView(std::move(stageOfView)) {}

bool StageKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        if (RuffleStage* stage = m_stageOfView(static_cast<QWidget*>(watched)))
            return keyForMovie(stage, static_cast<QKeyEvent*>(event));
    }
    return QObject::eventFilter(watched, event);
}

bool StageKeys::keyForMovie(RuffleStage* stage, QKeyEvent* key) {
    const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && others == Qt::NoModifier) {
        m_pendingAccent = QChar();
        stage->moveFocusOn(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    const QChar accent = DeadKeys::accentOf(key->key());
    if (!accent.isNull()) {
        const QChar before = m_pendingAccent;
        m_pendingAccent = accent;
        if (!before.isNull())
            stage->typeIntoMovie(DeadKeys::compose(before, QString()));
        return true;
    }
    if (m_pendingAccent.isNull() || key->text().isEmpty())
        return false; // a plain key, or Shift on its way to a capital
    const QString text = DeadKeys::compose(m_pendingAccent, key->text());
    m_pendingAccent = QChar();
    stage->typeIntoMovie(text);
    return true;
}

} // namespace lancador
