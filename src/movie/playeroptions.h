#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

namespace lancador {

class MovieFileServer;
struct MovieTraits;

// How a player plays its movie: a control's settings, in the player's own words.
struct PlayerSettings {
    QString scale = QStringLiteral("showAll");
    QString quality = QStringLiteral("high");
    QString wmode = QStringLiteral("window");
    bool menu = true;
    bool autoplay = true;
    // What the player's engine writes on the page's console: "error", "warn", "info"; empty for
    // the page's own level, errors only (stage.js).
    QString logLevel;
};

// The options a page's player loads the movie at `url` (one of `server`'s) with: the settings,
// the computer's fonts where the movie needs them, and the launcher's rules (relative loads from
// the movie's own folder, no network beyond the server, no letterbox, no full screen). The rules
// every player of the page keeps, its own ones and those of a page made ahead (the renderer, no
// links, none of the player's panels or notices), are the page's (stage.js). `traits` also tell
// the page whether the movie stands still and whether it can sound.
QJsonObject playerLoadOptions(const MovieFileServer& server, const QUrl& url, const MovieTraits& traits,
                              const PlayerSettings& settings);

} // namespace lancador
