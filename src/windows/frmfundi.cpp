/*
 * Builds the discipline menu over the year menu and turns tile entries into an open activity list.
 * The choice is held in the frames' pen colour: an enter event goes through enterDisciplineTile()
 * to lancador::enterTile(), which is given the actions that paint the frame and click the hidden
 * btok. btokClick() then reads the red frame back, stores its discipline in CurrentDiscipline and
 * runs the activity list modally. CurrentSerie has to be set before the window is constructed,
 * because FormCreate() lays the tiles out by it.
 */
#include "windows/frmfundi.h"

#include "classlib/application.h"
#include "classlib/art.h"
#include "classlib/delphicolor.h"
#include "classlib/tshape.h"
#include "core/collection.h"
#include "movie/movieengine.h"
#include "movie/shockwaveflash.h"
#include "windows/frmatividades.h"
#include "windows/frmmain.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

// Points to the open menu; TFRMmain::btokClick() sets it and opens a menu only while it is null.
TFRMfundI* FRMfundI = nullptr;

namespace {

// The two pen colours are also the selection state: btokClick() compares PenColor() with them, so
// a frame must not be given a third colour.
constexpr int selectedPen = lancador::colors::red;
constexpr int clearPen = lancador::colors::black;

QFont pixelFont(const QString& family, int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QString configDir() {
    return FRMmain ? FRMmain->ConfigDir : QString();
}

void moveLeft(QWidget* control, int left) {
    control->move(left, control->y());
}

} // namespace

TFRMfundI::TFRMfundI(QWidget* owner)
    : TForm(owner) {
    setObjectName(u"FRMfundI"_s);
    setClientSize(790, 536);
    setBorderStyle(bsDialog);
    setPosition(poMainFormCenter);
    setWindowTitle(u"Fundamental I"_s);
    setWindowIcon(lancador::art::windowIcon());
    setFont(pixelFont(u"MS Sans Serif"_s, 11, false));
    QPalette background = palette();
    // The fill has to be the same key colour that setTransparentColor() gets below; with two
    // different values it would stay visible over the year menu.
    background.setColor(QPalette::Window, lancador::colorFromDelphi(keyColor));
    setPalette(background);
    setAutoFillBackground(true);
    createComponents();
    setTransparentColor(keyColor);
    // The focus starts on the panel, so that opening the window does not enter a tile and count as
    // a choice.
    setActiveControl(P1);

    OnCreate = [this](QObject* Sender) {
        FormCreate(Sender);
    };
    OnActivate = [this](QObject* Sender) {
        FormActivate(Sender);
    };
    OnClose = [this](QObject* Sender, TCloseAction& Action) {
        FormClose(Sender, Action);
    };
    doCreate();
    lancador::MovieEngine::setNextWindowMovies(lancador::collection::activityListMovies());
}

TFRMfundI::~TFRMfundI() {
    if (FRMfundI == this)
        FRMfundI = nullptr;
}

void TFRMfundI::createComponents() {
    P1 = new QFrame(this);
    P1->setObjectName(u"P1"_s);
    P1->setGeometry(62, 112, 689, 344);
    P1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    P1->setLineWidth(1);
    // The panel paints its own background; otherwise the window's key colour would show in it.
    P1->setAutoFillBackground(true);
    QPalette cyan = P1->palette();
    cyan.setColor(QPalette::Window, lancador::colorFromDelphi(16382171));
    P1->setPalette(cyan);

    // Frames and labels lie under the movies of the same panel.
    auto frame = [this](const QString& name, const QRect& geometry) {
        auto* shape = new TShape(P1);
        shape->setObjectName(name);
        shape->setGeometry(geometry);
        shape->setPenWidth(4);
        return shape;
    };
    // Each frame is larger than the movie that covers it, so its pen stays visible as a rim:
    // Shape1 spans x 62 to 228, SWFmat 68 to 224.
    Shape1 = frame(u"Shape1"_s, QRect(62, 12, 166, 126));
    Shape2 = frame(u"Shape2"_s, QRect(262, 12, 166, 126));
    Shape3 = frame(u"Shape3"_s, QRect(460, 12, 164, 126));
    Shape4 = frame(u"Shape4"_s, QRect(60, 173, 166, 126));
    Shape5 = frame(u"Shape5"_s, QRect(261, 174, 166, 126));
    Shape6 = frame(u"Shape6"_s, QRect(462, 173, 166, 126));

    const QFont labelFont = pixelFont(u"Sylfaen"_s, 17, true);
    auto label = [this, &labelFont](const QString& name, const QRect& geometry, const QString& caption) {
        auto* l = new QLabel(caption, P1);
        l->setObjectName(name);
        l->setGeometry(geometry);
        l->setFont(labelFont);
        QPalette navy = l->palette();
        navy.setColor(QPalette::WindowText, lancador::colorFromDelphi(lancador::colors::navy));
        l->setPalette(navy);
        return l;
    };
    // Entries are picked by fixed index, slot minus one: disciplines[3] feeds L4, SwFing and
    // Shape4. That entry must stay the English one, since FormCreate() hides slot 4 for years
    // without English.
    const auto& disciplines = lancador::collection::disciplines();
    Label1 = label(u"Label1"_s, QRect(93, 138, 97, 22), disciplines[0].caption);
    Label2 = label(u"Label2"_s, QRect(303, 138, 83, 22), disciplines[1].caption);
    Label3 = label(u"Label3"_s, QRect(465, 139, 151, 22), disciplines[2].caption);
    L4 = label(u"L4"_s, QRect(103, 297, 48, 22), disciplines[3].caption);
    L5 = label(u"L5"_s, QRect(309, 299, 69, 22), disciplines[4].caption);
    L6 = label(u"L6"_s, QRect(503, 301, 97, 22), disciplines[5].caption);

    auto movie = [](QWidget* parent, const QString& name, const QRect& geometry, bool button) {
        auto* control = new TShockwaveFlash(parent);
        control->setObjectName(name);
        control->setGeometry(geometry);
        control->setWMode(u"Window"_s);
        control->setQuality2(u"High"_s);
        control->setScale(u"ShowAll"_s);
        if (button) {
            control->setMenu(false);
            control->setAllowScriptAccess(u"always"_s);
        }
        return control;
    };
    SWFmat = movie(P1, u"SWFmat"_s, QRect(68, 15, 156, 116), true);
    Swfesso = movie(P1, u"Swfesso"_s, QRect(464, 16, 156, 116), true);
    SwFport = movie(P1, u"SwFport"_s, QRect(268, 16, 156, 116), true);
    SwFing = movie(P1, u"SwFing"_s, QRect(67, 178, 156, 116), true);
    SwFcie = movie(P1, u"SwFcie"_s, QRect(268, 178, 156, 116), true);
    SwFinf = movie(P1, u"SwFinf"_s, QRect(468, 178, 156, 116), true);

    SWFvoltar = movie(this, u"SWFvoltar"_s, QRect(619, 490, 48, 23), true);
    SWFok = movie(this, u"SWFok"_s, QRect(690, 490, 48, 23), true);
    btok = new QPushButton(this);
    btok->setObjectName(u"btok"_s);
    btok->setGeometry(398, 462, 25, 25);
    // btok stays hidden. It is the confirmation point that both the tiles and the OK movie reach
    // through click(), which works on a hidden button as long as it is enabled.
    btok->hide();
    SWF1 = movie(this, u"SWF1"_s, QRect(345, 11, 121, 69), false);

    QWidget* order[] = {P1, SWFmat, Swfesso, SwFport, SwFing, SwFcie, SwFinf, SWFvoltar, SWFok, btok, SWF1};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The movies' events reach the handlers through the window's event queue: a handler may open
    // a modal window, and its nested loop must not run inside the movie engine's own callback,
    // where the engine could not serve the new window's movies.
    connect(SWFmat, &TShockwaveFlash::OnEnter, this, &TFRMfundI::SWFmatEnter, Qt::QueuedConnection);
    connect(SwFport, &TShockwaveFlash::OnEnter, this, &TFRMfundI::SwFportEnter, Qt::QueuedConnection);
    connect(Swfesso, &TShockwaveFlash::OnEnter, this, &TFRMfundI::SwfessoEnter, Qt::QueuedConnection);
    connect(SwFing, &TShockwaveFlash::OnEnter, this, &TFRMfundI::SwFingEnter, Qt::QueuedConnection);
    connect(SwFcie, &TShockwaveFlash::OnEnter, this, &TFRMfundI::SwFcieEnter, Qt::QueuedConnection);
    connect(SwFinf, &TShockwaveFlash::OnEnter, this, &TFRMfundI::SwFinfEnter, Qt::QueuedConnection);
    connect(SWFvoltar, &TShockwaveFlash::OnFSCommand, this, &TFRMfundI::SWFvoltarFSCommand, Qt::QueuedConnection);
    connect(SWFok, &TShockwaveFlash::OnFSCommand, this, &TFRMfundI::SWFokFSCommand, Qt::QueuedConnection);
    connect(btok, &QPushButton::clicked, this, [this] { btokClick(btok); });
}

void TFRMfundI::FormCreate(QObject*) {
    // The counters are static and outlive the window, so entries left from an earlier menu are
    // dropped first.
    SelectionCounters.clearRange(1, 6);

    if (const QString caption = lancador::collection::yearCaption(CurrentSerie); !caption.isEmpty())
        setWindowTitle(caption);

    // Six tiles.
    moveLeft(L4, 103);
    moveLeft(L5, 309);
    moveLeft(L6, 503);
    Shape4->setVisible(true);
    SwFing->setVisible(true);
    moveLeft(Shape5, 263);
    moveLeft(SwFcie, 268);
    moveLeft(Shape6, 463);
    moveLeft(SwFinf, 468);

    // Years 1 and 2 have no English: Ciências and Informática move towards the middle. The
    // offsets are taken from the panel's left within the window, as the menu was laid out.
    if (!lancador::collection::offersEnglish(CurrentSerie)) {
        L4->setVisible(false);
        Shape4->setVisible(false);
        SwFing->setVisible(false);
        // P1 lies at x 62, so SwFcie goes to 162 and its frame to 157, keeping the five pixels
        // between them; SwFinf goes to 362 and its frame to 357.
        const int panelLeft = P1->x();
        moveLeft(L5, panelLeft + 140);
        moveLeft(L6, panelLeft + 330);
        moveLeft(Shape5, panelLeft + 95);
        moveLeft(SwFcie, panelLeft + 100);
        moveLeft(Shape6, panelLeft + 295);
        moveLeft(SwFinf, panelLeft + 300);
    }

    SWFmostraF1();
}

// Folder and file name are joined without a separator, so one of them has to bring it. The English
// movie is loaded for every year, but a hidden tile stays hidden, as only the OK and back movies
// are made visible here.
void TFRMfundI::SWFmostraF1() {
    namespace collection = lancador::collection;
    const QString dir = configDir();
    const auto& disciplines = collection::disciplines();
    SWFok->setMovie(dir + collection::okMovie());
    SWFvoltar->setMovie(dir + collection::backMovie());
    SWF1->setMovie(dir + collection::logoMovie());
    SwFport->setMovie(dir + disciplines[1].tileMovie);
    SWFmat->setMovie(dir + disciplines[0].tileMovie);
    SwFcie->setMovie(dir + disciplines[4].tileMovie);
    Swfesso->setMovie(dir + disciplines[2].tileMovie);
    SwFinf->setMovie(dir + disciplines[5].tileMovie);
    SwFing->setMovie(dir + disciplines[3].tileMovie);
    SWFok->setVisible(true);
    SWFvoltar->setVisible(true);
}

void TFRMfundI::limpavetor(int k) {
    SelectionCounters.clearAllExcept(k);
}

void TFRMfundI::mudacor_shp(int k) {
    const std::array<TShape*, 6> frames{Shape1, Shape2, Shape3, Shape4, Shape5, Shape6};
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i]->setPenColor(static_cast<int>(i) + 1 == k ? selectedPen : clearPen);
}

