#pragma once

// Shared by the activity list's and the player's window tests: a collection folder that is the
// current folder, the year menu that gives BaseDir and ConfigDir, the dialog capture, and a way to
// act inside a modal window while the call that opened it is still blocked.

#include "platform/application.h"
#include "platform/movieengine.h"
#include "shell/frmmain.h"
#include "support/eventually.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace windowtest {

// The smallest file the movie control accepts as a movie; the plain engine plays nothing anyway.
inline QByteArray tinyMovie() {
    return QByteArrayLiteral("FWS\x0a\x15\x00\x00\x00");
}

// A collection folder, current while the object lives, with the interface movies in config.
class Collection {
public:
    Collection()
        : m_previous(QDir::currentPath()) {
        QDir(m_dir.path()).mkpath(QStringLiteral("config"));
        for (const char* name : {"logo.swf", "1ano.swf", "2ano.swf", "3ANO.swf", "4ANO.swf", "5ANO.swf", "Ok.swf",
                                 "Sair.swf", "Voltar.swf", "aguarde_f1.swf"})
            write(QStringLiteral("config/") + QLatin1String(name), tinyMovie());
        QDir::setCurrent(m_dir.path());
    }
    ~Collection() { QDir::setCurrent(m_previous); }
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;

    QString path() const { return m_dir.path(); }

    // Writes a file below the root; `relative` uses "/".
    bool write(const QString& relative, const QByteArray& bytes, bool executable = false) const {
        const QString full = m_dir.path() + u'/' + relative;
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        return true;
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

// Lets the event loop run until `done` holds or the timeout passes.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 15000) {
    return QTest::qWaitFor(done, timeoutMs);
}

// Deferred deletions of closed windows run when control is back in the event loop.
inline void flushDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace windowtest
