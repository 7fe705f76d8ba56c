#pragma once

#include "movie/stagechannel.h"

#include <QHash>
#include <QPointer>
#include <QVariantMap>

#include <functional>

namespace lancador {

class RuffleStage;

// The launcher's end of the page's channel: it gives the page's reports to the stage the page
// serves. Messages go in order, both ways. A page made ahead of its window talks to no stage until
// a window takes it.
class StageBridge final : public StageChannel {
    Q_OBJECT

public:
    StageBridge(QObject* parent, qint64 engineRoom);
    ~StageBridge() override;

    // The stage that takes the page's reports from now on.
    void attach(RuffleStage* stage);
    // Whether the page has come up, and whether the player's engine is loaded in it.
    bool isPageUp() const { return m_pageUp; }
    bool isWarm() const { return m_warm; }
    // How many players a page made ahead makes and lets go while it loads the engine (see warm()
    // in stage.js).
    void setWarmFor(int players) { m_warmFor = players; }
    int warmFor() const { return m_warmFor; }

    // Asks the page about a player; `answer` gets the page's reply, or an empty map when the page
    // goes before it replies.
    void ask(int id, std::function<void(const QVariantMap&)> answer);
    // The page went away: questions it had not answered get an empty reply.
    void dropQuestions();

    // Reports from the page.
    void ready() override;
    void warmed() override;
    void entered(int id) override;
    void command(int id, const QString& command, const QString& args) override;
    void failed(int id, const QString& url) override;
    void shown(int id, const QString& url) override;
    void answered(int request, const QVariantMap& state) override;
    void typed() override;

private:
    QPointer<RuffleStage> m_stage;
    QHash<int, std::function<void(const QVariantMap&)>> m_pendingAnswers;
    int m_nextRequest = 1;
    bool m_pageUp = false;
    bool m_warm = false;
    int m_warmFor = 1;
};

} // namespace lancador
