/*
 * Shows the year menu and, once a year is confirmed, withdraws its tiles and runs the discipline
 * menu modally on top. A tile's enter event passes through enterYearTile(), whose actions paint
 * the frame and click the hidden btok; btokClick() reads the red frame back into CurrentSerie.
 * SWFdesativa() and SWFmostra() form a pair around the modal window: the first hides the tiles and
 * starts the timer that aligns child windows, the second undoes both. FormCreate() has to fill in
 * ConfigDir before a movie is loaded, because the movie paths are built from it.
 */
#include "windows/frmmain.h"

#include "classlib/application.h"
#include "classlib/art.h"
#include "classlib/delphicolor.h"
#include "classlib/tshape.h"
#include "core/collection.h"
#include "movie/movieengine.h"
#include "movie/shockwaveflash.h"
#include "windows/frmatividades.h"
#include "windows/frmfundi.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

TFRMmain* FRMmain = nullptr;

namespace {

// The pen colour is the selection itself: red marks the chosen year, and no other variable records
// it until btokClick() runs.
constexpr int selectedPen = lancador::colors::red;
constexpr int clearPen = lancador::colors::black;

TShockwaveFlash* newMovie(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* control = new TShockwaveFlash(parent);
    control->setObjectName(name);
    control->setGeometry(geometry);
    return control;
}

TShape* newFrame(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* shape = new TShape(parent);
    shape->setObjectName(name);
    shape->setGeometry(geometry);
    shape->setPenWidth(4);
    return shape;
}

QLabel* newLabel(QWidget* parent, const QString& name, const QRect& geometry, const QString& caption,
                 const QFont& font, int color) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, lancador::colorFromDelphi(color));
    label->setPalette(palette);
    return label;
}

