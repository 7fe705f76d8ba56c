#pragma once

// Shared by the menu window tests: a collection folder with the interface movies, the dialog
// capture (both from tests/support), real clicks, and a way to act inside a modal window while the call that
// opened it is still blocked.

#include "classlib/application.h"
#include "classlib/tform.h"
#include "movie/shockwaveflash.h"
#include "support/dialogcapture.h"
#include "support/eventually.h"
#include "support/tempcollection.h"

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

// A collection folder, current while the object lives, with every interface movie and an empty
// catalogue, so that the activity list opens without an error dialog.
class Collection : public lancador::testing::TempCollection {
public:
    Collection() {
        writeConfig(
            QStringLiteral("dorvi.xml"),
            QByteArrayLiteral("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
                              "<FIELDS><FIELD attrname=\"serie\" fieldtype=\"string\" WIDTH=\"2\"/>"
                              "<FIELD attrname=\"disciplina\" fieldtype=\"string\" WIDTH=\"20\"/>"
                              "<FIELD attrname=\"tipo\" fieldtype=\"string\" WIDTH=\"10\"/>"
                              "<FIELD attrname=\"cod_disp\" fieldtype=\"i4\"/>"
                              "<FIELD attrname=\"cod_web\" fieldtype=\"string\" WIDTH=\"10\"/></FIELDS>"
                              "<PARAMS/></METADATA><ROWDATA></ROWDATA></DATAPACKET>"));
    }
    // Replaces an interface movie.
    void writeMovie(const QString& name, const QByteArray& bytes) { writeConfig(name, bytes); }
};

using lancador::testing::DialogCapture;

using windowwait::whenReady;

// True once the window is shown and active, so clicks give its controls the focus.
inline bool shownAndActive(const TForm* form) {
    return form && form->isVisible() && form->isActiveWindow();
}

using windowwait::activate;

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
