/*
 * Asks the movie file server about each request's URL and blocks those it disowns.
 */
#include "movie/ownserveronly.h"

#include "movie/moviefileserver.h"

#include <QWebEngineUrlRequestInfo>

namespace lancador {

// The server is borrowed, not owned, and must outlive this interceptor.
OwnServerOnly::OwnServerOnly(const MovieFileServer* server, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_server(server) {}

void OwnServerOnly::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!m_server->isOurs(info.requestUrl()))
        info.block(true);
}

} // namespace lancador
