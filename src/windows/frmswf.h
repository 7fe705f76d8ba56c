#pragma once

#include "classlib/tform.h"

class QFrame;
class QTimer;
class TShockwaveFlash;

// The animation player: one activity movie over the whole work area, above an empty bar along
// the bottom edge. It has no controls of its own; the user closes it with the title bar's close
// button. While it is open it watches its movie control, and whenever the control holds no movie
// it loads the waiting animation. The activity list opens it through Carregar_animacao.
class TFRMswf : public TForm {
    Q_OBJECT

public:
    explicit TFRMswf(QWidget* owner = nullptr);
    ~TFRMswf() override;

    static constexpr int bottomBarHeight = 41;

    QFrame* p1 = nullptr;
    TShockwaveFlash* SWF = nullptr;
    QFrame* p2 = nullptr;
    QTimer* Timer1 = nullptr;

    void FormShow(QObject* Sender);
    void Timer1Timer(QObject* Sender);

    // The waiting animation's full path: BaseDir + "\config\aguarde_f1.swf", with this system's
    // separators.
    static QString waitingAnimationPath();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormClose(QObject* Sender, TCloseAction& Action);
    void fillWorkArea();
};

extern TFRMswf* FRMswf;