// Gives enterTile() the counters and the actions it can take on this window. Moving the focus to
// the panel lets the same tile be entered again, since a control that has the focus cannot receive
// it anew. Confirming runs btokClick() inside this call, which may therefore return only after the
// activity list has closed.
void TFRMfundI::enterDisciplineTile(int slot) {
    const lancador::TileEntryActions actions{
        .highlight = [this](int k) { mudacor_shp(k); },
        .clearOthers = [this](int k) { limpavetor(k); },
        .moveFocusAway = [this] { P1->setFocus(Qt::OtherFocusReason); },
        .confirm = [this] { btok->click(); },
    };
    lancador::enterTile(SelectionCounters, slot, actions);
}

void TFRMfundI::SWFmatEnter(QObject*) {
    enterDisciplineTile(1);
}

void TFRMfundI::SwFportEnter(QObject*) {
    enterDisciplineTile(2);
}

void TFRMfundI::SwfessoEnter(QObject*) {
    enterDisciplineTile(3);
}

void TFRMfundI::SwFingEnter(QObject*) {
    enterDisciplineTile(4);
}

void TFRMfundI::SwFcieEnter(QObject*) {
    enterDisciplineTile(5);
}

void TFRMfundI::SwFinfEnter(QObject*) {
    enterDisciplineTile(6);
}