QFont pixelFont(const QString& family, int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

TFRMmain::TFRMmain(QWidget* parent)
    : TForm(parent) {
    setObjectName(u"FRMmain"_s);
    Application->setMainForm(this);
    setClientSize(ClientSize.width(), ClientSize.height());
    setBorderStyle(bsSingle);
    setPosition(poScreenCenter);
    setWindowTitle(u"Fundamental I - versão 0.1"_s);
    setWindowIcon(lancador::art::windowIcon());
    setFont(pixelFont(u"MS Sans Serif"_s, 11, false));
    createComponents();
    OnCreate = [this](QObject* Sender) {
        FormCreate(Sender);
    };
    doCreate();
    // Announces the movies of the window that opens next from here; the discipline menu's
    // constructor later replaces them with those of the activity list.
    lancador::MovieEngine::setNextWindowMovies(lancador::collection::disciplineMenuMovies());
}

TFRMmain::~TFRMmain() {
    if (FRMmain == this)
        FRMmain = nullptr;
}

void TFRMmain::createComponents() {
    Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setGeometry(QRect(QPoint(0, 0), ClientSize));
    // The background is drawn for the label's size and the screen's pixel ratio, so the geometry
    // has to be set first.
    Image1->setPixmap(QPixmap::fromImage(lancador::art::menuBackground(Image1->size(), devicePixelRatioF())));

    SWF1 = newMovie(this, u"SWF1"_s, QRect(337, 11, 121, 69));
    Label7 = newLabel(this, u"Label7"_s, QRect(246, 91, 322, 24), u"Varnolia - Tecnologia e Educação"_s,
                      pixelFont(u"Arial Black"_s, 17, true), 8404992);

    P1 = new QFrame(this);
    P1->setObjectName(u"P1"_s);
    P1->setGeometry(54, 112, 690, 343);
    P1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    P1->setLineWidth(1);
    P1->setAutoFillBackground(true);

    ScrollBox1 = new QScrollArea(P1);
    ScrollBox1->setObjectName(u"ScrollBox1"_s);
    ScrollBox1->setGeometry(3, 3, 684, 337);
    ScrollBox1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ScrollBox1->setLineWidth(2);
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    // Created without a parent because setWidget() below hands ownership to the scroll area.
    auto* tiles = new QWidget;
    tiles->setObjectName(u"ScrollBox1Client"_s);
    tiles->setAutoFillBackground(true);
    QPalette cyan = tiles->palette();
    cyan.setColor(QPalette::Window, lancador::colorFromDelphi(16382171));
    tiles->setPalette(cyan);
    ScrollBox1->setWidget(tiles);

    // There is no Shape4: the fourth and fifth years use Shape5 and Shape6, whose numbers match
    // their slots. Each movie is created later and covers its frame except for a rim; SWFinf spans
    // x 20 to 181 inside Shape1's 16 to 186.
    Shape1 = newFrame(tiles, u"Shape1"_s, QRect(16, 5, 170, 145));
    Shape2 = newFrame(tiles, u"Shape2"_s, QRect(256, 5, 173, 144));
    Shape3 = newFrame(tiles, u"Shape3"_s, QRect(497, 5, 172, 145));
    Shape5 = newFrame(tiles, u"Shape5"_s, QRect(139, 170, 172, 145));
    Shape6 = newFrame(tiles, u"Shape6"_s, QRect(379, 170, 172, 145));
    const QFont tileFont = pixelFont(u"Sylfaen"_s, 17, true);
    const int navy = lancador::colors::navy;
    const auto& years = lancador::collection::years();
    Label10 = newLabel(tiles, u"Label10"_s, QRect(66, 147, 55, 22), years[0].title, tileFont, navy);
    Label3 = newLabel(tiles, u"Label3"_s, QRect(310, 147, 55, 22), years[1].title, tileFont, navy);
    Label5 = newLabel(tiles, u"Label5"_s, QRect(555, 146, 55, 22), years[2].title, tileFont, navy);
    Label6 = newLabel(tiles, u"Label6"_s, QRect(199, 311, 55, 22), years[3].title, tileFont, navy);
    Label8 = newLabel(tiles, u"Label8"_s, QRect(433, 311, 55, 22), years[4].title, tileFont, navy);
    SWFinf = newMovie(tiles, u"SWFinf"_s, QRect(20, 9, 161, 135));
    SWFef1 = newMovie(tiles, u"SWFef1"_s, QRect(262, 10, 161, 135));
    SwFef2 = newMovie(tiles, u"SwFef2"_s, QRect(504, 9, 161, 135));
    swftem = newMovie(tiles, u"swftem"_s, QRect(146, 175, 161, 135));
    swfcd = newMovie(tiles, u"swfcd"_s, QRect(383, 175, 161, 135));

    SWFsair = newMovie(this, u"SWFsair"_s, QRect(618, 487, 48, 23));
    SWFok = newMovie(this, u"SWFok"_s, QRect(689, 486, 48, 23));

    btok = new QPushButton(this);
    btok->setObjectName(u"btok"_s);
    btok->setGeometry(390, 352, 27, 25);
    btok->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    // Only the interval is set here. The timer runs between SWFdesativa() and SWFmostra(), so a
    // child window can lag behind a moved main window for about two seconds.
    Timer1->setInterval(2000);

    // Tab order: logo, OK, exit, then the panel's tiles, then the hidden button.
    QWidget* order[] = {SWF1, SWFok, SWFsair, SWFinf, SWFef1, SwFef2, swftem, swfcd, btok};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The movies' events reach the handlers through the window's event queue: a handler may open
    // a modal window, and its nested loop must not run inside the movie engine's own callback,
    // where the engine could not serve the new window's movies.
    connect(SWFinf, &TShockwaveFlash::OnEnter, this, &TFRMmain::SWFinfEnter, Qt::QueuedConnection);
    connect(SWFef1, &TShockwaveFlash::OnEnter, this, &TFRMmain::SWFef1Enter, Qt::QueuedConnection);
    connect(SwFef2, &TShockwaveFlash::OnEnter, this, &TFRMmain::SwFef2Enter, Qt::QueuedConnection);
    connect(swftem, &TShockwaveFlash::OnEnter, this, &TFRMmain::swftemEnter, Qt::QueuedConnection);
    connect(swfcd, &TShockwaveFlash::OnEnter, this, &TFRMmain::swfcdEnter, Qt::QueuedConnection);
    connect(SWFok, &TShockwaveFlash::OnFSCommand, this, &TFRMmain::SWFokFSCommand, Qt::QueuedConnection);
    connect(SWFsair, &TShockwaveFlash::OnFSCommand, this, &TFRMmain::SWFsairFSCommand, Qt::QueuedConnection);
    connect(btok, &QPushButton::clicked, this, [this] { btokClick(btok); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(Timer1); });
}

void TFRMmain::FormCreate(QObject*) {
    // The folders are worked out once and stored, so a later change of the current folder does not
    // affect them. They and the collection root come before SWFmostra(), which loads the first
    // movies.
    const lancador::CollectionFolders folders = lancador::collectionFoldersFrom(lancador::currentFolder());
    BaseDir = folders.baseDir;
    ConfigDir = folders.configDir;
    lancador::MovieEngine::setCollectionRoot(BaseDir);
    SWFmostra();
    SelectionCounters.clearRange(1, 6);
}

// Runs at start, from the discipline menu's FormClose() and again at the end of btokClick(), so it
// has to be repeatable. It leaves the pen colours alone: the year confirmed last stays red, and OK
// can open it again.
void TFRMmain::SWFmostra() {
    Timer1->stop();
    namespace collection = lancador::collection;
    SWF1->setMovie(ConfigDir + collection::logoMovie());
    const auto& years = collection::years();
    SWFinf->setMovie(ConfigDir + years[0].tileMovie);
    SWFef1->setMovie(ConfigDir + years[1].tileMovie);
    SwFef2->setMovie(ConfigDir + years[2].tileMovie);
    swftem->setMovie(ConfigDir + years[3].tileMovie);
    swfcd->setMovie(ConfigDir + years[4].tileMovie);
    SWFok->setMovie(ConfigDir + collection::okMovie());
    SWFsair->setMovie(ConfigDir + collection::exitMovie());
    for (TShockwaveFlash* control : {SWF1, SWFef1, SwFef2, SWFinf, swftem, swfcd, SWFok, SWFsair})
        control->setVisible(true);
}

// The OK and exit movies stay loaded and visible. The logo control stays visible but empty until
// TFRMfundI::btokClick() or SWFmostra() loads it again.
void TFRMmain::SWFdesativa() {
    Timer1->start();
    for (TShockwaveFlash* control : {SWFef1, SwFef2, SWFinf, swftem, swfcd})
        control->setVisible(false);
    // The folder itself names no movie: the controls are left empty.
    for (TShockwaveFlash* control : {SWF1, SWFinf, SWFef1, SwFef2, swftem, swfcd})
        control->setMovie(ConfigDir);
}

void TFRMmain::limpavetor(int k) {
    SelectionCounters.clearAllExcept(k);
}

// The slot comes from the years table, not from the tile's position: swftem is the fourth tile but
// passes slot 5, which paints Shape5. A k without a frame, such as 4, turns all of them black. The
// confirm action runs btokClick() directly, so this call can last as long as the discipline menu
// is open.
void TFRMmain::enterYearTile(int slot) {
    const lancador::TileEntryActions actions{
        .highlight =
            [this](int k) {
                Shape1->setPenColor(k == 1 ? selectedPen : clearPen);
                Shape2->setPenColor(k == 2 ? selectedPen : clearPen);
                Shape3->setPenColor(k == 3 ? selectedPen : clearPen);
                Shape5->setPenColor(k == 5 ? selectedPen : clearPen);
                Shape6->setPenColor(k == 6 ? selectedPen : clearPen);
            },
        .clearOthers = [this](int k) { limpavetor(k); },
        .moveFocusAway = [this] { P1->setFocus(Qt::OtherFocusReason); },
        .confirm = [this] { btok->click(); },
    };
    lancador::enterTile(SelectionCounters, slot, actions);
}

void TFRMmain::SWFinfEnter(QObject*) {
    enterYearTile(lancador::collection::years()[0].slot);
}

void TFRMmain::SWFef1Enter(QObject*) {
    enterYearTile(lancador::collection::years()[1].slot);
}

void TFRMmain::SwFef2Enter(QObject*) {
    enterYearTile(lancador::collection::years()[2].slot);
}

void TFRMmain::swftemEnter(QObject*) {
    enterYearTile(lancador::collection::years()[3].slot);
}

void TFRMmain::swfcdEnter(QObject*) {
    enterYearTile(lancador::collection::years()[4].slot);
}

void TFRMmain::btokClick(QObject*) {
    struct YearTile {
        TShape* frame;
        QString code;
    };
    const auto& codes = lancador::collection::years();
    const std::array<YearTile, 5> years{{
        {Shape1, codes[0].code},
        {Shape2, codes[1].code},
        {Shape3, codes[2].code},
        {Shape5, codes[3].code},
        {Shape6, codes[4].code},
    }};
    // All frames black means no year was chosen; the return leaves the tiles on screen.
    if (std::all_of(years.begin(), years.end(),
                    [](const YearTile& t) { return t.frame->PenColor() == clearPen; })) {
        Application->MessageBox(u"Selecione uma das opções.  "_s, u"Atenção"_s, 48);
        return;
    }
    // Tells, after the nested event loop of ShowModal(), whether this window still exists; the
    // steps after the loop use its members.
    QPointer<TFRMmain> self(this);
    SWFdesativa();
    for (const YearTile& year : years) {
        // The highlight action paints at most one frame red, and no second menu is opened while
        // FRMfundI is set. CurrentSerie has to be stored before the constructor runs, because the
        // menu's FormCreate() takes its title and the choice of English from it.
        if (year.frame->PenColor() == selectedPen && FRMfundI == nullptr) {
            CurrentSerie = year.code;
            FRMfundI = new TFRMfundI(this);
            FRMfundI->ShowModal();
            // The program may have ended while the discipline menu was open.
            if (!self)
                return;
        }
    }
    // The menu's constructor announced the activity list's movies, so those of the discipline menu
    // are announced again for the next choice.
    lancador::MovieEngine::setNextWindowMovies(lancador::collection::disciplineMenuMovies());
    // The closing menu has normally called this already; here it also brings the tiles back when
    // no menu was opened after SWFdesativa().
    SWFmostra();
    SelectionCounters.clearRange(1, 6);
}

// The command text is ignored: whatever the OK movie sends confirms the choice.
void TFRMmain::SWFokFSCommand(QObject*, const QString&, const QString&) {
    btok->click();
}

// Only the exact text Sair, with this capital, closes the window.
void TFRMmain::SWFsairFSCommand(QObject*, const QString& command, const QString&) {
    if (command == u"Sair"_s)
        close();
}

void TFRMmain::Timer1Timer(QObject*) {
    alignChild(FRMfundI);
    alignChild(FRMAtividades);
}

// Returns early for a null child or one already in place, so the repaints happen only after a
// move. With this window at left 300, top 200 and the child at left 280, top 200, the child goes
// to left 300 and both windows are painted at once.
void TFRMmain::alignChild(TForm* child) {
    if (!child)
        return;
    if (child->Top() == Top() && child->Left() == Left())
        return;
    child->setTop(Top());
    child->setLeft(Left());
    repaint();
    child->repaint();
}
