#include "movie/playeroptions.h"

#include "movie/devicefonts.h"
#include "movie/moviefileserver.h"
#include "movie/movietraits.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace lancador {

// Every command reaches the control, so scripts are always allowed to send them; the movie gets
// no network beyond our server. What the movie loads by a relative path comes from the movie's
// own folder, also for the movies it loads in turn, as with the old plug-in.
QJsonObject playerLoadOptions(const MovieFileServer& server, const QUrl& url, const MovieTraits& traits,
                              const PlayerSettings& settings) {
    QJsonObject options;
    options[u"url"] = url.toString(QUrl::FullyEncoded);
    options[u"base"] = url.resolved(QUrl(QStringLiteral("."))).toString(QUrl::FullyEncoded);
    // Only movies with text in the computer's fonts get the fonts: each player holds its own copy
    // of them.
    if (traits.usesDeviceFonts) {
        options[u"fontSources"] = QJsonArray{server.deviceFontsUrl().toString(QUrl::FullyEncoded)};
        options[u"defaultFonts"] = QJsonObject{{u"sans"_s, QJsonArray{sansFontName()}},
                                               {u"serif"_s, QJsonArray{serifFontName()}},
                                               {u"typewriter"_s, QJsonArray{typewriterFontName()}}};
    }
    // Read by the page, not the player: a page whose movies all stand still rests (stage.js).
    options[u"still"] = traits.standsStill;
    // Read by the page too: a page whose movies make no sound keeps its audio outputs stopped.
    options[u"silent"] = traits.makesNoSound;
    options[u"scale"] = settings.scale;
    options[u"quality"] = settings.quality;
    options[u"wmode"] = settings.wmode;
    options[u"menu"] = settings.menu;
    options[u"contextMenu"] = settings.menu ? QStringLiteral("on") : QStringLiteral("off");
    options[u"autoplay"] = settings.autoplay ? QStringLiteral("on") : QStringLiteral("off");
    options[u"allowScriptAccess"] = true;
    options[u"letterbox"] = QStringLiteral("off");
    options[u"allowFullscreen"] = false;
    if (!settings.logLevel.isEmpty())
        options[u"logLevel"] = settings.logLevel;
    return options;
}

} // namespace lancador