void TFRMfundI::btokClick(QObject*) {
    struct DisciplineTile {
        TShape* frame;
        QString discipline;
    };
    const auto& disciplines = lancador::collection::disciplines();
    const std::array<DisciplineTile, 6> tiles{{
        {Shape1, disciplines[0].stored},
        {Shape2, disciplines[1].stored},
        {Shape3, disciplines[2].stored},
        {Shape4, disciplines[3].stored},
        {Shape5, disciplines[4].stored},
        {Shape6, disciplines[5].stored},
    }};

    P1->setFocus(Qt::OtherFocusReason);
    // All frames black means nothing was chosen; the return comes before the counters or
    // CurrentDiscipline are changed.
    if (std::all_of(tiles.begin(), tiles.end(),
                    [](const DisciplineTile& t) { return t.frame->PenColor() == clearPen; })) {
        Application->MessageBox(u"Selecione uma das opções.  "_s, u"Atenção"_s, 48);
        return;
    }
    SelectionCounters.clearRange(1, 6);
    CurrentDiscipline.clear();
    // TFRMmain::SWFdesativa() emptied the logo of the year menu, so it is loaded again before the
    // list opens.
    if (FRMmain)
        FRMmain->SWF1->setMovie(configDir() + lancador::collection::logoMovie());
    if (FRMAtividades != nullptr)
        return;
    // The discipline is recorded before the list is constructed, because the list shows the
    // activities of that discipline. mudacor_shp() leaves at most one frame red, so the first
    // match is the only one.
    for (const DisciplineTile& tile : tiles) {
        if (tile.frame->PenColor() == selectedPen) {
            CurrentDiscipline = tile.discipline;
            break;
        }
    }
    // ShowModal() runs a nested event loop in which this window can be destroyed. The guarded
    // pointer is null then, and the next movies are announced only if the menu is still there to
    // open another list.
    QPointer<TFRMfundI> self(this);
    FRMAtividades = new TFRMAtividades(this);
    FRMAtividades->ShowModal();
    if (self)
        lancador::MovieEngine::setNextWindowMovies(lancador::collection::activityListMovies());
}

