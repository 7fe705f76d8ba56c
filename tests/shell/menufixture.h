#pragma once

// Shared by the menu window tests: a collection folder with the interface movies, the dialog
// capture, real clicks, and a way to act inside a modal window while the call that opened it
// is still blocked.

#include "platform/application.h"
#include "platform/shockwaveflash.h"
#include "platform/tform.h"
#include "support/eventually.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace menutest {

// The interface movies of both menus and the activity list.
inline const QStringList& interfaceMovies() {
    static const QStringList names{
        QStringLiteral("logo.swf"),  QStringLiteral("1ano.swf"),  QStringLiteral("2ano.swf"),
        QStringLiteral("3ANO.swf"),  QStringLiteral("4ANO.swf"),  QStringLiteral("5ANO.swf"),
        QStringLiteral("Ok.swf"),    QStringLiteral("Sair.swf"),  QStringLiteral("Voltar.swf"),
        QStringLiteral("efmat.swf"), QStringLiteral("efpor.swf"), QStringLiteral("efesso.swf"),
        QStringLiteral("efing.swf"), QStringLiteral("efcie.swf"), QStringLiteral("efinf.swf"),
    };
    return names;
}

// A collection folder that is the current folder while the object lives. The movies are the
// smallest files the control accepts as movies; the plain engine plays nothing anyway.
class Collection {
public:
    Collection()
        : m_previous(QDir::currentPath()) {
        QDir(m_dir.path()).mkpath(QStringLiteral("config"));
        for (const QString& name : interfaceMovies())
            writeMovie(name, QByteArrayLiteral("FWS\x0a\x15\x00\x00\x00"));
        // An empty catalogue, so that the activity list opens without an error dialog.
        writeMovie(
            QStringLiteral("dorvi.xml"),
            QByteArrayLiteral("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
                              "<FIELDS><FIELD attrname=\"serie\" fieldtype=\"string\" WIDTH=\"2\"/>"
                              "<FIELD attrname=\"disciplina\" fieldtype=\"string\" WIDTH=\"20\"/>"
                              "<FIELD attrname=\"tipo\" fieldtype=\"string\" WIDTH=\"10\"/>"
                              "<FIELD attrname=\"cod_disp\" fieldtype=\"i4\"/>"
                              "<FIELD attrname=\"cod_web\" fieldtype=\"string\" WIDTH=\"10\"/></FIELDS>"
                              "<PARAMS/></METADATA><ROWDATA></ROWDATA></DATAPACKET>"));
        QDir::setCurrent(m_dir.path());
    }
    ~Collection() { QDir::setCurrent(m_previous); }
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;

    QString path() const { return m_dir.path(); }
    void writeMovie(const QString& name, const QByteArray& bytes) {
        QFile file(m_dir.path() + QStringLiteral("/config/") + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Captures the application's dialogs instead of showing them.
class DialogCapture {
public:
    DialogCapture() {
        m_previous = Application->setDialogHook([this](const TApplication::Dialog& dialog) {
            dialogs.append(dialog);
            return TApplication::IDOK;
        });
    }
    ~DialogCapture() { Application->setDialogHook(m_previous); }
    DialogCapture(const DialogCapture&) = delete;
    DialogCapture& operator=(const DialogCapture&) = delete;

    QList<TApplication::Dialog> dialogs;

private:
    TApplication::DialogHook m_previous;
};

using windowwait::whenReady;

// True once the window is shown and active, so clicks give its controls the focus.
inline bool shownAndActive(const TForm* form) {
    return form && form->isVisible() && form->isActiveWindow();
}

inline bool activate(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// The windows take the movies' events from their event queue; the helpers below let the queue
// run once the event has happened, so the handler has run when they return.

// A click at the control's centre, delivered to its window the way the system delivers one, so
// whatever lies on top at that point receives it.
inline void click(QWidget* control) {
    QWidget* window = control->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      control->mapTo(window, control->rect().center()));
    QCoreApplication::processEvents();
}

inline void clickAt(QWidget* window, QPoint at) {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
}

// The movie in `control` sends an FSCommand.
inline void send(TShockwaveFlash* control, const QString& command, const QString& args = QString()) {
    control->movieSentCommand(command, args);
    QCoreApplication::processEvents();
}

} // namespace menutest
