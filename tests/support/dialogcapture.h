#pragma once

#include "classlib/application.h"

#include <QList>

namespace lancador::testing {

// Captures the application's dialogs instead of showing them, answering each with OK, for as long
// as the object lives.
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

} // namespace lancador::testing
