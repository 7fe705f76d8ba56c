#pragma once

#include <QWidget>

// The year menu, the program's main window. It lives for the whole run; closing it ends the
// program.
class TFRMmain : public QWidget {
    Q_OBJECT

public:
    explicit TFRMmain(QWidget* parent = nullptr);

    QString BaseDir;
    QString ConfigDir;

private:
    void FormCreate(QObject* Sender);
};

extern TFRMmain* FRMmain;
