/*
 * Passes the page's reports to the attached stage, or drops them while there is none; replies to
 * questions go to the callback kept under their request number, stage or not. Whether attach()
 * came before ready() decides what a page that is up does next: the stage takes it over, or it
 * warms itself.
 */
#include "movie/stagebridge.h"

#include "movie/rufflestage.h"

#include <utility>

namespace lancador {

StageBridge::StageBridge(QObject* parent, qint64 engineRoom)
    : StageChannel(parent, engineRoom) {}

StageBridge::~StageBridge() = default;

void StageBridge::attach(RuffleStage* stage) {
    m_stage = stage;
}

void StageBridge::ask(int id, std::function<void(const QVariantMap&)> answer) {
    const int request = m_nextRequest++;
    m_pendingAnswers.insert(request, std::move(answer));
    emit query(request, id);
}

void StageBridge::dropQuestions() {
    m_pageUp = false;
    // The table is emptied before the callbacks run, so one that asks again does not change the
    // table being walked.
    const auto pending = std::exchange(m_pendingAnswers, {});
    for (const auto& answer : pending)
        answer({});
}

void StageBridge::ready() {
    m_pageUp = true;
    if (m_stage)
        m_stage->pageLoaded();
    else if (!m_warm)
        emit warm(m_warmFor);
}

void StageBridge::warmed() {
    m_warm = true;
}

void StageBridge::entered(int id) {
    if (m_stage)
        m_stage->onPlayerEntered(id);
}

void StageBridge::command(int id, const QString& command, const QString& args) {
    if (m_stage)
        m_stage->onPlayerCommand(id, command, args);
}

void StageBridge::failed(int id, const QString& url) {
    if (m_stage)
        m_stage->onPlayerFailed(id, url);
}

void StageBridge::shown(int id, const QString& url) {
    if (m_stage)
        m_stage->onPlayerShown(id, url);
}

void StageBridge::typed() {
    if (m_stage)
        m_stage->textTyped();
}

void StageBridge::answered(int request, const QVariantMap& state) {
    // A number no longer in the table gives an empty function, so a late or repeated reply is
    // ignored.
    if (auto answer = m_pendingAnswers.take(request))
        answer(state);
}

} // namespace lancador
