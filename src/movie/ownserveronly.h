#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace lancador {

class MovieFileServer;

// Lets the pages reach our own server and nothing else: no other host, port, token or scheme.
class OwnServerOnly final : public QWebEngineUrlRequestInterceptor {
public:
    OwnServerOnly(const MovieFileServer* server, QObject* parent);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    const MovieFileServer* m_server;
};

} // namespace lancador
