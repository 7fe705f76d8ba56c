#include "windows/frmswf.h"

#include "core/collection.h"
#include "movie/shockwaveflash.h"
#include "windows/frmatividades.h"
#include "windows/frmmain.h"

#include <QDir>
#include <QFrame>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFRMswf* FRMswf = nullptr;

TFRMswf::TFRMswf(QWidget* owner)
    : TForm(owner) {
    setObjectName(u"FRMswf"_s);
    setBorderStyle(bsDialog);
    setPosition(poMainFormCenter);
    setWindowTitle(QString());
    // The window's colour is the button face, the palette's own window colour.
    setAutoFillBackground(true);

    // p1 takes everything above p2; the movie fills p1 inside its one-pixel bevel. The layout
    // keeps the bar 41 pixels high at any size of the window.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    p1 = new QFrame(this);
    p1->setObjectName(u"p1"_s);
    p1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p1->setLineWidth(1);
    auto* movieArea = new QVBoxLayout(p1);
    movieArea->setContentsMargins(0, 0, 0, 0);
    movieArea->setSpacing(0);

    SWF = new TShockwaveFlash(p1);
    SWF->setObjectName(u"SWF"_s);
    SWF->setWMode(u"Window"_s);
    SWF->setQuality2(u"High"_s);
    SWF->setScale(u"ShowAll"_s);
    movieArea->addWidget(SWF);

    p2 = new QFrame(this);
    p2->setObjectName(u"p2"_s);
    p2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p2->setLineWidth(1);
    p2->setFixedHeight(bottomBarHeight);

    layout->addWidget(p1, 1);
    layout->addWidget(p2, 0);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(20);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(Timer1); });

    // The design size; the window opens maximized over the work area.
    resize(1024, 633);
    setWindowState(Qt::WindowMaximized);

    OnShow = [this](QObject* Sender) {
        FormShow(Sender);
    };
    OnClose = [this](QObject* Sender, TCloseAction& Action) {
        FormClose(Sender, Action);
    };
    doCreate();
}

TFRMswf::~TFRMswf() {
    if (FRMswf == this)
        FRMswf = nullptr;
}

QString TFRMswf::waitingAnimationPath() {
    const QChar separator = QDir::separator();
    const QString baseDir = FRMmain ? FRMmain->BaseDir : QString();
    return baseDir + separator + lancador::collection::configFolder() + separator +
           lancador::collection::waitingMovie();
}

void TFRMswf::showEvent(QShowEvent* event) {
    // A maximized window fills the work area. Where no window manager maximizes it, the window
    // does so itself, after the position rule of a normal window has placed it.
    const bool maximized = windowState() & Qt::WindowMaximized;
    TForm::showEvent(event);
    if (!event->spontaneous() && maximized)
        fillWorkArea();
}

void TFRMswf::fillWorkArea() {
    const QScreen* s = screen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    // Frame thickness, as the system draws it (none without a window manager).
    const QMargins border(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                          frame.bottom() - client.bottom());
    setGeometry(area.marginsRemoved(border));
}

void TFRMswf::FormShow(QObject*) {
    Timer1->start();
}

void TFRMswf::Timer1Timer(QObject*) {
    if (!SWF)
        return;
    if (!SWF->Movie().isEmpty())
        return;
    // Through the list's operation, which finds this window open and only changes its movie. A
    // player that is not the registered one loads the animation itself rather than open another.
    if (FRMAtividades && FRMswf == this)
        FRMAtividades->Carregar_animacao(waitingAnimationPath());
    else
        SWF->setMovie(waitingAnimationPath());
}

void TFRMswf::FormClose(QObject*, TCloseAction& Action) {
    // The timer goes first so that no tick can reach the control once it is gone.
    Timer1->stop();
    delete SWF;
    SWF = nullptr;
    Action = caFree;
    FRMswf = nullptr;
}
