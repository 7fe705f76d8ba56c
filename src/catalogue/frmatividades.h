#pragma once

#include "platform/tform.h"

class TShockwaveFlash;

// The activity list: the activities of the chosen year and discipline. The discipline menu opens
// it modally; the back movie closes it.
class TFRMAtividades : public TForm {
    Q_OBJECT

public:
    explicit TFRMAtividades(QWidget* owner = nullptr);
    ~TFRMAtividades() override;

    TShockwaveFlash* SWF1 = nullptr;
    TShockwaveFlash* SWFsair = nullptr;

    void SWFsairFSCommand(QObject* ASender, const QString& command, const QString& args);

private:
    void FormClose(QObject* Sender, TCloseAction& Action);
};

extern TFRMAtividades* FRMAtividades;