// Any command from the OK movie confirms, whereas the back movie has to send exactly Voltar.
void TFRMfundI::SWFokFSCommand(QObject*, const QString&, const QString&) {
    btok->click();
}

void TFRMfundI::SWFvoltarFSCommand(QObject*, const QString& command, const QString&) {
    if (command == u"Voltar"_s)
        close();
}

// Each activation drops the selection, so btokClick() then asks for a choice until a tile is
// entered again.
void TFRMfundI::FormActivate(QObject*) {
    for (TShape* frame : {Shape1, Shape2, Shape3, Shape4, Shape5, Shape6})
        frame->setPenColor(clearPen);
}

void TFRMfundI::FormClose(QObject*, TCloseAction& Action) {
    // The tile movies go first, while the window is still on screen.
    for (TShockwaveFlash** control : {&SWFmat, &SwFport, &Swfesso, &SwFing, &SwFcie, &SwFinf}) {
        delete *control;
        *control = nullptr;
    }
    if (FRMmain)
        FRMmain->SWFmostra();
    // caFree makes the form free itself after closing. The global pointer is cleared here, not
    // left to the destructor, so the year menu can open a new one at once; the destructor's check
    // then leaves a newer menu's pointer alone.
    Action = caFree;
    FRMfundI = nullptr;
}
