/*
 * Builds a fixed-size dialog with two Flash movies and looks after the global pointer to the form.
 * The "Voltar" command from the second movie calls close, whose OnClose handler asks for the form
 * to be freed and clears the pointer.
 */
#include "catalogue/frmatividades.h"

#include "platform/shockwaveflash.h"
#include "shell/frmmain.h"

using namespace Qt::StringLiterals;

TFRMAtividades* FRMAtividades = nullptr;

TFRMAtividades::TFRMAtividades(QWidget* owner)
    : TForm(owner) {
    setObjectName(u"FRMAtividades"_s);
    setClientSize(790, 536);
    setBorderStyle(bsDialog);
    setPosition(poMainFormCenter);
    setWindowTitle(u"Atividades"_s);

    // Without a main form the folder is empty, so the movies are named by file name alone.
    const QString configDir = FRMmain ? FRMmain->ConfigDir : QString();
    SWF1 = new TShockwaveFlash(this);
    SWF1->setObjectName(u"SWF1"_s);
    SWF1->setGeometry(339, 11, 121, 69);
    SWF1->setMovie(configDir + u"logo.swf"_s);
    SWFsair = new TShockwaveFlash(this);
    SWFsair->setObjectName(u"SWFsair"_s);
    SWFsair->setGeometry(644, 486, 48, 23);
    SWFsair->setMovie(configDir + u"Voltar.swf"_s);
    setTabOrder(SWF1, SWFsair);
    connect(SWFsair, &TShockwaveFlash::OnFSCommand, this, &TFRMAtividades::SWFsairFSCommand);

    OnClose = [this](QObject* Sender, TCloseAction& Action) {
        FormClose(Sender, Action);
    };
}

TFRMAtividades::~TFRMAtividades() {
    // Another form may have taken the pointer since, so it is cleared only if it still refers to
    // this one.
    if (FRMAtividades == this)
        FRMAtividades = nullptr;
}

void TFRMAtividades::SWFsairFSCommand(QObject*, const QString& command, const QString&) {
    if (command == u"Voltar"_s)
        close();
}

void TFRMAtividades::FormClose(QObject*, TCloseAction& Action) {
    Action = caFree;
    FRMAtividades = nullptr;
}
