/*
 * Decides for each key event bound for a stage's view whether it is held, taken or let through.
 * While text is on its way to the movie, events are queued; otherwise a press goes to
 * keyForMovie(), which moves the focus, keeps an accent or sends composed text. On the stage's
 * typingDone, release() puts the queue through the same steps, stopping once a key starts typing
 * again.
 */
#include "movie/stagekeys.h"

#include "movie/deadkeys.h"
#include "movie/rufflestage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace lancador {

StageKeys::StageKeys(std::function<RuffleStage*(QWidget*)> stageOfView, QObject* parent)
    : QObject(parent)
    , m_stageOfView(std::move(stageOfView)) {}

bool StageKeys::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    if ((!press && event->type() != QEvent::KeyRelease) || !watched->isWidgetType() || m_releasing)
        return QObject::eventFilter(watched, event);
    RuffleStage* stage = m_stageOfView(static_cast<QWidget*>(watched));
    if (!stage)
        return QObject::eventFilter(watched, event);
    // Keys of a stage that went have nowhere to go.
    std::erase_if(m_held, [](const HeldKey& held) { return held.stage.isNull() || held.target.isNull(); });
    // Keys still queued count too, so a new key cannot overtake them once the typing has ended.
    const bool waiting =
        stage->isTypingIntoMovie() ||
        std::any_of(m_held.cbegin(), m_held.cend(), [stage](const HeldKey& held) { return held.stage == stage; });
    if (waiting) {
        // One connection per stage; the entry goes with the stage, so a later one at the same
        // address is connected anew.
        if (!m_connected.contains(stage)) {
            m_connected.insert(stage);
            connect(stage, &RuffleStage::typingDone, this, [this, stage] { release(stage); });
            connect(stage, &QObject::destroyed, this, [this, stage] { m_connected.remove(stage); });
        }
        // The event does not outlive its delivery, so a clone is kept.
        m_held.push_back(
            HeldKey{stage, watched, std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(event->clone()))});
        return true;
    }
    return press && keyForMovie(stage, static_cast<QKeyEvent*>(event));
}

void StageKeys::release(RuffleStage* stage) {
    while (!stage->isTypingIntoMovie()) {
        const auto next = std::find_if(m_held.begin(), m_held.end(),
                                       [stage](const HeldKey& held) { return held.stage == stage; });
        if (next == m_held.end())
            return;
        // Out of the queue before it is handled, as handling it can re-enter the filter and change
        // m_held.
        HeldKey held = std::move(*next);
        m_held.erase(next);
        if (!held.target)
            continue;
        if (held.event->type() == QEvent::KeyPress && keyForMovie(stage, held.event.get()))
            continue;
        // On its way as it first came, past this filter.
        m_releasing = true;
        QCoreApplication::sendEvent(held.target, held.event.get());
        m_releasing = false;
    }
}

bool StageKeys::keyForMovie(RuffleStage* stage, QKeyEvent* key) {
    const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    // Ctrl+Tab is not taken here, and an accent still waiting is dropped untyped.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && others == Qt::NoModifier) {
        m_pendingAccent = QChar();
        stage->moveFocusOn(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    const QChar accent = DeadKeys::accentOf(key->key());
    if (!accent.isNull()) {
        // Of two dead keys in a row, the first is typed without a letter and the second waits.
        const QChar before = m_pendingAccent;
        m_pendingAccent = accent;
        if (!before.isNull())
            stage->typeIntoMovie(DeadKeys::compose(before, QString()));
        return true;
    }
    if (m_pendingAccent.isNull() || key->text().isEmpty())
        return false; // a plain key, or Shift on its way to a capital
    // In "ação", the tilde only sets the accent; the next "a" is composed with it and typed, and
    // the "o" is held until typingDone.
    const QString text = DeadKeys::compose(m_pendingAccent, key->text());
    m_pendingAccent = QChar();
    stage->typeIntoMovie(text);
    return true;
}

} // namespace lancador
