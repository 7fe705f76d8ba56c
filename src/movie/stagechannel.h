#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace lancador {

// The object the stage page's script (stage.js) talks to over the web channel: the orders the
// program gives the page are its signals, the reports the page sends back its slots. The
// launcher's windows and lancador-play take the reports each their own way; the page's names
// are kept here once, so that neither can drift from the page.
class StageChannel : public QObject {
    Q_OBJECT
    // The most room the page makes at once in the player's engine's memory (makeRoom in
    // stage.js). The page reads it as the channel opens, before any order: no room is made before.
    Q_PROPERTY(double room READ room CONSTANT)

public:
    StageChannel(QObject* parent, qint64 engineRoom)
        : QObject(parent)
        , m_engineRoom(engineRoom) {}

    // The name the page looks the object up by.
    static QString name() { return QStringLiteral("stage"); }

    double room() const { return double(m_engineRoom); }

signals:
    // Orders for the page (window.lancadorStage in stage.js).
    void place(int id, int x, int y, int width, int height, bool visible);
    void load(int id, const QJsonObject& options);
    void unload(int id);
    void remove(int id);
    void focus(int id);
    void type(const QString& text);
    void query(int request, int id);
    void warm(int players);

public slots:
    // Reports from the page.
    virtual void ready() = 0;
    virtual void warmed() = 0;
    virtual void entered(int id) = 0;
    virtual void command(int id, const QString& command, const QString& args) = 0;
    virtual void failed(int id, const QString& url) = 0;
    virtual void shown(int id, const QString& url) = 0;
    virtual void answered(int request, const QVariantMap& state) = 0;
    // The text of a `type` order has reached the movie.
    virtual void typed() = 0;

private:
    const qint64 m_engineRoom;
};

} // namespace lancador
