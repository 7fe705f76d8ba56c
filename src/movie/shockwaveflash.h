#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace lancador {
class MovieStage;
}

// The Flash movie control every tile, button, logo and activity is shown with.
//
// The control is a widget that owns a rectangle of its window; the window's movie stage plays
// the movie there. Writing Movie loads the file and plays it at once, replacing what was shown;
// a path that names no readable movie (missing, a folder, not a movie, outside the collection)
// leaves the control showing nothing, and reading Movie then gives "". Hiding the control takes
// the movie off the screen and stops it; showing brings it back playing. Deleting the control
// frees the movie at once.
class TShockwaveFlash : public QWidget {
    Q_OBJECT

public:
    explicit TShockwaveFlash(QWidget* parent = nullptr);
    ~TShockwaveFlash() override;

    // The movie held: the path as written when it loaded, "" when the control holds none.
    QString Movie() const { return m_movie; }
    void setMovie(const QString& path);

    // Settings, applied at the next load. The defaults are those of a new control.
    QString WMode() const { return m_wmode; }
    void setWMode(const QString& mode) { m_wmode = mode; }
    bool Playing() const { return m_playing; }
    void setPlaying(bool playing) { m_playing = playing; }
    bool Loop() const { return m_loop; }
    void setLoop(bool loop) { m_loop = loop; }
    QString Quality2() const { return m_quality; }
    void setQuality2(const QString& quality) { m_quality = quality; }
    QString Scale() const { return m_scale; }
    void setScale(const QString& scale) { m_scale = scale; }
    bool Menu() const { return m_menu; }
    void setMenu(bool menu) { m_menu = menu; }
    QString AllowScriptAccess() const { return m_allowScriptAccess; }
    void setAllowScriptAccess(const QString& access) { m_allowScriptAccess = access; }

    // The file on disk behind Movie, "" when the control holds none.
    QString movieFile() const { return m_movieFile; }

    // Called by the movie stage.
    void movieEntered();
    void movieSentCommand(const QString& command, const QString& args);
    void movieFailed();

signals:
    // The keyboard focus entered the control, also when the user clicked its movie.
    void OnEnter(QObject* sender);
    // The movie sent a command; every command reaches the owner, whatever AllowScriptAccess says.
    void OnFSCommand(QObject* ASender, const QString& command, const QString& args);

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    lancador::MovieStage* stage();
    void placementChanged();

    QString m_movie;
    QString m_movieFile;
    QString m_wmode = QStringLiteral("Window");
    bool m_playing = true;
    bool m_loop = true;
    QString m_quality = QStringLiteral("High");
    QString m_scale = QStringLiteral("ShowAll");
    bool m_menu = true;
    QString m_allowScriptAccess;
    QPointer<lancador::MovieStage> m_stage;
};
